// What the join drivers share of their walk: small vector steps, the up
// vector's reflection through a join plane, a plane in a segment's frame,
// the frame loaded as the current matrix and the lift onto a join plane.
#pragma once

#include "engine/core/gl_ffp_internal.h"

namespace vek::extrusion {

inline double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline double distance(const double a[3], const double b[3]) {
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  return __builtin_sqrt(dot3(d, d));
}

// Mirrors up through the plane with unit normal n.
inline void reflect(double up[3], const double n[3]) {
  const double k = 2 * dot3(up, n);
  for (int i = 0; i < 3; ++i) up[i] -= k * n[i];
}

// A world direction in the frame m: its components along x, y and z.
inline void toLocal(double out[3], const double m[16], const double n[3]) {
  for (int i = 0; i < 3; ++i) out[i] = n[0] * m[4 * i] + n[1] * m[4 * i + 1] + n[2] * m[4 * i + 2];
}

// Saves the current matrix and makes the frame current (restored by
// rvx_gl_pop_matrix after the segment).
inline void loadFrame(const double m[16]) {
  float f[16];
  for (int i = 0; i < 16; ++i) f[i] = (float)m[i];
  rvx_gl_push_matrix();
  rvx_gl_load_matrix(f);
}

// The depth at which the line along z through (x, y) meets the plane with
// normal n through (0, 0, z0). A plane holding that line has no such point:
// the point then stays on the plane square to the segment.
inline double lift(const double n[3], double x, double y, double z0) {
  return n[2] == 0 ? z0 : z0 - (n[0] * x + n[1] * y) / n[2];
}

}  // namespace vek::extrusion
