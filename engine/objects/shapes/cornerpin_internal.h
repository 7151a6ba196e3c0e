// The corner-pin object "rvx_gl_cornerpin": a texture warped onto a free
// quadrilateral of the destination by a homography solved from its four
// corners, which attributes set in three units or the mouse drags. Shared
// between its object file, its drawing file and the tests.
#pragma once

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "zel/zel.h"

// One corner in the three units at once, and its drag state.
struct t_cornerpin_corner {
  float absolute[2];
  float absolute_texture[2];
  float relative[2];
  float offset[2];
  t_atom_long grabbed;
};

struct t_rvx_gl_cornerpin {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_atom_long recalc;
  t_rvx_gl_geometry *quad, *circle, *cross;
  t_object *texture;
  t_symbol *texturename, *colormode;
  t_atom_long interp, rect_tex, preserve_aspect;
  t_atom_long texture_size[2];
  t_atom_long dest_size[2];
  t_atom_long drawcorners;
  unsigned char displaylist;
  t_symbol *cornermode;
  float upper_left[2], upper_right[2], lower_left[2], lower_right[2];
  t_atom_long corner_radius;
  // Upper left, upper right, lower right, lower left: the outline's order.
  t_cornerpin_corner corners[4];
  t_atom_long mousereport, enable_mouse;
  t_atom_long button, previous_button, inside, dragging, released;
  t_atom_long ui_priority;
  float corner_color[4];
  t_atom_long hover, show_handles;
  float source[8], destination[8];
  float homography[16];
  t_atom_long invert_corners;
  // Set once a singular corner set was posted, cleared by a solvable one.
  t_atom_long singular_posted;
};

namespace vek::cornerpin {

// Solves the augmented matrix of n columns and n - 1 rows in place (row
// after row); the solution is then the last column. False when a pivot
// was 0 (the system has no single solution).
bool gaussian_elimination(float *m, int n);
// The 4 x 4 matrix, column by column, that maps each source point (x, y
// pairs) to its destination point after the perspective division. False,
// leaving out untouched, for a singular set.
bool find_homography(const float src[8], const float dst[8], float out[16]);
// Where the homography takes a point.
void apply_homography(const float h[16], float x, float y, float *u, float *v);
// The quad's covered area x0, y0, x1, y1 for a destination, a texture and
// "preserve_aspect".
void quad_area(float W, float H, float tw, float th, bool preserve, float out[4]);
// The handle outlines: 72 points of the circle, 4 of the cross, 3 floats each.
void circle_points(float r, float out[72 * 3]);
void cross_points(float r, float out[4 * 3]);

// The sizes, the homography and the geometries from the corner state, as
// the draw does when something changed (cornerpin_draw.cpp).
void draw_preamble(t_rvx_gl_cornerpin *x);
void recalculate(t_rvx_gl_cornerpin *x);
void corner_from_attr(t_rvx_gl_cornerpin *x, int k);
void free_geometries(t_rvx_gl_cornerpin *x, bool contextGone);
void make_geometries(t_rvx_gl_cornerpin *x);
t_zel_err draw(t_rvx_gl_cornerpin *x);

}  // namespace vek::cornerpin
