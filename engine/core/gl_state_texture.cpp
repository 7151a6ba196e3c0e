// Texture units of the emulated GL state: the texture bound at each unit,
// the unit count and each unit's texture matrix.
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/shading/shading_neighbours_internal.h"

namespace {

constexpr long kUnits = 32;

// Answers null for a null state and for a unit outside 0 to 31, so the setters below need just one
// test before they touch a matrix.
t_rvx_mat4 *unitMatrix(t_rvx_gl_state *x, long unit) {
  return x && unit >= 0 && unit < kUnits ? &x->params.texture_matrix[unit] : nullptr;
}

// The new matrix goes on the right, so of several calls in a row the last one written acts first
// on a texture coordinate.
void rightMultiply(t_rvx_mat4 *t, const t_rvx_mat4 &m) { rvx_mat4_mult(t, t, &m); }
void scaleBy(t_rvx_mat4 *t, float sx, float sy, float sz) {
  t_rvx_mat4 m;
  rvx_mat4_scale(&m, sx, sy, sz);
  rightMultiply(t, m);
}
void translateBy(t_rvx_mat4 *t, float tx, float ty, float tz) {
  t_rvx_mat4 m;
  rvx_mat4_translation(&m, tx, ty, tz);
  rightMultiply(t, m);
}

}  // namespace

extern "C" {

// A null texture or a unit out of range is no error here: kVekNone comes back and the state keeps
// what it had. Only a null state is refused.
t_zel_err rvx_gl_state_bind_texture(t_rvx_gl_state *x, long unit, t_object *texture) {
  if (!x) return kVekInvp;
  if (!texture || unit < 0 || unit >= kUnits) return kVekNone;
  x->textures[unit] = texture;
  // Binding unit 3 first gives a count of 4 while units 0 to 2 may still be null, which is why the
  // loops over the units test each pointer.
  if (x->texture_count < unit + 1) x->texture_count = unit + 1;
  t_symbol *cls = rvx_object_classname(texture);
  // The unit's matrix is replaced on each bind. A cubemap takes the identity, since its
  // coordinates are directions and neither flip nor pixel size applies.
  if (cls == vs_rvx_gl_cubemap)
    rvx_mat4_identity(&x->params.texture_matrix[unit]);
  else if (cls == vs_rvx_gl_texture_ex)
    rvx_gl_texture_ex_set_transform(texture, x, unit);
  else
    rvx_gl_state_set_tex_transform(x, texture, unit);
  return kVekNone;
}

t_zel_err rvx_gl_state_unbind_texture(t_rvx_gl_state *x, long unit) {
  if (!x) return kVekInvp;
  if (unit < 0 || unit >= kUnits) return kVekNone;
  x->textures[unit] = nullptr;
  x->texture_count = x->draw_depth < 2 || unit < 2 ? 0 : unit - 1;
  return kVekNone;
}

t_zel_err rvx_gl_state_bind_texture_objects(t_rvx_gl_state *x) {
  if (!x) return kVekInvp;
  // The unit number itself travels in the pointer argument of the bind message.
  for (long u = 0; u < x->texture_count && u < kUnits; ++u)
    if (x->textures[u]) object_method(x->textures[u], vs_bind, (void *)u);
  return kVekNone;
}

t_zel_err rvx_gl_state_unbind_texture_objects(t_rvx_gl_state *x, long generate_mipmaps) {
  if (!x) return kVekInvp;
  // Both symbols are read once, on the first call with a state. The symbol table must be filled by
  // then, or the null pointers would be kept for good.
  static t_symbol *unbind = vs_unbind, *mipmaps = vs_generate_image_mipmaps;
  for (long u = 0; u < x->texture_count && u < kUnits; ++u) {
    if (!x->textures[u]) continue;
    if (generate_mipmaps) object_method(x->textures[u], mipmaps);
    object_method(x->textures[u], unbind, (void *)u);
  }
  return kVekNone;
}

// The result reports only whether a state was given. A unit out of range is passed over and still
// returns kVekNone, as in the translate and scale calls.
t_zel_err rvx_gl_state_load_identity_texture_matrix(t_rvx_gl_state *x, long unit) {
  t_rvx_mat4 *t = unitMatrix(x, unit);
  if (t) rvx_mat4_identity(t);
  return x ? kVekNone : kVekInvp;
}

t_zel_err rvx_gl_state_translate_texture_matrix(t_rvx_gl_state *x, long unit, const float *v) {
  t_rvx_mat4 *t = unitMatrix(x, unit);
  if (t && v) translateBy(t, v[0], v[1], v[2]);
  return x ? kVekNone : kVekInvp;
}

t_zel_err rvx_gl_state_scale_texture_matrix(t_rvx_gl_state *x, long unit, const float *v) {
  t_rvx_mat4 *t = unitMatrix(x, unit);
  if (t && v) scaleBy(t, v[0], v[1], v[2]);
  return x ? kVekNone : kVekInvp;
}

// Without a state given, the state being set up for drawing.
t_zel_err rvx_gl_state_set_tex_transform(t_rvx_gl_state *x, t_object *texture, long unit) {
  if (!x) x = rvx_gl_state_get_current();
  t_rvx_mat4 *t = unitMatrix(x, unit);
  if (!t || !texture) return kVekInvp;
  bool flip = object_attr_getlong(texture, vs_flip) != 0;
  // A captured texture inverts the flip attribute, so a captured texture that also asks for a flip
  // ends up unflipped.
  if (rvx_gl_texture_get_captured(texture)) flip = !flip;
  rvx_mat4_identity(t);
  if (!object_attr_getlong(texture, vs_rectangle)) {
    if (flip) {
      // Scale then translate gives y' = -(y - 1) = 1 - y: 0 becomes 1 and 0.25 becomes 0.75.
      // Swapping the two calls would move the result out of the 0 to 1 range.
      scaleBy(t, 1, -1, 1);
      translateBy(t, 0, -1, 0);
    }
  } else if (object_attr_getlong(texture, vs_autoscale)) {
    t_atom_long dim[2] = {1, 1};
    rvx_attr_getlong_array(texture, vs_dim, 2, dim);
    if (flip) {
      // Rectangle textures are addressed in texels, so the unit range is stretched to the size.
      // With dim 640 by 480, the point (0.5, 0.25) becomes (320, -480 * (0.25 - 1)) = (320, 360).
      scaleBy(t, (float)dim[0], -(float)dim[1], 1);
      translateBy(t, 0, -1, 0);
    } else {
      scaleBy(t, (float)dim[0], (float)dim[1], 1);
    }
  } else if (flip) {
    translateBy(t, -1, -1, 0);
    scaleBy(t, -1, -1, 1);
  }
  return kVekNone;
}

}  // extern "C"
