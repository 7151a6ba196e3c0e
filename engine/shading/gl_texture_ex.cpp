// A wrapper of a GL texture that its owner made and deletes: binding binds
// the name on the wrapper's target, nothing more.
#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/shading/shading_neighbours_internal.h"

namespace {

// Null until the class is registered, which is how the init function knows a repeated call has
// nothing left to do.
void *g_class = nullptr;

void *textureExNew() {
  auto *x = static_cast<t_rvx_gl_texture_ex *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->owner = nullptr;
  // Until a name is filled in, binding the wrapper binds texture 0, which leaves the unit without
  // a texture.
  x->glid = 0;
  x->target = GL_TEXTURE_2D;
  x->dim[0] = x->dim[1] = x->dim[2] = 1;
  x->rectangle = x->reserved = x->flip = 0;
  x->name = vs_empty;
  return x;
}

// Empty because deleting the GL name here would pull it from under the owner.
void textureExFree(t_rvx_gl_texture_ex *) {}

t_zel_err textureExBind(t_rvx_gl_texture_ex *x, long unit) {
  if (unit < 0 || unit >= 32) return kVekInvp;
  if (!rvx_gl_get_context()) return kVekInob;
  // The unit stays active after a bind: binding at 3 leaves GL_TEXTURE3 current until unbind
  // selects unit 0 again.
  glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  glBindTexture((GLenum)x->target, x->glid);
  return kVekNone;
}

t_zel_err textureExUnbind(t_rvx_gl_texture_ex *x, long unit) {
  if (unit < 0 || unit >= 32) return kVekInvp;
  if (!rvx_gl_get_context()) return kVekInob;
  glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  // Clears only the current target's binding, so the target must not change between bind and
  // unbind.
  glBindTexture((GLenum)x->target, 0);
  glActiveTexture(GL_TEXTURE0);
  return kVekNone;
}

}  // namespace

extern "C" t_zel_err rvx_gl_texture_ex_init(void) {
  vek::symbolsInit();
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_texture_ex, glMethod(textureExNew), glMethod(textureExFree),
                          sizeof(t_rvx_gl_texture_ex), 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(textureExBind), "bind", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(textureExUnbind), "unbind", RVX_METHOD_CANT, 0L);
  rvx_class_addattr(c, vek::offsetAttr("flip", "long", RVX_ATTR_FLAGS, nullptr, offsetof(t_rvx_gl_texture_ex, flip)));
  rvx_class_addattr(c, vek::offsetAttr("rectangle", "long", RVX_ATTR_FLAGS, nullptr,
                                       offsetof(t_rvx_gl_texture_ex, rectangle)));
  rvx_class_addattr(c, vek::arrayAttr("dim", "long", 3, offsetof(t_rvx_gl_texture_ex, dim)));
  rvx_class_register(c);
  // Set last, so a failed class creation leaves it null and a later call tries again.
  g_class = c;
  return kVekNone;
}
