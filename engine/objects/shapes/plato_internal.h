// The platonic-solid object: one of five regular solids from fixed tables,
// kept as triangles in an 8-plane float matrix (x, y, z, s, t, nx, ny, nz).
#pragma once

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "zel/zel.h"

constexpr long kPlatoPlanes = 8;

struct t_rvx_gl_plato {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_rvx_glchunk *chunk;
  // 1 tetrahedron, 2 hexahedron, 3 octahedron, 4 dodecahedron, 5 icosahedron.
  t_atom_long shape;
  t_rvx_gl_geometry *geometry;
};

extern "C" {

t_zel_err rvx_gl_plato_init(void);
t_zel_err rvx_gl_plato_draw(t_rvx_gl_plato *x);
// Makes the chunk and geometry of the current shape anew; "MEMO" when
// either cannot be made.
t_zel_err rvx_gl_plato_resubmit(t_rvx_gl_plato *x);
// One unit normal per run of three vertices, into planes 5-7.
void rvx_gl_plato_gennormals(float *data, long stride_floats, long count);

}  // extern "C"
