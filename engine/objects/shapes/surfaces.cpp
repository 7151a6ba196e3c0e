// What the textured-surface objects share: the class their texture is made
// from and the context an upload between frames runs in.
#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/objects/shapes/surfaces_internal.h"
#include "engine/objects/shapes/surfaceclasses_testing.h"
#include "engine/scene/scenegraph_internal.h"

namespace vek::surfaces {

t_symbol *&textureClass() {
  // A slot of its own, which a test may point elsewhere.
  static t_symbol *name = vs_rvx_gl_texture;
  return name;
}

t_object *newSurfaceTexture(t_object *x, t_symbol *drawto, t_atom_long rectangle, t_symbol **name) {
  auto *texture = static_cast<t_object *>(rvx_object_new(textureClass(), drawto ? drawto : vs_empty));
  if (!texture) return nullptr;
  *name = rvx_symbol_unique();
  object_attr_setsym(texture, vs_name, *name);
  object_attr_setsym(texture, vs_defaultimage, vs_black);
  object_attr_setlong(texture, vs_rectangle, rectangle);
  // Matrix row 0 is the upper row of the picture, and a rectangle texture
  // is addressed from 0 to 1 like any other.
  object_attr_setlong(texture, vs_flip, 1);
  object_attr_setlong(texture, vs_autoscale, 1);
  object_attr_setsym(x, vs_texture, *name);
  return texture;
}

UploadContext::UploadContext(t_object *x) : previous_(rvx_gl_get_context()), switched_(false) {
  if (previous_ || !x) return;
  if (rvx_ob3d_set_context(x) == KERR_NONE && rvx_gl_get_context()) {
    switched_ = true;
    return;
  }
  // Not drawn yet: the render that owns the destination's scene.
  t_symbol *drawto = object_attr_getsym(x, vs_drawto);
  t_rvx_gl_scenegraph *sg = drawto && drawto->s_name[0] ? rvx_gl_scenegraph_getscenegraph_if_exists(drawto) : nullptr;
  t_object *owner = sg ? rvx_gl_scenegraph_get_root_owner(sg) : nullptr;
  if (owner && object_method(owner, vs_setup) == nullptr && rvx_gl_get_context()) switched_ = true;
}

UploadContext::~UploadContext() {
  if (switched_) rvx_gl_set_context(previous_);
}

}  // namespace vek::surfaces
