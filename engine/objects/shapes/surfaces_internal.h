// What the textured-surface objects (the video plane, the corner pin and
// the volume) share with their tests.
#pragma once

#include <vector>

#include "engine/core/gl_symbols.h"
#include "zel/zel.h"

namespace vek::surfaces {

// The surface's texture, made in the destination under a unique name
// (stored in name) with the settings both objects give it, and named in
// the object's "texture"; null when it cannot be made.
t_object *newSurfaceTexture(t_object *x, t_symbol *drawto, t_atom_long rectangle, t_symbol **name);

// The first three values of the object's "color", white when it answers
// none or fewer than three.
void colourOf(t_object *x, float rgb[3]);

}  // namespace vek::surfaces

struct t_rvx_gl_context;

namespace vek::surfaces {

// Makes the GL context of the object's destination current for an upload
// between frames: the one current already, else its render's. The
// destructor gives the previous one back.
class UploadContext {
 public:
  explicit UploadContext(t_object *x);
  ~UploadContext();
  UploadContext(const UploadContext &) = delete;
  UploadContext &operator=(const UploadContext &) = delete;

 private:
  t_rvx_gl_context *previous_;
  bool switched_;
};

}  // namespace vek::surfaces

namespace vek::surfaces {

// The attributes the video plane and the corner pin keep for their own
// texture, passed on to it as they are set. T holds interp, rect_tex,
// colormode, texturename and texture.
template <class T>
t_zel_err interpSet(T *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_NONE;
  x->interp = atom_getlong(atoms);
  if (x->texture) object_attr_setsym(x->texture, vs_filter, (x->interp ? vs_linear : vs_nearest));
  return KERR_NONE;
}

template <class T>
t_zel_err rectTexSet(T *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_NONE;
  x->rect_tex = atom_getlong(atoms);
  if (x->texture) object_attr_setlong(x->texture, vs_rectangle, x->rect_tex);
  return KERR_NONE;
}

template <class T>
t_zel_err colormodeSet(T *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_NONE;
  x->colormode = atom_getsym(atoms);
  if (x->texture) object_attr_setsym(x->texture, vs_colormode, x->colormode);
  return KERR_NONE;
}

// Names the texture and answers its name under "texture" too.
template <class T>
t_zel_err texturenameSet(T *x, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_NONE;
  x->texturename = atom_getsym(atoms);
  if (x->texture) object_attr_setsym(x->texture, vs_name, x->texturename);
  object_attr_setsym(x, vs_texture, x->texturename);
  return KERR_NONE;
}

}  // namespace vek::surfaces
