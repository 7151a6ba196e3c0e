// The camera's setters on its record: the ranges its values are kept in
// and the flags that make the next frame recompute what they change.
#include <cstring>

#include "engine/core/gl_symbols.h"
#include "engine/scene/gl_camera_internal.h"

namespace vek::camera {

void setProjectionValue(t_rvx_gl_camera *c, t_symbol *name, long argc, const t_atom *argv) {
  c->proj_dirty = 1;
  if (argc < 1 || !argv) return;
  if (name == vs_ortho) {
    // Read as an integer, so 0.5 is 0 and 1.5 is 1.
    const t_atom_long v = atom_getlong(argv);
    // Values are clamped to 0, 1 or 2: -3 becomes 0 and 7 becomes 2. recalcProjection treats 1 and
    // 2 as two different parallel views.
    c->ortho = v < 1 ? 0 : v > 1 ? 2 : 1;
    return;
  }
  const float v = (float)atom_getfloat(argv);
  if (name == vs_lens_angle)
    c->lens_angle = v <= 0 ? 0 : v >= 180 ? 180 : v;
  else if (name == vs_near_clip)
    c->near_clip = v <= 0 ? 0 : v;
  else if (name == vs_far_clip)
    c->far_clip = v <= 0 ? 0 : v;
}

void setProjectionMode(t_rvx_gl_camera *c, t_symbol *mode) {
  t_symbol *v = mode == vs_frustum ? mode : vs_standard;
  if (v == c->projection_mode) return;
  c->projection_mode = v;
  c->proj_dirty = 1;
}

void setFrustum(t_rvx_gl_camera *c, long argc, const t_atom *argv) {
  // Fewer than six values leave the remaining planes as they were.
  for (long i = 0; i < argc && i < 6 && argv; ++i) c->frustum[i] = (float)atom_getfloat(argv + i);
  c->proj_dirty = 1;
}

void setViewport(t_rvx_gl_camera *c, long argc, const t_atom *argv) {
  for (long i = 0; i < argc && i < 4 && argv; ++i) {
    const float v = (float)atom_getfloat(argv + i);
    c->viewport[i] = i >= 2 && v < 0 ? 0 : v;
  }
  // The new values are already in the current mode's units, so a conversion still pending from a
  // mode switch must not be applied to them.
  c->vp_changed = 0;
  c->proj_dirty = 1;
}

void setViewportMode(t_rvx_gl_camera *c, long argc, const t_atom *argv) {
  if (argc < 1 || !argv) return;
  t_symbol *v = atom_getsym(argv);
  if (v != vs_absolute && v != vs_normalized) return;
  if (v == c->vp_mode) return;
  c->vp_mode = v;
  // From "normalized" to "absolute" the flag becomes 1. Switching back before calcViewport makes
  // it 0 again, which is right because the stored numbers were never converted.
  c->vp_changed = !c->vp_changed;
}

bool setNodeValue(t_rvx_gl_camera *c, t_symbol *name, long argc, const t_atom *argv) {
  if (argc < 1 || !argv) return false;
  if (name == vs_tripod || name == vs_locklook) {
    // Read as a float and compared with 1, so 0.5 is off and 2 is on.
    const t_atom_long v = atom_getfloat(argv) < 1 ? 0 : 1;
    (name == vs_tripod ? c->tripod : c->locklook) = v;
  } else if (name == vs_lookat) {
    for (long i = 0; i < 3; ++i) c->lookat[i] = i < argc ? (float)atom_getfloat(argv + i) : 0.f;
  }
  // Reached for a name not handled above as well: it stores nothing but still has the view
  // rebuilt.
  c->view_dirty = 1;
  return true;
}

bool setEraseColor(t_rvx_gl_camera *c, long argc, const t_atom *argv, float rgba[4]) {
  if (argc < 1 || !argv) {
    c->erase_on = 0;
    return false;
  }
  const float fill[4] = {0, 0, 0, 1};
  std::memcpy(rgba, fill, sizeof fill);
  // Missing values keep the fill: a single 0.5 gives 0.5 0 0 1.
  for (long i = 0; i < argc && i < 4; ++i) rgba[i] = (float)atom_getfloat(argv + i);
  c->erase_on = 1;
  return true;
}

}  // namespace vek::camera
