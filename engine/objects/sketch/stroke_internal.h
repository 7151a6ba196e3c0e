// Spline curves (points of several channels, each sampled as a uniform
// B-spline by de Boor's algorithm) and the sketch's stroke objects, which
// sample their points at "endstroke" and emit lines and ribbons.
#pragma once

#include <cstdint>

#include "engine/objects/sketch/sketch_internal.h"

struct t_spline_point {
  int64_t count;
  double *values;
};

enum : int64_t { SPLINE_CLOSED = 1 };

struct t_spline_curve {
  int64_t flags;
  int64_t channels;
  int64_t *orders;  // a degree of 1 or more, or below 1 for a constant channel
  t_linklist *points;
};

struct t_spline_channel {
  int64_t capacity;
  int64_t count;
  double *values;
};

struct t_spline_samples {
  int64_t channels;
  t_spline_channel *channel;
};

struct t_spline_point_walker {
  int64_t channel;
  int64_t capacity;
  int64_t count;
  double *values;
};

enum : int64_t { STROKE_CLOSED = 1, STROKE_OUTLINE = 2, STROKE_OUTCOLOR = 4 };

struct t_rvx_gl_stroke {
  t_object ob;
  int64_t flags;
  int64_t count;
  int64_t segments;
  t_spline_curve *curve;
  int64_t channels;
  double *current;
  t_rvx_gl_cmd_state *owner;
  int style;  // 0 line, 1 basic2d, 2 basic3d
};

constexpr int64_t kStrokeMaxOrder = 64;

extern "C" {

t_spline_curve *spline_curve_new(long channels, long order);
void spline_curve_free(t_spline_curve *curve);
// Appends a copy of the values (channels of them); false without memory.
bool spline_curve_add_point(t_spline_curve *curve, const double *values);
void spline_curve_evaluate(t_spline_curve *curve, long segments, t_spline_samples **out);
void spline_samples_free(t_spline_samples *samples);
void bspl_to_points(long degree, long intervals, const double *control, const double *knots, long dense,
                    double *values, int64_t *count);
void *spline_curve_point_iter(t_spline_point *point, t_spline_point_walker *walker);

t_zel_err rvx_gl_stroke_init(void);

}  // extern "C"
