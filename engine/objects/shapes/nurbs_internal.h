// The NURBS surface object: a B-spline surface, rational with a fourth
// control plane, evaluated from a grid of control points into a 12-plane
// grid (x, y, z, s, t, nx, ny, nz, r, g, b, a) on the framework's workers.
#pragma once

#include <cstdint>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "zel/zel.h"

constexpr long kNurbsPlanes = 12;

struct t_rvx_gl_nurbs {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_rvx_glchunk *chunk;
  char dirty;
  t_atom_long dim[2];
  t_atom_long ctlshow;
  t_rvx_gl_geometry *geometry;
  t_rvx_gl_geometry *net;
  t_object *ctlmatrix;
  t_atom_long ku, kv;  // orders: the user's "order" plus 1
  t_atom_long nu, nv;
  t_atom_long closed[2];
  double *knots[2];  // 2k + n entries each
  double *recip[2];  // (2k + n) squared reciprocal knot differences
  t_atom_long auto_tangents;
  // For the tests: surface evaluations run, and the flags handed to the
  // framework's row workers (RVX_PARALLEL_SERIAL for one thread).
  long evaluations;
  long parallel_flags;
};

extern "C" {

t_zel_err rvx_gl_nurbs_init(void);
t_zel_err rvx_gl_nurbs_draw(t_rvx_gl_nurbs *x);
// Evaluates the surface into the chunk; false, with the chunk as it was,
// when the orders or the control grid leave nothing to evaluate.
bool rvx_gl_nurbs_evaluate(t_rvx_gl_nurbs *x);

}  // extern "C"
