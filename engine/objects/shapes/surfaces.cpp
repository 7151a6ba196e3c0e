// What the textured-surface objects share: the class their texture is made
// from and the context an upload between frames runs in.
#include "engine/core/gl_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/objects/shapes/surfaces_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace vek::surfaces {

t_symbol *&textureClass() {
  static t_symbol *name = gensym("rvx_gl_texture");
  return name;
}

UploadContext::UploadContext(t_object *x) : previous_(rvx_gl_get_context()), switched_(false) {
  if (previous_ || !x) return;
  if (rvx_ob3d_set_context(x) == KERR_NONE && rvx_gl_get_context()) {
    switched_ = true;
    return;
  }
  // Not drawn yet: the render that owns the destination's scene.
  t_symbol *drawto = object_attr_getsym(x, gensym("drawto"));
  t_rvx_gl_scenegraph *sg = drawto && drawto->s_name[0] ? rvx_gl_scenegraph_getscenegraph_if_exists(drawto) : nullptr;
  t_object *owner = sg ? rvx_gl_scenegraph_get_root_owner(sg) : nullptr;
  if (owner && object_method(owner, gensym("setup")) == nullptr && rvx_gl_get_context()) switched_ = true;
}

UploadContext::~UploadContext() {
  if (switched_) rvx_gl_set_context(previous_);
}

}  // namespace vek::surfaces
