// A camera's viewport in pixels, its projection and view matrices, the
// corners of its view volume and its pick ray. Each update runs only when
// a dirty flag is set or an input changed, and says whether it did.
#include <cmath>
#include <cstring>

#include "engine/core/gl_symbols.h"
#include "engine/scene/gl_camera_internal.h"

namespace {

// A sum below 1 counts as 1; float to integer cuts towards zero.
t_atom_long atLeastOne(double v) { return v < 1 ? 1 : (t_atom_long)v; }

void identity(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.f : 0.f;
}

}  // namespace

namespace vek::camera {

// Puts a new record into a state the first frame can compute from. ob, ob3d and mrt_interface are
// not touched here, so they belong to whoever creates the object.
void setDefaults(t_rvx_gl_camera *c) {
  c->tripod = c->locklook = 0;
  c->lookat[0] = c->lookat[1] = c->lookat[2] = 0;
  c->erase_on = 0;
  c->ortho = 0;
  c->lens_angle = 45;
  c->near_clip = 0.1f;
  c->far_clip = 100;
  c->aspect = 1;
  c->ortho_win[0] = c->ortho_win[1] = 0;
  // In "standard" mode these six values last until the first recalcProjection, which writes its
  // own over them. In "frustum" mode they are what a camera shows until setFrustum replaces them.
  const float frustum[6] = {-0.05f, 0.05f, -0.05f, 0.05f, 0.1f, 100};
  std::memcpy(c->frustum, frustum, sizeof frustum);
  c->projection_mode = vs_standard;
  for (t_atom_long &m : c->colormask) m = 1;
  const t_atom_long pix[4] = {0, 0, 320, 240};
  std::memcpy(c->viewport_pix, pix, sizeof pix);
  const float vp[4] = {0, 0, 1, 1};
  std::memcpy(c->viewport, vp, sizeof vp);
  c->vp_mode = vs_normalized;
  c->vp_changed = 0;
  c->rootcam = 0;
  identity(c->proj_matrix);
  identity(c->view_matrix);
  const float position[3] = {0, 0, 2}, quat[4] = {0, 0, 0, 1};
  std::memcpy(c->cached_position, position, sizeof position);
  std::memcpy(c->cached_quat, quat, sizeof quat);
  // Both flags are up, so the first recalcProjection and recalcView replace the identity matrices
  // even when their inputs equal the cached defaults.
  c->proj_dirty = c->view_dirty = 1;
  std::memset(c->corners, 0, sizeof c->corners);
  std::memset(c->ui_ray, 0, sizeof c->ui_ray);
  c->adapt_pending = 0;
}

void calcViewport(t_rvx_gl_camera *c, t_atom_long width, t_atom_long height) {
  const double W = (double)width, H = (double)height;
  float *v = c->viewport;
  t_atom_long pix[4];
  const bool sized = width > 0 && height > 0;
  if (c->vp_mode == vs_absolute) {
    // The viewport still holds fractions from "normalized" here, and they become pixels once. On
    // 640 x 480, a viewport of 0.25 0 0.5 1 becomes 160 0 320 480. The size gets 0.5 added before
    // the cut, so it rounds to the nearest pixel, while the origin is cut.
    if (c->vp_changed && sized) {
      v[0] = (float)(t_atom_long)(v[0] * W);
      v[1] = (float)(t_atom_long)(v[1] * H);
      v[2] = (float)atLeastOne(v[2] * W + 0.5);
      v[3] = (float)atLeastOne(v[3] * H + 0.5);
    }
    pix[0] = (t_atom_long)v[0];
    pix[1] = (t_atom_long)v[1];
    pix[2] = atLeastOne(v[2]);
    pix[3] = atLeastOne(v[3]);
  } else {
    // The reverse conversion, pixels to fractions: a width of 320 on a 640 wide destination
    // becomes 0.5. The division is why a destination without a size must not come in here.
    if (c->vp_changed && sized) {
      v[0] = (float)(v[0] / W);
      v[1] = (float)(v[1] / H);
      v[2] = (float)(v[2] / W);
      v[3] = (float)(v[3] / H);
    }
    // Fractions follow the destination, so the pixels are derived anew on each call. A width of
    // 0.5 on 641 pixels gives 320.5 + 0.5 = 321. With no destination size the result is 1 x 1 at 0
    // 0.
    pix[0] = (t_atom_long)(v[0] * W);
    pix[1] = (t_atom_long)(v[1] * H);
    pix[2] = atLeastOne(v[2] * W + 0.5);
    pix[3] = atLeastOne(v[3] * H + 0.5);
  }
  if (std::memcmp(pix, c->viewport_pix, sizeof pix) != 0) {
    std::memcpy(c->viewport_pix, pix, sizeof pix);
    c->proj_dirty = 1;
  }
  // Without a size the viewport keeps its units until a size comes.
  if (sized) c->vp_changed = 0;
}

bool recalcProjection(t_rvx_gl_camera *c) {
  // The pixel viewport is at least 1 x 1: its aspect is always finite.
  const float a = (float)c->viewport_pix[2] / (float)c->viewport_pix[3];
  // aspect holds the exact quotient of the last rebuild, so an unchanged viewport compares equal
  // and the float comparison needs no tolerance.
  if (!c->proj_dirty && a == c->aspect) return false;
  t_rvx_mat4 m;
  float *f = c->frustum;
  // The six given values are used as they are: the viewport's aspect does not stretch them and
  // nothing is written back to them.
  if (c->projection_mode == vs_frustum) {
    if (c->ortho)
      rvx_mat4_ortho(&m, f[0], f[1], f[2], f[3], f[4], f[5]);
    else
      rvx_mat4_frustum(&m, f[0], f[1], f[2], f[3], f[4], f[5]);
  } else {
    const float n = c->near_clip, far = c->far_clip;
    float l, r, b, t;
    // A window with both sides set wins over lens angle and ortho, and is centred on the axis: 4 x
    // 2 gives -2 to 2 across and -1 to 1 up. If either side is 0 the window is ignored.
    if (c->ortho_win[0] != 0 && c->ortho_win[1] != 0) {
      l = -c->ortho_win[0] / 2, r = c->ortho_win[0] / 2, b = -c->ortho_win[1] / 2, t = c->ortho_win[1] / 2;
    } else if (c->ortho == 0) {
      // Half the height of the near plane: 45 degrees and a near plane of 0.1 give tan(22.5
      // degrees) * 0.1 = 0.0414. At an aspect of 4:3 the half width is 0.0552.
      const float h = std::tan(c->lens_angle * 0.017453292f * 0.5f) * n;
      l = -h * a, r = h * a, b = -h, t = h;
    } else if (c->ortho == 2) {
      // A fixed height of 2 units, whatever the lens angle; the width follows the aspect.
      l = -a, r = a, b = -1, t = 1;
    } else {
      // Half the height that a perspective with this lens angle shows at a distance of 2: 45
      // degrees gives 2 * 0.4142 = 0.828.
      const float h = 2 * std::tan(c->lens_angle * 3.1415927f / 360);
      l = -h * a, r = h * a, b = -h, t = h;
    }
    if (c->ortho_win[0] != 0 && c->ortho_win[1] != 0)
      rvx_mat4_ortho(&m, l, r, b, t, n, far);
    else if (c->ortho == 0)
      rvx_mat4_frustum(&m, l, r, b, t, n, far);
    else
      rvx_mat4_ortho(&m, l, r, b, t, n, far);
    // The computed planes go back into frustum because recalcCorners and pickRay read them there.
    // A later switch to "frustum" mode therefore starts from the last standard view.
    const float written[6] = {l, r, b, t, n, far};
    std::memcpy(f, written, sizeof written);
  }
  std::memcpy(c->proj_matrix, m.m, sizeof m.m);
  c->proj_dirty = 0;
  c->aspect = a;
  // Must follow the write to frustum above, or the corners would describe the previous volume.
  recalcCorners(c);
  return true;
}

void recalcCorners(t_rvx_gl_camera *c) {
  const float l = c->frustum[0], r = c->frustum[1], b = c->frustum[2], t = c->frustum[3], n = c->frustum[4],
              f = c->frustum[5];
  // The far rectangle is the near one scaled by f / n, 1000 times for planes at 0.1 and 100. With
  // ortho set both rectangles are equal, and a near plane at 0 would divide by zero, so the factor
  // is 1.
  const float k = c->ortho || n == 0 ? 1 : f / n;
  // Near rectangle first, then far, each running right top, left top, left bottom, right bottom.
  // The points are in the camera's own space, which looks down -z.
  const float corners[8][3] = {{r, t, -n},         {l, t, -n},         {l, b, -n},         {r, b, -n},
                               {r * k, t * k, -f}, {l * k, t * k, -f}, {l * k, b * k, -f}, {r * k, b * k, -f}};
  std::memcpy(c->corners, corners, sizeof corners);
}

bool recalcView(t_rvx_gl_camera *c, const float position[3], const float quat[4]) {
  // The comparison is on bytes, so 0 against -0 counts as a change. That costs one extra rebuild
  // and nothing else.
  if (!c->view_dirty && std::memcmp(position, c->cached_position, sizeof c->cached_position) == 0 &&
      std::memcmp(quat, c->cached_quat, sizeof c->cached_quat) == 0)
    return false;
  t_rvx_quat q = {quat[0], quat[1], quat[2], quat[3]};
  t_rvx_mat4 rot;
  rvx_quat_to_mat4(&rot, &q);
  float *v = c->view_matrix;
  // Sets the last row and column, which the loop below does not write.
  identity(v);
  // The transpose of the rotation, and the position turned back by it.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) v[col * 4 + row] = rot.m[row * 4 + col];
  // Reads the rotation just stored in v, so it has to come after the loop above. A camera at 0 0 2
  // without rotation gets a translation of 0 0 -2.
  for (int row = 0; row < 3; ++row)
    v[12 + row] = -(v[row] * position[0] + v[4 + row] * position[1] + v[8 + row] * position[2]);
  std::memcpy(c->cached_position, position, sizeof c->cached_position);
  std::memcpy(c->cached_quat, quat, sizeof c->cached_quat);
  c->view_dirty = 0;
  return true;
}

bool withinViewport(const t_rvx_gl_camera *c, long x, long y) {
  const t_atom_long *p = c->viewport_pix;
  return x >= p[0] && x < p[0] + p[2] && y >= p[1] && y < p[1] + p[3];
}

bool pickRay(const t_rvx_gl_camera *c, long x, long y, const float position[3], float near_point[3],
             float far_point[3]) {
  const t_atom_long *p = c->viewport_pix;
  // Pixels to the range -1 to 1. In a viewport 320 wide at 0, x = 0 gives -1 and x = 160 gives 0.
  // y is flipped because pixels count downwards: the top row gives 1.
  const float nx = (float)(x - p[0]) / (float)p[2] * 2 - 1;
  const float ny = 1 - (float)(y - p[1]) / (float)p[3] * 2;
  t_rvx_mat4 proj, view, pv, inv;
  std::memcpy(proj.m, c->proj_matrix, sizeof proj.m);
  std::memcpy(view.m, c->view_matrix, sizeof view.m);
  rvx_mat4_mult(&pv, &proj, &view);
  // A perspective from a near plane at 0 is singular, whatever matrix its
  // degenerate frustum gave.
  const bool flat = !c->ortho && c->frustum[4] <= 0;
  if (flat || rvx_mat4_invert(&inv, &pv) != KERR_NONE) {
    for (int i = 0; i < 3; ++i) near_point[i] = far_point[i] = position[i];
    return false;
  }
  // Two depths under the same pixel: -1 is the near plane and 0 a point between the planes. The
  // second one serves to find the direction.
  const t_rvx_vec3 a = {nx, ny, -1}, b = {nx, ny, 0};
  t_rvx_vec3 n, p0, d, diff;
  rvx_mat4_mult_vec3_pos(&n, &inv, &a);
  rvx_mat4_mult_vec3_pos(&p0, &inv, &b);
  diff = {p0.x - n.x, p0.y - n.y, p0.z - n.z};
  rvx_vec3_normalize(&d, &diff);
  near_point[0] = n.x, near_point[1] = n.y, near_point[2] = n.z;
  // The ray's end lies far_clip units from near_point along the unit direction, not from the
  // camera's position.
  far_point[0] = n.x + d.x * c->far_clip;
  far_point[1] = n.y + d.y * c->far_clip;
  far_point[2] = n.z + d.z * c->far_clip;
  return true;
}

}  // namespace vek::camera
