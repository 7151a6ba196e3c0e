// The extrusion engine's context and the geometry its join drivers share:
// coincident points, the up vector carried along the polyline, bisecting
// and cutting planes at the joins, contour transforms and segment frames.
#pragma once

#include <cstdint>

// Join-style flags.
enum : int32_t {
  TUBE_JN_RAW = 0x1,
  TUBE_JN_ANGLE = 0x2,
  TUBE_JN_CUT = 0x3,
  TUBE_JN_ROUND = 0x4,
  TUBE_JN_MASK = 0xf,
  TUBE_JN_CAP = 0x10,
  TUBE_NORM_FACET = 0x100,
  TUBE_NORM_EDGE = 0x200,
  TUBE_NORM_PATH_EDGE = 0x400,
  TUBE_CONTOUR_CLOSED = 0x1000
};

// Degenerate lengths and collinear directions.
constexpr double kGleEpsilon = 2e-6;

using t_gle_begin_callback = void (*)(int32_t segment, double length);
using t_gle_normal_callback = void (*)(double *normal);
using t_gle_vertex_callback = void (*)(double *point, int32_t contourIndex, int32_t end);

struct t_gle_context {
  t_gle_begin_callback begin;
  t_gle_normal_callback normal;
  t_gle_vertex_callback vertex;
  int32_t join_style;
  // The arguments of the current extrusion, owned by its caller.
  int ncp;
  const double (*contour)[2];
  const double (*cont_normal)[2];
  const double *up;
  int npoints;
  const double (*point_array)[3];
  const float (*color_array)[4];
  const double (*xform_array)[2][3];
  // Texture state.
  int32_t first_vertex;
  int32_t segment_number;
  double segment_length;
  double accum_seg_len;
  double prev_u;
  double prev_v;
  t_gle_begin_callback saved_begin;
  t_gle_normal_callback saved_normal;
  t_gle_vertex_callback saved_vertex;
};

extern "C" {

extern t_gle_context *_gle_gc;

t_gle_context *gleCreateGC(void);
void gleDestroyGC(void);
// The context in _gle_gc, made when missing (null when it cannot be made).
t_gle_context *gleContext(void);
void gleSetJoinStyle(int32_t style);
int32_t gleGetJoinStyle(void);

// Whether b is coincident with a: |b - a| <= eps |a + b|.
bool gle_coincident(const double a[3], const double b[3]);
// The walk's next segment end from start on: the first i >= start whose
// point is not coincident with the one before, npoints - 1 at the latest.
int gle_segment_end(int npoints, const double (*points)[3], int start);
// Makes up perpendicular to the polyline's first direction (that direction
// when up is parallel to it).
void up_sanity_check(double up[3], int npoints, const double (*points)[3]);
// The join plane at p2 between p1 -> p2 and p2 -> p3; 0 when it has none.
int bisecting_plane(double n[3], const double p1[3], const double p2[3], const double p3[3]);
// The plane that cuts a bend at p2 (cut and round joins); 0 when there is
// no bend to cut.
int cutting_plane(double c[3], const double p1[3], const double p2[3], const double p3[3]);
// m (OpenGL element order) holds the frame looking along v with up:
// elements 0-2 x, 4-6 y, 8-10 z = -v / |v|.
void uview_direction_d(double m[16], const double v[3], const double up[3]);
// The frame of uview_direction_d for p2 - p1, translated to p1.
void uviewpoint_d(double m[16], const double p1[3], const double p2[3], const double up[3]);
// A contour point and normal under the affine transform m.
void gle_xform_point(double out[2], const double m[2][3], const double p[2]);
void gle_xform_normal(double out[3], const double m[2][3], const double n[2]);

// ---- entry points

// Sweeps the contour (ncp points, optional normals) along points (at least
// 3; the first and last give only directions) into the current GL state's
// indexed strip, with the join of the context's flags. Colours (four floats
// a point), transforms (one 2 x 3 matrix a point) and up may be null. The
// arguments stay the caller's; the context keeps pointers to them. Runs on
// the drawing thread only: a call while another thread extrudes draws
// nothing (and asserts in debug builds).
void gleSuperExtrusion(int ncp, const double (*contour)[2], const double (*cont_normal)[2], const double *up,
                       int npoints, const double (*point_array)[3], const float (*color_array)[4],
                       const double (*xform_array)[2][3]);
// A tube of 20 sides along the points: the circle has the radius, or 1 when
// transforms scale it.
void gen_polycone(int npoints, const double (*point_array)[3], const float (*color_array)[4],
                  const double (*xform_array)[2][3], double radius);
// Chooses the texture coordinates' mode (low byte 1 to 12); without bit
// 0x10000 the mode's callbacks are put aside until a call with the bit.
void gleTextureMode(long mode);
// 1 unless another thread is inside an extrusion now.
int gle_on_drawing_thread(void);

// The join drivers gleSuperExtrusion runs.
void extrusion_raw_join(int ncp, const double (*contour)[2], const double (*cont_normal)[2], const double *up,
                        int npoints, const double (*points)[3], const float (*colors)[4],
                        const double (*xform)[2][3]);
void extrusion_angle_join(int ncp, const double (*contour)[2], const double (*cont_normal)[2], const double *up,
                          int npoints, const double (*points)[3], const float (*colors)[4],
                          const double (*xform)[2][3]);
// Cut when the join value has a bit of 0x3, else round.
void extrusion_round_or_cut_join(int ncp, const double (*contour)[2], const double (*cont_normal)[2],
                                 const double *up, int npoints, const double (*points)[3], const float (*colors)[4],
                                 const double (*xform)[2][3]);

}  // extern "C"
