// The corner pin's solving and drawing: the homography from the four
// corners, the textured quad it warps, the handle shapes at each corner,
// and the frame draw in destination pixels with its own projection.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/shapes/cornerpin_internal.h"
#include "rvx/rvx_global.h"

namespace vek::cornerpin {

namespace {

// Position and texture coordinate, 20 bytes a vertex; position alone.
const int32_t kQuadTags[] = {2, 22, 3, 21, 0};
const int32_t kHandleTags[] = {2, 22, 0};

// Wraps the caller's floats in a temporary tagged record, hands it over with setdata and destroys
// it. The size is vertices * floats * 4 bytes, so the quad sends 4 * 5 * 4 = 80. The tags must
// describe as many floats a vertex as the count passed. A null geometry is skipped.
void setGeometry(t_rvx_gl_geometry *g, const int32_t *tags, const float *data, long vertices, long floats) {
  if (!g) return;
  t_rvx_gl_buffer_data record{};
  rvx_gl_buffer_data_create_tagged(&record, tags, (int64_t)(vertices * floats * (long)sizeof(float)),
                                   const_cast<float *>(data));
  t_rvx_gl_buffer_data *records[1] = {&record};
  object_method(g, vs_setdata, (void *)1, records);
  rvx_gl_buffer_data_destroy_tagged(&record);
}

void updateQuad(t_rvx_gl_cornerpin *x) {
  float a[4];
  quad_area((float)x->dest_size[0], (float)x->dest_size[1], (float)x->texture_size[0], (float)x->texture_size[1],
            x->preserve_aspect != 0, a);
  // Two rows of two vertices, left to right, the order the 2 by 2 grid indexing below expects. The
  // texture's t is 1 on the edge at a[1] and 0 on the one at a[3].
  const float v[4 * 5] = {a[0], a[1], 0, 0, 1, a[2], a[1], 0, 1, 1, a[0], a[3], 0, 0, 0, a[2], a[3], 0, 1, 0};
  setGeometry(x->quad, kQuadTags, v, 4, 5);
  if (x->quad) object_method(x->quad, vs_make_triangle_grid, (void *)2, (void *)2);
}

// Both outlines are built around the origin and moved to each corner by draw, so one circle and
// one cross serve all four corners. The count attributes must equal the points uploaded.
void updateHandles(t_rvx_gl_cornerpin *x) {
  const float r = (float)x->corner_radius;
  float circle[72 * 3], cross[4 * 3];
  circle_points(r, circle);
  cross_points(r, cross);
  setGeometry(x->circle, kHandleTags, circle, 72, 3);
  if (x->circle) {
    object_attr_setlong(x->circle, vs_count, 72);
    object_attr_setlong(x->circle, vs_primitive, 2);
  }
  setGeometry(x->cross, kHandleTags, cross, 4, 3);
  if (x->cross) {
    object_attr_setlong(x->cross, vs_count, 4);
    object_attr_setlong(x->cross, vs_primitive, 1);
  }
}

t_rvx_gl_geometry *newGeometry() { return static_cast<t_rvx_gl_geometry *>(rvx_object_new(vs_rvx_gl_geometry)); }

// Takes the pointer by reference and nulls it, so a second call does nothing and make_geometries
// can tell that a new geometry is due.
void freeOne(t_rvx_gl_geometry *&g, bool contextGone) {
  if (!g) return;
  if (contextGone) rvx_gl_geometry_forget_names(g);
  rvx_gl_geometry_free(g);
  g = nullptr;
}

}  // namespace

bool gaussian_elimination(float *m, int n) {
  const int rows = n - 1;
  auto at = [&](int r, int c) -> float & { return m[r * n + c]; };
  bool singular = false;
  int k = 0;
  // Row k waits for its pivot while column j moves on. A column without a pivot advances j alone,
  // so k then ends below rows.
  for (int j = 0; j < n - 1 && k < rows; ++j) {
    int best = k;
    // The row swap is needed, not just more accurate: a source point (0, 0) gives a first row that
    // starts 0, 0, -1, which offers no pivot for column 0.
    for (int r = k + 1; r < rows; ++r)
      if (std::fabs(at(r, j)) > std::fabs(at(best, j))) best = r;
    // A copy, not a reference: the division below also changes the pivot's own cell, and the later
    // columns still need the old value.
    const float pivot = at(best, j);
    if (pivot == 0.0f) {
      singular = true;
      continue;
    }
    if (best != k)
      for (int c = 0; c < n; ++c) std::swap(at(best, c), at(k, c));
    for (int c = 0; c < n; ++c) at(k, c) /= pivot;
    for (int r = k + 1; r < rows; ++r) {
      const float f = at(r, j);
      if (f == 0.0f) continue;
      for (int c = 0; c < n; ++c) at(r, c) -= f * at(k, c);
    }
    ++k;
  }
  if (k < rows) singular = true;
  // Back substitution from the bottom row up, touching the last column alone. It relies on pivots
  // already scaled to 1: for x + 2y = 5 and y = 2, the upper row's last value becomes 5 - 2 * 2 =
  // 1.
  for (int r = rows - 2; r >= 0; --r)
    for (int b = r + 1; b < rows; ++b) at(r, n - 1) -= at(r, b) * at(b, n - 1);
  return !singular;
}

// Three of the four points on one line (or two at one point) leave the
// eight equations without a single solution. The test is relative to the
// set's extent, since a float elimination rarely meets an exact 0.
bool degenerate(const float p[8]) {
  float lo[2] = {p[0], p[1]}, hi[2] = {p[0], p[1]};
  for (int i = 1; i < 4; ++i)
    for (int c = 0; c < 2; ++c) {
      lo[c] = std::min(lo[c], p[2 * i + c]);
      hi[c] = std::max(hi[c], p[2 * i + c]);
    }
  const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  // Written as a negation so that an extent that is NaN also counts as degenerate.
  if (!(extent > 0)) return true;
  // The cross product below is twice a triangle's area, so the tolerance grows with the square of
  // the extent. At 1000 pixels it is 1: a point midway along a 1000 pixel edge counts as on the
  // line when it is 0.001 pixel away or less.
  const double eps = 1e-6 * extent * extent;
  const int triples[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  for (const auto &t : triples) {
    const double ax = p[2 * t[1]] - p[2 * t[0]], ay = p[2 * t[1] + 1] - p[2 * t[0] + 1];
    const double bx = p[2 * t[2]] - p[2 * t[0]], by = p[2 * t[2] + 1] - p[2 * t[0] + 1];
    if (std::fabs(ax * by - ay * bx) <= eps) return true;
  }
  return false;
}

// Each pair of points gives two linear equations in eight unknowns, the ninth entry of the 3 x 3
// map being fixed at 1. The result is copied out only after the last check.
bool find_homography(const float src[8], const float dst[8], float out[16]) {
  if (degenerate(src) || degenerate(dst)) return false;
  float m[8 * 9];
  for (int i = 0; i < 4; ++i) {
    const float x = src[2 * i], y = src[2 * i + 1], u = dst[2 * i], v = dst[2 * i + 1];
    // The equation u * (h6 x + h7 y + 1) = h0 x + h1 y + h2 with its constant moved to the right.
    // Taking (100, 0) to u = 110 gives -100, 0, -1, 0, 0, 0, 11000, 0, -110.
    const float ru[9] = {-x, -y, -1, 0, 0, 0, x * u, y * u, -u};
    const float rv[9] = {0, 0, 0, -x, -y, -1, x * v, y * v, -v};
    std::memcpy(m + (2 * i) * 9, ru, sizeof ru);
    std::memcpy(m + (2 * i + 1) * 9, rv, sizeof rv);
  }
  if (!gaussian_elimination(m, 9)) return false;
  float h[8];
  for (int i = 0; i < 8; ++i) h[i] = m[i * 9 + 8];
  // A pivot that is NaN passes the elimination's test against 0, so values that overflowed are
  // caught here.
  for (float v : h)
    if (!std::isfinite(v)) return false;
  // The 3 x 3 map spread over x, y and w: h[6] and h[7] go to the w row, h[2] and h[5] to the last
  // column. The z row is 0, so the result is flat.
  const float cols[16] = {h[0], h[3], 0, h[6], h[1], h[4], 0, h[7], 0, 0, 0, 0, h[2], h[5], 0, 1};
  std::memcpy(out, cols, sizeof cols);
  return true;
}

void apply_homography(const float h[16], float x, float y, float *u, float *v) {
  const float w = h[3] * x + h[7] * y + h[15];
  *u = (h[0] * x + h[4] * y + h[12]) / w;
  *v = (h[1] * x + h[5] * y + h[13]) / w;
}

void quad_area(float W, float H, float tw, float th, bool preserve, float out[4]) {
  out[0] = 0;
  out[1] = 0;
  out[2] = W;
  out[3] = H;
  // Without a height on either side there is no ratio, and the quad covers the whole destination.
  if (!preserve || H == 0 || th == 0) return;
  const float a = W / H, b = tw / th;
  if (a == b || b == 0) return;
  // The wider texture gets bars above and below: 1920 x 1080 in 800 x 600 is 450 high, from y = 75
  // to 525. A square one takes the other branch and spans x = 100 to 700.
  if (b > a) {
    out[1] = (H - W / b) * 0.5f;
    out[3] = H - out[1];
  } else {
    out[0] = (W - b * H) * 0.5f;
    out[2] = W - out[0];
  }
}

void circle_points(float r, float out[72 * 3]) {
  // Steps of 5 degrees end at 355, so the first point is not repeated.
  for (int k = 0; k < 72; ++k) {
    const float angle = (float)(5 * k) * 0.017453292f;
    out[3 * k] = (float)(std::cos((double)angle) * r);
    out[3 * k + 1] = (float)(std::sin((double)angle) * r);
    out[3 * k + 2] = 0;
  }
}

void cross_points(float r, float out[4 * 3]) {
  const float v[12] = {r, 0, 0, -r, 0, 0, 0, r, 0, 0, -r, 0};
  std::memcpy(out, v, sizeof v);
}

void make_geometries(t_rvx_gl_cornerpin *x) {
  if (!x->circle) x->circle = newGeometry();
  if (!x->cross) x->cross = newGeometry();
  if (!x->quad) x->quad = newGeometry();
  // New geometries are empty until recalculate fills them.
  x->recalc = 1;
}

void free_geometries(t_rvx_gl_cornerpin *x, bool contextGone) {
  freeOne(x->cross, contextGone);
  freeOne(x->circle, contextGone);
  freeOne(x->quad, contextGone);
}

void recalculate(t_rvx_gl_cornerpin *x) {
  const float W = (float)x->dest_size[0], H = (float)x->dest_size[1];
  // Same order as the corners array, since points are paired by index when the homography is
  // solved.
  const float rect[8] = {0, 0, W, 0, W, H, 0, H};
  float corners[8];
  for (int i = 0; i < 4; ++i) {
    corners[2 * i] = x->corners[i].absolute[0];
    corners[2 * i + 1] = x->corners[i].absolute[1];
  }
  // Normally the full rectangle is warped onto the corners; inverted, the area inside the corners
  // is stretched to the full rectangle.
  std::memcpy(x->source, x->invert_corners ? corners : rect, sizeof x->source);
  std::memcpy(x->destination, x->invert_corners ? rect : corners, sizeof x->destination);
  float h[16];
  if (find_homography(x->source, x->destination, h)) {
    std::memcpy(x->homography, h, sizeof h);
    x->singular_posted = 0;
  } else if (!x->singular_posted) {
    // The last good map stays: a degenerate quadrilateral has none.
    rvx_object_error(x, "rvx.gl.cornerpin: the corners make no quadrilateral (three on a line or two at one point); "
                        "the last one stays");
    x->singular_posted = 1;
  }
  // Handles and quad depend on the sizes and the radius, not on the solution, so they are
  // refreshed even when the corners are singular.
  updateHandles(x);
  updateQuad(x);
  x->recalc = 0;
}

void draw_preamble(t_rvx_gl_cornerpin *x) {
  if (!x->drawcorners) x->show_handles = 0;
  t_atom_long tex[2] = {0, 0};
  // A texture named on the 3D object wins over the object's own, but only while it is registered;
  // otherwise the own one is measured. Without a source the size stays 0 by 0.
  t_symbol *named = x->ob3d && x->ob3d->texture_count > 0 ? x->ob3d->texture[0] : vs_empty;
  t_object *source = x->texture;
  if (named && named != x->texturename && named->s_name[0])
    if (auto *o = static_cast<t_object *>(rvx_object_findregistered(named))) source = o;
  // The own texture already reports a uyvy matrix at twice its width.
  if (source) rvx_attr_getlong_array(source, vs_dim, 2, tex);
  long dw = 0, dh = 0;
  ob3d_dest_dim_get(x->ob3d, &dw, &dh);
  if (tex[0] == x->texture_size[0] && tex[1] == x->texture_size[1] && dw == x->dest_size[0] &&
      dh == x->dest_size[1])
    return;
  x->texture_size[0] = tex[0];
  x->texture_size[1] = tex[1];
  x->dest_size[0] = dw;
  x->dest_size[1] = dh;
  // The new sizes are stored first, so corner_from_attr finds them in the object.
  for (int k = 0; k < 4; ++k) corner_from_attr(x, k);
  x->recalc = 1;
}

t_zel_err draw(t_rvx_gl_cornerpin *x) {
  if (!x || !x->ob3d) return kVekInvp;
  t_rvx_gl_state *state = rvx_ob3d_state_get(&x->ob);
  if (!x->quad) make_geometries(x);
  if (!x->drawcorners) x->show_handles = 0;
  draw_preamble(x);
  // Has to follow draw_preamble, which raises the flag when a size changed.
  if (x->recalc) recalculate(x);
  if (!state) return kVekNone;
  glDisable(GL_DEPTH_TEST);
  const float W = (float)x->dest_size[0], H = (float)x->dest_size[1];
  float position[3] = {0, 0, 0};
  object_attr_getfloat_array(x, vs_position, 3, position);
  rvx_gl_state_matrix_mode(state, 17);
  rvx_gl_state_push_matrix(state);
  rvx_gl_state_load_identity(state);
  // H is passed as the bottom and 0 as the top, so y grows downwards, in destination pixels.
  rvx_gl_state_ortho(state, 0, W, H, 0, 0, 1);
  rvx_gl_state_matrix_mode(state, 16);
  rvx_gl_state_push_matrix(state);
  rvx_gl_state_load_identity(state);
  t_rvx_mat4 h;
  std::memcpy(h.m, x->homography, sizeof h.m);
  rvx_gl_state_mult_matrix(state, &h);
  rvx_gl_state_translate(state, position);
  if (x->quad) object_method(x->quad, vs_draw, state);
  if (x->drawcorners == 1 || x->show_handles) {
    // Handles are drawn in the plain corner colour, so the textures are taken off first.
    for (long i = 0; i < x->ob3d->texture_count && i < kOb3dMaxNames; ++i) {
      t_symbol *name = x->ob3d->texture[i];
      if (name && rvx_object_findregistered(name)) rvx_gl_state_unbind_texture(state, i);
    }
    rvx_gl_state_begin(state);
    rvx_gl_colorfv(x->corner_color);
    for (const t_cornerpin_corner &c : x->corners) {
      // Replaces the homography, so the handles keep their shape and radius in pixels instead of
      // being warped.
      rvx_gl_state_load_identity(state);
      const float at[3] = {position[0] + c.absolute[0], position[1] + c.absolute[1], 0};
      rvx_gl_state_translate(state, at);
      if (x->circle) object_method(x->circle, vs_draw, state);
      if (x->cross) object_method(x->cross, vs_draw, state);
    }
    rvx_gl_state_end();
  }
  // The pops mirror the pushes: the stack under mode 16 first, as it is still current, then the
  // one under 17.
  rvx_gl_state_pop_matrix(state);
  rvx_gl_state_matrix_mode(state, 17);
  rvx_gl_state_pop_matrix(state);
  rvx_gl_state_matrix_mode(state, 16);
  return kVekNone;
}

}  // namespace vek::cornerpin
