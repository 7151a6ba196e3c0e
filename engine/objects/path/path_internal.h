// The path object "rvx_gl_path": a curve through the points of an owned
// evaluator (the framework class "rvx_path", driven by messages), with a
// drawing style, an extrusion contour, per-point colour, scale and
// orientation, the cached geometry built from them and the object's bounds.
#pragma once

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

constexpr long kPathValues = 10;
constexpr long kPathAnswerAtoms = 11;

enum : t_atom_long { PATH_AUX_COLOR = 1, PATH_AUX_SCALE = 2, PATH_AUX_ORIENT = 4 };

struct t_rvx_gl_path {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_atom_long autohandles;
  t_atom_long displaylist;
  t_atom_long segments;
  t_atom_long pointcount;
  t_symbol *interpmode;
  t_symbol *pathstyle;
  t_atom_long drawhandles;
  float extrudescale[2];
  t_atom_long texturemode;
  float evalin;
  float evalout;
  float texscale[3];
  t_atom_long contour_closed;
  t_atom_long contour_points;
  t_atom_long contour_edges;
  t_symbol *normgen;
  t_symbol *joinstyle;
  t_atom_long endcap;
  t_atom_long closed;
  t_object *evaluator;
  double *contour;          // x0 y0 x1 y1 ...
  double *contour_normals;  // one pair per edge
  t_atom_long dirty;
  t_atom_long aux;
  t_atom_long bounds_pending;
  t_atom defaults[kPathValues];
  t_atom scratch[kPathAnswerAtoms];
  t_symbol *matrix_name;
  t_object *matrix;
  t_rvx_matrix_info matrix_info;
  t_rvx_gl_geometry *geometry;
  double ribbon[4];
  double ribbon_normals[4];
  double up[3];
  double transform[2][3];
  // Geometries built so far, for seeing that draws between changes reuse one.
  t_atom_long builds;
  // Set once a build's arrays could not be had and the console was told.
  t_atom_long told_no_room;
};

// The evaluator's "evaltoarray", called directly: segments, the sample
// buffer, the number of doubles written, eval-in and eval-out.
using t_rvx_path_evaltoarray = t_zel_err (*)(t_object *evaluator, long segments, double *buffer, long *count,
                                             double in, double out);

extern "C" {

t_zel_err rvx_gl_path_init(void);
// The number of samples (pointcount - 1) x (segments - 1) + pointcount, or
// -1 when it, or its buffer of ten doubles a sample, overflows.
long rvx_gl_path_sample_bound(long pointcount, long segments);
// Builds the cached geometry of the path style; false when the sample
// buffer could not be had (nothing is cached then).
bool path_draw(t_rvx_gl_path *x);
void path_draw_handles(t_rvx_gl_path *x);
// The extruded styles over count doubles of samples, into the current
// indexed strip; false (nothing emitted, an error posted once) when one of
// the build's arrays cannot be had.
bool path_draw_contour(t_rvx_gl_path *x, long count, const double *samples);
bool path_draw_tube(t_rvx_gl_path *x, long count, const double *samples);
bool path_draw_ribbon(t_rvx_gl_path *x, long count, const double *samples);
// Writes the extrusion's join flags from "normgen", "joinstyle" and
// "endcap" (an unknown word is rewritten: "none", or empty for the join).
void path_set_joinstyle(t_rvx_gl_path *x, long closed);
t_zel_err rvx_gl_path_doboundcalc(t_rvx_gl_path *x);

}  // extern "C"
