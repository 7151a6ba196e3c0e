// Stand-alone GL buffer objects: one name with a target, a usage and a
// size, uploaded in one piece. The shaders keep one per uniform block.
// Every GL step is checked; a GL error is answered at once.
#include <cstddef>

#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"

namespace {

// Set only after the class is registered, so it also marks init as done. A failed init leaves it
// null, and the next rvx_gl_vbo_new tries again.
void *g_class = nullptr;

void *vboNew() {
  auto *x = static_cast<t_rvx_gl_vbo *>(rvx_object_alloc(g_class));
  if (x) rvx_gl_vbo_reset(x);
  return x;
}

void vboFree(t_rvx_gl_vbo *x) { rvx_gl_vbo_destroy(x); }

// Carries the long error code back through the pointer a method call returns; the sender of
// "create" has to cast it back.
void *vboCreate(t_rvx_gl_vbo *x, long target, long usage) { return (void *)rvx_gl_vbo_create(x, target, usage); }

}  // namespace

extern "C" {

t_zel_err rvx_gl_vbo_init(void) {
  vek::symbolsInit();
  if (g_class) return KERR_NONE;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_vbo, glMethod(vboNew), glMethod(vboFree), sizeof(t_rvx_gl_vbo), 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(rvx_gl_vbo_bind), "bind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_vbo_unbind), "unbind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(rvx_gl_vbo_destroy), "destroy", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(vboCreate), "create", RVX_METHOD_CANT, 0L);
  rvx_class_addattr(c, vek::offsetAttr("id", "long", RVX_ATTR_READONLY, glMethod(rvx_gl_vbo_id_get),
                                       offsetof(t_rvx_gl_vbo, name)));
  rvx_class_register(c);
  g_class = c;
  return KERR_NONE;
}

t_rvx_gl_vbo *rvx_gl_vbo_new(void) {
  if (!g_class && rvx_gl_vbo_init() != KERR_NONE) return nullptr;
  return static_cast<t_rvx_gl_vbo *>(rvx_object_new(vs_rvx_gl_vbo));
}

void rvx_gl_vbo_free(t_rvx_gl_vbo *x) {
  if (x) object_free(x);
}

// Zeroes the name without deleting the GL buffer behind it, so it suits a fresh object or one
// already destroyed.
void rvx_gl_vbo_reset(t_rvx_gl_vbo *x) {
  if (!x) return;
  x->name = 0;
  x->datatype = GL_FLOAT;
  x->format = GL_RGB;
  x->target = GL_ARRAY_BUFFER;
  x->usage = GL_DYNAMIC_DRAW;
  x->size = 0;
}

// A name held before is deleted first: generating over it would leak a GL
// buffer at every second create.
long rvx_gl_vbo_create(t_rvx_gl_vbo *x, long target, long usage) {
  if (!x) return GL_INVALID_VALUE;
  x->target = (int32_t)target;
  x->usage = (int32_t)usage;
  if (x->name) {
    glDeleteBuffers(1, &x->name);
    x->name = 0;
    // The size goes with the old buffer: a submit with size 0 after a second create must not reuse
    // the old length.
    x->size = 0;
  }
  glGenBuffers(1, &x->name);
  return rvx_gl_report_error("rvx.gl.vbo: create");
}

long rvx_gl_vbo_bind(t_rvx_gl_vbo *x) {
  if (!x) return GL_INVALID_VALUE;
  // The name is made on first use, so bind and submit also work on an object that never had an
  // explicit create.
  if (!x->name) {
    glGenBuffers(1, &x->name);
    if (long e = rvx_gl_report_error("rvx.gl.vbo: create")) return e;
  }
  glBindBuffer((GLenum)x->target, x->name);
  return rvx_gl_report_error("rvx.gl.vbo: bind");
}

long rvx_gl_vbo_unbind(t_rvx_gl_vbo *x) {
  if (!x) return GL_INVALID_VALUE;
  glBindBuffer((GLenum)x->target, 0);
  return rvx_gl_report_error("rvx.gl.vbo: unbind");
}

long rvx_gl_vbo_submit(t_rvx_gl_vbo *x, long size, const void *data) {
  if (!x) return GL_INVALID_VALUE;
  // Size 0 means the size of the last upload: submit(x, 1024, a) and then submit(x, 0, b) reads
  // 1024 bytes from b, so b must be that long.
  if (size != 0) x->size = size;
  if (long e = rvx_gl_vbo_bind(x)) return e;
  glBufferData((GLenum)x->target, (GLsizeiptr)x->size, data, (GLenum)x->usage);
  return rvx_gl_vbo_unbind(x);
}

long rvx_gl_vbo_destroy(t_rvx_gl_vbo *x) {
  // With no name there is nothing to delete, so a second destroy answers 0 and makes no GL call.
  if (!x || !x->name) return 0;
  if (long e = rvx_gl_vbo_bind(x)) return e;
  glBufferData((GLenum)x->target, (GLsizeiptr)x->size, nullptr, (GLenum)x->usage);
  if (long e = rvx_gl_vbo_unbind(x)) return e;
  glDeleteBuffers(1, &x->name);
  x->name = 0;
  x->size = 0;
  return rvx_gl_report_error("rvx.gl.vbo: destroy");
}

t_zel_err rvx_gl_vbo_id_get(t_rvx_gl_vbo *x, t_object *attr, long *count, t_atom **atoms) {
  if (!count || !atoms) return kVekInvp;
  // A caller's array with room for one atom is filled in place. Otherwise an array is allocated,
  // sized by the attribute's own answer but at least 1, and handed to the caller; nothing here
  // keeps or frees it.
  if (!*atoms || *count < 1) {
    long n = attr ? (long)(t_ptr_int)object_method(attr, vs_getsize) : 1;
    if (n < 1) n = 1;
    *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)n * sizeof(t_atom)));
    if (!*atoms) {
      *count = 0;
      return kVekOmem;
    }
    *count = n;
  }
  atom_setlong(*atoms, x ? (t_atom_long)x->name : 0);
  return KERR_NONE;
}

}  // extern "C"
