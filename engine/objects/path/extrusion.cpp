// The extrusion context and the geometry of the segment walk.
#include "engine/objects/path/extrusion_internal.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double length(const double a[3]) { return std::sqrt(dot(a, a)); }
void sub(double out[3], const double a[3], const double b[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

// The context goes with the plug-in's static objects, never from an exit
// hook that could outlive the plug-in's code.
struct ContextOwner {
  // Runs after any explicit gleDestroyGC too. That call leaves _gle_gc null, so the second delete
  // does nothing.
  ~ContextOwner() { gleDestroyGC(); }
} g_owner;

}  // namespace

extern "C" {

t_gle_context *_gle_gc = nullptr;

t_gle_context *gleCreateGC(void) {
  auto *gc = new (std::nothrow) t_gle_context();
  if (!gc) return nullptr;
  // The empty parentheses above zero the whole struct, so the callbacks and array pointers start
  // out null and only the style needs a value.
  gc->join_style = TUBE_JN_ANGLE | TUBE_JN_CAP | TUBE_NORM_FACET;
  return gc;
}

void gleDestroyGC(void) {
  delete _gle_gc;
  // Clearing the pointer lets the next gleContext call build a fresh context instead of handing
  // out freed memory.
  _gle_gc = nullptr;
}

t_gle_context *gleContext(void) {
  if (!_gle_gc) _gle_gc = gleCreateGC();
  return _gle_gc;
}

void gleSetJoinStyle(int32_t style) {
  if (t_gle_context *gc = gleContext()) gc->join_style = style;
}

int32_t gleGetJoinStyle(void) {
  t_gle_context *gc = gleContext();
  return gc ? gc->join_style : 0;
}

bool gle_coincident(const double a[3], const double b[3]) {
  double d[3], s[3];
  sub(d, b, a);
  for (int i = 0; i < 3; ++i) s[i] = a[i] + b[i];
  // The limit grows with distance from the origin. A gap of 0.003 counts as coincident near x =
  // 1000, where the limit is about 0.004, but not near x = 1, where it is about 0.000004. Using <=
  // makes two points at the origin coincident as well.
  return length(d) <= kGleEpsilon * length(s);
}

// start must be at least 1, because the test reads points[e - 1]. A start at or past the last
// index returns npoints - 1, which is how the walk learns that it has finished.
int gle_segment_end(int npoints, const double (*points)[3], int start) {
  int e = start;
  while (e < npoints - 1 && gle_coincident(points[e - 1], points[e])) ++e;
  return e < npoints - 1 ? e : npoints - 1;
}

void up_sanity_check(double up[3], int npoints, const double (*points)[3]) {
  if (npoints < 2 || !points) return;
  double d[3];
  sub(d, points[1], points[0]);
  // Only an exactly zero first step starts this search, and the final segment is never tried. If
  // no direction turns up, up is left as it came.
  if (length(d) == 0 && npoints > 3)
    for (int i = 2; i <= npoints - 2; ++i) {
      sub(d, points[i], points[i - 1]);
      if (length(d) != 0) break;
    }
  const double l = length(d);
  if (l == 0) return;
  for (double &c : d) c /= l;
  const double along = dot(up, d);
  for (int i = 0; i < 3; ++i) up[i] -= along * d[i];
  // An up parallel to the path has nothing left after the projection. The direction stands in for
  // it, and uview_direction_d has its own fallback for an up with no sideways part.
  if (length(up) == 0) std::memcpy(up, d, sizeof d);
}

int bisecting_plane(double n[3], const double p1[3], const double p2[3], const double p3[3]) {
  double d21[3], d32[3];
  sub(d21, p2, p1);
  sub(d32, p3, p2);
  const double l21 = length(d21), l32 = length(d32);
  // When one side is negligible the other side's direction serves as the normal. Only when both
  // are zero is there no plane, and then n is zeroed and 0 returned.
  if (l21 <= kGleEpsilon * l32) {
    if (l32 == 0) {
      n[0] = n[1] = n[2] = 0;
      return 0;
    }
    for (int i = 0; i < 3; ++i) n[i] = d32[i] / l32;
    return 1;
  }
  if (l32 <= kGleEpsilon * l21) {
    for (int i = 0; i < 3; ++i) n[i] = d21[i] / l21;
    return 1;
  }
  double a[3], b[3];
  for (int i = 0; i < 3; ++i) a[i] = d21[i] / l21, b[i] = d32[i] / l32;
  const double c = dot(a, b);
  // Straight on, c - 1 vanishes below; folded back, a + b does. Either would end in a division by
  // zero, so the incoming direction is used instead.
  if (c >= 1 - kGleEpsilon || c <= -(1 - kGleEpsilon)) {
    std::memcpy(n, a, sizeof a);
    return 1;
  }
  double s[3];
  // The factor is negative, so the normal points back against the path. For a = (1, 0, 0) and b =
  // (0, 1, 0), c is 0 and n becomes (-0.707, -0.707, 0).
  for (int i = 0; i < 3; ++i) s[i] = (c - 1) * (a[i] + b[i]);
  const double l = length(s);
  for (int i = 0; i < 3; ++i) n[i] = s[i] / l;
  return 1;
}

int cutting_plane(double c[3], const double p1[3], const double p2[3], const double p3[3]) {
  double d21[3], d32[3];
  sub(d21, p2, p1);
  sub(d32, p3, p2);
  const double l21 = length(d21), l32 = length(d32);
  if (l21 <= kGleEpsilon * l32) {
    if (l32 == 0) {
      c[0] = c[1] = c[2] = 0;
      return 0;
    }
    for (int i = 0; i < 3; ++i) c[i] = d32[i] / l32;
    return 1;
  }
  for (int i = 0; i < 3; ++i) c[i] = d21[i] / l21;
  if (l32 <= kGleEpsilon * l21) return 1;
  // The difference of the unit directions points to the outer side of the bend and is
  // perpendicular to the bisecting normal. Turning from x to y gives (0.707, -0.707, 0).
  for (int i = 0; i < 3; ++i) c[i] -= d32[i] / l32;
  const double l = length(c);
  // Equal directions cancel, so a straight join reports 0 and callers must then ignore c.
  if (l < kGleEpsilon) {
    c[0] = c[1] = c[2] = 0;
    return 0;
  }
  for (int i = 0; i < 3; ++i) c[i] /= l;
  return 1;
}

void uview_direction_d(double m[16], const double v[3], const double up[3]) {
  std::memset(m, 0, 16 * sizeof(double));
  m[15] = 1;
  const double lv = length(v);
  if (lv == 0) {
    m[0] = m[5] = m[10] = 1;
    return;
  }
  const double vh[3] = {v[0] / lv, v[1] / lv, v[2] / lv};
  // z looks backwards, so in this frame a segment runs from z = 0 down to z = -length.
  const double z[3] = {-vh[0], -vh[1], -vh[2]};
  const double along = dot(up, vh);
  double y[3] = {up[0] - along * vh[0], up[1] - along * vh[1], up[2] - along * vh[2]};
  double ly = length(y);
  double x[3];
  if (ly > 0) {
    for (double &c : y) c /= ly;
    x[0] = y[1] * z[2] - y[2] * z[1];
    x[1] = y[2] * z[0] - y[0] * z[2];
    x[2] = y[0] * z[1] - y[1] * z[0];
  } else {
    // up is parallel to v, so y is taken level, at right angles to v's horizontal part.
    const double lxy = std::sqrt(vh[0] * vh[0] + vh[1] * vh[1]);
    if (lxy > 0) {
      y[0] = -vh[1] / lxy, y[1] = vh[0] / lxy, y[2] = 0;
      x[0] = y[1] * z[2] - y[2] * z[1];
      x[1] = y[2] * z[0] - y[0] * z[2];
      x[2] = y[0] * z[1] - y[1] * z[0];
    } else {
      // Along the z axis.
      y[0] = 0, y[1] = 1, y[2] = 0;
      x[0] = -vh[2], x[1] = 0, x[2] = 0;
    }
  }
  for (int i = 0; i < 3; ++i) m[i] = x[i], m[4 + i] = y[i], m[8 + i] = z[i];
}

void uviewpoint_d(double m[16], const double p1[3], const double p2[3], const double up[3]) {
  double v[3];
  sub(v, p2, p1);
  uview_direction_d(m, v, up);
  m[12] = p1[0], m[13] = p1[1], m[14] = p1[2];
}

void gle_xform_point(double out[2], const double m[2][3], const double p[2]) {
  const double x = p[0], y = p[1];
  out[0] = m[0][0] * x + m[0][1] * y + m[0][2];
  out[1] = m[1][0] * x + m[1][1] * y + m[1][2];
}

void gle_xform_normal(double out[3], const double m[2][3], const double n[2]) {
  out[2] = 0;
  if (m[0][1] == 0 && m[1][0] == 0 && m[0][0] == m[1][1]) {
    out[0] = n[0], out[1] = n[1];
    return;
  }
  // Normals go through the cofactors of the 2 x 2 part, not the matrix itself, so they stay
  // perpendicular to a stretched outline. Doubling x turns (0.707, 0.707) into (0.447, 0.894). The
  // translation column plays no part, and a zero result stays zero.
  const double x = m[1][1] * n[0] - m[1][0] * n[1], y = m[0][0] * n[1] - m[0][1] * n[0];
  const double l = std::sqrt(x * x + y * y);
  out[0] = l > 0 ? x / l : 0;
  out[1] = l > 0 ? y / l : 0;
}

}  // extern "C"
