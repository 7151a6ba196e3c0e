// Spline curves: every channel of the points is sampled on its own as a
// uniform B-spline of its degree, or kept constant.
#include <cstring>
#include <vector>

#include "engine/core/gl_symbols.h"
#include "engine/objects/sketch/stroke_internal.h"
#include "zel/linklist.h"

namespace {

// A count below 1 becomes 1, so null means only that the size overflowed or memory ran out, never
// that nothing was asked for. The block is zero-filled, and the clean-up functions rely on that to
// tell which parts were made.
void *newBlock(int64_t count, size_t size) {
  if (count < 1) count = 1;
  size_t bytes = 0;
  if (__builtin_mul_overflow((size_t)count, size, &bytes)) return nullptr;
  return sysmem_newptrclear((t_ptr_size)bytes);
}

void freePoint(t_spline_point *p) {
  if (!p) return;
  if (p->values) sysmem_freeptr(p->values);
  sysmem_freeptr(p);
}

}  // namespace

extern "C" {

// Fewer than 2 channels gives 1, and an order below 1 gives 3 for every channel. A constant
// channel therefore cannot be asked for here: its entry in orders has to be lowered afterwards.
// The zeroed flags make the curve open.
t_spline_curve *spline_curve_new(long channels, long order) {
  auto *c = static_cast<t_spline_curve *>(sysmem_newptrclear(sizeof(t_spline_curve)));
  if (!c) return nullptr;
  c->channels = channels < 2 ? 1 : channels;
  c->orders = static_cast<int64_t *>(newBlock(c->channels, sizeof(int64_t)));
  c->points = static_cast<t_linklist *>(rvx_object_new(vs_rvx_linklist));
  if (!c->orders || !c->points) {
    spline_curve_free(c);
    return nullptr;
  }
  for (int64_t i = 0; i < c->channels; ++i) c->orders[i] = order < 1 ? 3 : order;
  return c;
}

void spline_curve_free(t_spline_curve *c) {
  if (!c) return;
  if (c->points) {
    // Points are plain memory blocks owned by the curve, so each is fetched, unlinked and then
    // freed before the list itself goes. The pointer must be read before its link is removed.
    while (linklist_getsize(c->points) > 0) {
      auto *p = static_cast<t_spline_point *>(rvx_object_method(c->points, vs_getindex, (void *)0));
      rvx_object_method(c->points, vs_chuckindex, (void *)0);
      freePoint(p);
    }
    rvx_object_method(c->points, vs_chuck);
  }
  if (c->orders) sysmem_freeptr(c->orders);
  sysmem_freeptr(c);
}

// Reads exactly c->channels doubles from values, so the caller must supply at least that many. The
// curve owns the new point only once the append succeeds; until then every failure frees it here.
bool spline_curve_add_point(t_spline_curve *c, const double *values) {
  if (!c || !values) return false;
  auto *p = static_cast<t_spline_point *>(sysmem_newptrclear(sizeof(t_spline_point)));
  if (!p) return false;
  p->values = static_cast<double *>(newBlock(c->channels, sizeof(double)));
  if (!p->values) {
    freePoint(p);
    return false;
  }
  p->count = c->channels;
  std::memcpy(p->values, values, (size_t)c->channels * sizeof(double));
  if ((t_ptr_int)rvx_object_method(c->points, vs_append, p) < 0) {
    freePoint(p);
    return false;
  }
  return true;
}

// Run by the list once per point to gather one channel into a flat array. The capacity test stops
// it from writing past the array, and a point without that channel counts as 0.
void *spline_curve_point_iter(t_spline_point *p, t_spline_point_walker *w) {
  if (!w || w->count >= w->capacity) return nullptr;
  w->values[w->count++] = p && p->values && w->channel < p->count ? p->values[w->channel] : 0.0;
  return nullptr;
}

// Needs l + d control values and l + 2d - 1 knots. Each non-empty interval yields q + 1 values,
// both ends included, so the join of two intervals appears twice: 3 intervals with q = 10 give 33
// values.
void bspl_to_points(long d, long l, const double *c, const double *knot, long q, double *out, int64_t *count) {
  *count = 0;
  if (d < 1 || l < 1 || q < 1) return;
  std::vector<double> a((size_t)d + 2);
  for (long i = d - 1; i <= l + d - 2; ++i) {
    // Repeated knots make an empty interval, which is skipped. With knot[i] < knot[i + 1], each
    // divisor below spans at least this interval and cannot be 0.
    if (!(knot[i] < knot[i + 1])) continue;
    const long base = i - d + 1;
    for (long k = 0; k <= q; ++k) {
      const double u = knot[i] + k * (knot[i + 1] - knot[i]) / q;
      for (long m = base; m <= i + 1; ++m) a[(size_t)(m - base)] = c[m];
      // Each round blends neighbours in place. m runs downwards because a[m - 1 - base] must still
      // hold the previous round's value; after d rounds the last slot is the curve's value at u.
      for (long r = 1; r <= d; ++r)
        for (long m = i + 1; m >= i - d + r + 1; --m) {
          const double t = (knot[m + d - r] - u) / (knot[m + d - r] - knot[m - 1]);
          a[(size_t)(m - base)] = t * a[(size_t)(m - 1 - base)] + (1 - t) * a[(size_t)(m - base)];
        }
      out[(*count)++] = a[(size_t)(i + 1 - base)];
    }
  }
}

void spline_samples_free(t_spline_samples *s) {
  if (!s) return;
  if (s->channel) {
    for (int64_t i = 0; i < s->channels; ++i)
      if (s->channel[i].values) sysmem_freeptr(s->channel[i].values);
    sysmem_freeptr(s->channel);
  }
  sysmem_freeptr(s);
}

// An open curve clamps at both ends (the last point repeated, knots 0 ... 0,
// 1, 2, ..., b - 1 ... b - 1). A closed one wraps its first d points after
// the last and takes the uniform knots 0, 1, 2, ...: b intervals that end
// where they start.
void spline_curve_evaluate(t_spline_curve *c, long segments, t_spline_samples **out) {
  // The result is all or nothing: *out stays null until every channel is done, and any failure
  // frees what was built.
  if (!c || !out) return;
  *out = nullptr;
  const long g = segments < 2 ? 1 : segments;
  auto *s = static_cast<t_spline_samples *>(sysmem_newptrclear(sizeof(t_spline_samples)));
  if (!s) return;
  s->channels = c->channels;
  s->channel = static_cast<t_spline_channel *>(newBlock(c->channels, sizeof(t_spline_channel)));
  if (!s->channel) {
    spline_samples_free(s);
    return;
  }
  const bool closed = (c->flags & SPLINE_CLOSED) != 0;
  for (int64_t i = 0; i < c->channels; ++i) {
    t_spline_channel &ch = s->channel[i];
    const int64_t o = c->orders[i];
    if (o < 1) {
      ch.values = static_cast<double *>(newBlock(1, sizeof(double)));
      if (!ch.values) return spline_samples_free(s);
      ch.capacity = ch.count = 1;
      auto *first = static_cast<t_spline_point *>(rvx_object_method(c->points, vs_getindex, (void *)0));
      ch.values[0] = first && first->values && i < first->count ? first->values[i] : 0.0;
      continue;
    }
    const int64_t b = (int64_t)(t_ptr_int)rvx_object_method(c->points, vs_getsize);
    if (b < 1) return spline_samples_free(s);
    int64_t ncontrol = 0, nknots = 0, capacity = 0, span = 0, steps = 0;
    // Intervals: b - 1 open, b closed.
    const int64_t l = closed ? b : b - 1;
    // The capacity is generous: 4 open points of degree 3 with g = 10 reserve 12 * 11 = 132
    // values, and 33 are written.
    if (__builtin_add_overflow(l, o, &ncontrol) || __builtin_add_overflow(l, 2 * o - 1, &nknots) ||
        __builtin_add_overflow(b, 2 * o + 2, &span) || __builtin_add_overflow((int64_t)g, (int64_t)1, &steps) ||
        __builtin_mul_overflow(span, steps, &capacity))
      return spline_samples_free(s);
    auto *control = static_cast<double *>(newBlock(ncontrol, sizeof(double)));
    auto *knots = static_cast<double *>(newBlock(nknots, sizeof(double)));
    ch.values = static_cast<double *>(newBlock(capacity, sizeof(double)));
    if (!control || !knots || !ch.values) {
      // The two work arrays belong to this pass and are freed by hand; ch.values already hangs on
      // s and goes with it.
      if (control) sysmem_freeptr(control);
      if (knots) sysmem_freeptr(knots);
      return spline_samples_free(s);
    }
    ch.capacity = capacity;
    t_spline_point_walker w{i, b, 0, control};
    rvx_object_method(c->points, vs_funall, vek::glMethod(spline_curve_point_iter), &w);
    // The modulo lets a closed curve have fewer points than its degree: 2 points at degree 3 give
    // P0, P1, P0, P1, P0.
    for (int64_t k = b; k < ncontrol; ++k) control[k] = closed ? control[(k - b) % b] : control[b - 1];
    for (int64_t j = 0; j < nknots; ++j) {
      // For 4 open points of degree 3 the knots are 0, 0, 0, 1, 2, 3, 3, 3.
      const int64_t v = j - o + 1;
      knots[j] = closed ? (double)j : (double)(v < 0 ? 0 : v > b - 1 ? b - 1 : v);
    }
    // A single open point has no interval, so its channel keeps a count of 0.
    if (l >= 1) bspl_to_points((long)o, (long)l, control, knots, g, ch.values, &ch.count);
    sysmem_freeptr(control);
    sysmem_freeptr(knots);
  }
  *out = s;
}

}  // extern "C"
