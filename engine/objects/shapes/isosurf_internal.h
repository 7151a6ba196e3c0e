// The iso-surface object: the surface where a 3-D field equals a level,
// polygonised by marching cubes or tetrahedra into a chunk of 12-plane
// rows (x, y, z, s, t, nx, ny, nz, r, g, b, a) and drawn from a buffer the
// geometry reads in place.
#pragma once

#include <cstdint>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "zel/zel.h"

constexpr long kIsosurfPlanes = 12;

struct rvx_gl_isosurf_point {
  int64_t fixed[3];  // 16.16
  float pos[3];
  float value;
  float normal[3];  // (0, 0, 0) until a surface vertex needs it
};

struct t_rvx_gl_isosurf {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_rvx_glchunk *chunk;
  t_object *field;
  t_symbol *mode;
  t_symbol *autocolor;
  t_atom_long autonormals;
  t_atom_long trianglecount;
  char dirty;
  float isolevel;
  float epsilon;
  t_atom_long dim[3];
  float cube_size[3];
  char setup;
  rvx_gl_isosurf_point **cubes;  // eight corner references per cube
  int64_t cube_count;
  rvx_gl_isosurf_point *points;
  int64_t point_count;
  float origin[3];
  char new_field;
  t_rvx_gl_geometry *geometry;
  float *buffer;
  int64_t buffer_size;
  // Rows the chunk holds: no march writes past them.
  int64_t capacity;
  // Normals computed since creation, for the tests.
  long normal_computations;
};

extern "C" {

extern const int64_t rvx_gl_isosurf_cube_connects[12][2];
extern const int64_t rvx_gl_isosurf_cube_edgebits[256];
extern const int64_t rvx_gl_isosurf_tri_connects[256][16];
extern const int64_t rvx_gl_isosurf_cube_tetras[6][4];
extern const int64_t rvx_gl_isosurf_tetra_connects[6][2];
extern const int64_t rvx_gl_isosurf_tetra_edgebits[16];
extern const int64_t rvx_gl_isosurf_tetra_tri[16][7];

t_zel_err rvx_gl_isosurf_init(void);
t_zel_err rvx_gl_isosurf_draw(t_rvx_gl_isosurf *x);
// Polygonises the field into the chunk; "INVP" without field or chunk,
// "INVI" when either has no data.
t_zel_err rvx_gl_isosurf_evaluate(t_rvx_gl_isosurf *x);
// Rows the chunk needs for a mode and dim: 0 for an unknown mode, -1 when
// the product does not fit 63 bits.
int64_t rvx_gl_isosurf_capacity(t_symbol *mode, const t_atom_long dim[3]);

}  // extern "C"
