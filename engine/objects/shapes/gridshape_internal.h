// The grid-shape object and its generators: one of ten parametric surfaces
// kept as a grid of vertices in a 15-plane float matrix, filled only when
// something that shapes it changed, and handed to the 3D-object base as a
// geometry indexed as quads or triangles.
#pragma once

#include <cstdint>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "zel/zel.h"

// Planes of one grid vertex: position 0-2, texture coordinate 3-4, normal
// 5-7, colour 8-11, tangent 12-14.
constexpr long kGridshapePlanes = 15;

struct t_rvx_gl_gridshape {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_rvx_glchunk *chunk;
  char rebuild;
  t_symbol *shape;
  t_atom_long dim[2];
  float rad_minor;
  unsigned char gridmode;
  t_atom_long gridmode_changed;
  t_rvx_gl_geometry *geometry;
  char tangents_by_geometry;
  // Generator passes run so far: a draw of an unchanged shape adds none.
  long vertex_passes;
};

namespace vek::gridshape {

// What a generator reads and where it writes: W columns and H rows (both at
// least 2), the matrix rows, and the colour every vertex takes.
struct Grid {
  long columns;
  long rows;
  char *data;
  long rowstride;
  float color[4];
  float rad_minor;
};

// What a generator did: nothing (below its row minimum or without data),
// wrote its own tangents, or left them for the geometry to compute.
enum class Result { nothing, ownTangents, geometryTangents };

Result calc_plane(const Grid &g);
Result calc_sphere(const Grid &g);
Result calc_capsule(const Grid &g);
Result calc_torus(const Grid &g);
Result calc_opencylinder(const Grid &g);
Result calc_cylinder(const Grid &g);
Result calc_cone(const Grid &g);
Result calc_circle(const Grid &g);
Result calc_opencube(const Grid &g);
Result calc_cube(const Grid &g);

}  // namespace vek::gridshape

extern "C" {

t_zel_err rvx_gl_gridshape_init(void);
t_zel_err rvx_gl_gridshape_draw(t_rvx_gl_gridshape *x);
// Runs the generator of the shape into the vertex matrix.
void rvx_gl_gridshape_recalc(t_rvx_gl_gridshape *x);
// Hands the vertex matrix to a new geometry and indexes it.
void rvx_gl_gridshape_resubmit(t_rvx_gl_gridshape *x);

}  // extern "C"
