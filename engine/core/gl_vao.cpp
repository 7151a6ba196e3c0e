// Vertex array objects: one GL name, or a pair when the geometry's buffers
// are double-buffered (transform feedback reads one half and writes the
// other).
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_symbols.h"

namespace {

void *g_class = nullptr;

void *vaoNew() {
  auto *x = static_cast<t_rvx_gl_vao *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->names[0] = x->names[1] = 0;
  x->double_buffered = 0;
  x->current_index = 0;
  return x;
}

void vaoFree(t_rvx_gl_vao *x) { rvx_gl_vao_destroy(x); }

int nameCount(const t_rvx_gl_vao *x) { return x->double_buffered ? 2 : 1; }

}  // namespace

extern "C" {

t_zel_err rvx_gl_vao_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  void *c = rvx_class_new(vs_rvx_gl_vao, vek::glMethod(vaoNew), vek::glMethod(vaoFree), sizeof(t_rvx_gl_vao), 0L);
  if (!c) return kVekEror;
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

t_rvx_gl_vao *rvx_gl_vao_new(void) {
  if (!g_class && rvx_gl_vao_init() != kVekNone) return nullptr;
  return static_cast<t_rvx_gl_vao *>(rvx_object_new(vs_rvx_gl_vao));
}

void rvx_gl_vao_free(t_rvx_gl_vao *x) {
  if (x) object_free(x);
}

void rvx_gl_vao_bind(t_rvx_gl_vao *x) {
  if (!x) return;
  if (!x->names[0]) glGenVertexArrays(nameCount(x), x->names);
  if (x->double_buffered && !x->names[1]) glGenVertexArrays(1, &x->names[1]);
  glBindVertexArray(x->double_buffered && x->current_index ? x->names[1] : x->names[0]);
}

void rvx_gl_vao_unbind(t_rvx_gl_vao *) { glBindVertexArray(0); }

// A pair made while single-buffered may have only its first name.
void rvx_gl_vao_destroy(t_rvx_gl_vao *x) {
  if (!x) return;
  if ((x->names[0] || x->names[1]) && rvx_gl_get_context()) glDeleteVertexArrays(2, x->names);
  x->names[0] = x->names[1] = 0;
}

void rvx_gl_vao_create(t_rvx_gl_vao *x) {
  if (!x) return;
  rvx_gl_vao_destroy(x);
  glGenVertexArrays(nameCount(x), x->names);
}

void rvx_gl_vao_clear_attribs(t_rvx_gl_vao *) {
  GLint max = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max);
  for (GLint i = 0; i < max; ++i) glDisableVertexAttribArray((GLuint)i);
}

}  // extern "C"
