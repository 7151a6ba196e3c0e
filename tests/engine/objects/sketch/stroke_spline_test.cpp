// Spline curves: the samples of open and closed curves against a plain
// recursive de Boor reference, constant channels, and the curves that give
// nothing.
#include <climits>
#include <random>

#include "engine/objects/sketch/stroke_internal.h"
#include "tests/engine/objects/sketch/sketch_testing.h"

namespace {

// Evaluates spline curves and compares the samples with closed formulas, with bounds, or with a
// slow recursive reference. Most tests build a curve with curveOf, run spline_curve_evaluate and
// copy a channel out before freeing samples and curve separately. One test calls bspl_to_points
// directly with its own coefficients and knots, laid out as reference() expects them. Sample
// counts follow one rule throughout: a span cut into q segments gives q + 1 samples, so inner
// knots appear twice.
class SplineCurves : public sketchtest::Frame {};

using Points = std::vector<std::vector<double>>;

// A curve of the given points (one row per point) at one order.
t_spline_curve *curveOf(const Points &points, long channels, long order) {
  // The caller frees the curve. Rows are passed as bare pointers without a length, so a row needs
  // at least as many values as there are channels.
  t_spline_curve *c = spline_curve_new(channels, order);
  for (const auto &p : points) spline_curve_add_point(c, p.data());
  return c;
}

// Copies the values, so the result stays usable after spline_samples_free.
std::vector<double> channel(const t_spline_samples *s, int c) {
  return std::vector<double>(s->channel[c].values, s->channel[c].values + s->channel[c].count);
}

// The basis function N(j, d) on the full knot vector at u, with the degree-0
// functions taken from the span index rather than from u, so that both ends
// of a span evaluate inside it.
double basis(const std::vector<double> &K, long j, long d, long span, double u) {
  if (d == 0) return j == span ? 1.0 : 0.0;
  double v = 0;
  // Repeated knots at the clamped ends make a or b zero. The term then counts as 0; dividing
  // anyway would give NaN and spoil the whole sum.
  const double a = K[(size_t)(j + d)] - K[(size_t)j], b = K[(size_t)(j + d + 1)] - K[(size_t)(j + 1)];
  if (a != 0) v += (u - K[(size_t)j]) / a * basis(K, j, d - 1, span, u);
  if (b != 0) v += (K[(size_t)(j + d + 1)] - u) / b * basis(K, j + 1, d - 1, span, u);
  return v;
}

// The reference samples of bspl_to_points' arguments.
std::vector<double> reference(long d, long l, const std::vector<double> &c, const std::vector<double> &knot, long q) {
  // Repeating the first and last knot turns the l + 2d - 1 given knots into the l + 2d + 1 that l
  // + d basis functions of degree d need. It also shifts indices by one: knot[i] is K[i + 1],
  // which is why basis gets span i + 1 below.
  std::vector<double> K = {knot.front()};
  K.insert(K.end(), knot.begin(), knot.end());
  K.push_back(knot.back());
  std::vector<double> out;
  // Visits the l spans between the clamped ends. With d = 3, l = 3 and knots 0 0 0 1 2 3 3 3, i
  // runs from 2 to 4, covering 0-1, 1-2 and 2-3.
  for (long i = d - 1; i <= l + d - 2; ++i) {
    // A span of zero length gives no samples.
    if (!(knot[(size_t)i] < knot[(size_t)i + 1])) continue;
    for (long k = 0; k <= q; ++k) {
      const double u = knot[(size_t)i] + k * (knot[(size_t)i + 1] - knot[(size_t)i]) / q;
      double v = 0;
      for (long j = 0; j < l + d; ++j) v += c[(size_t)j] * basis(K, j, d, i + 1, u);
      out.push_back(v);
    }
  }
  return out;
}

TEST_F(SplineCurves, OpenCurvesSampleAsClampedBSplines) {
  struct Case {
    const char *what;
    Points points;
    long order;
    std::function<void(const std::vector<double> &)> check;
  };
  // The number of spans is one less than the number of points, so at 20 segments two, three and
  // four points give 21, 42 and 63 samples. In the polyline, samples 20 and 21 are both the middle
  // point: the end of one span and the start of the next.
  const Case cases[] = {
      {"two points, degree 3", {{0}, {1}}, 3,
       [](const std::vector<double> &x) {
         ASSERT_EQ(x.size(), 21u);
         EXPECT_DOUBLE_EQ(x.front(), 0);
         EXPECT_DOUBLE_EQ(x.back(), 1);
         // Control points 0 1 1 1: 1 - (1 - t)^3 at t = k / 20.
         for (size_t k = 0; k < 21; ++k) EXPECT_NEAR(x[k], 1 - std::pow(1 - k / 20.0, 3), 1e-12) << k;
       }},
      {"three points, degree 1: the polyline", {{0}, {2}, {1}}, 1,
       [](const std::vector<double> &x) {
         ASSERT_EQ(x.size(), 42u);
         EXPECT_DOUBLE_EQ(x[20], 2);
         EXPECT_DOUBLE_EQ(x[21], 2);
         for (size_t k = 0; k < 21; ++k) EXPECT_NEAR(x[k], 2 * k / 20.0, 1e-12);
         for (size_t k = 0; k < 21; ++k) EXPECT_NEAR(x[21 + k], 2 - k / 20.0, 1e-12);
       }},
      {"four points, degree 3: from P0 to P3 near P1 and P2", {{0}, {3}, {-1}, {2}}, 3,
       [](const std::vector<double> &x) {
         ASSERT_EQ(x.size(), 63u);
         EXPECT_DOUBLE_EQ(x.front(), 0);
         EXPECT_DOUBLE_EQ(x.back(), 2);
         const double high = *std::max_element(x.begin(), x.end()), low = *std::min_element(x.begin(), x.end());
         EXPECT_LT(high, 3 - 0.1);
         EXPECT_GT(low, -1 + 0.1);
       }},
      {"one point gives no samples", {{5}}, 3, [](const std::vector<double> &x) { EXPECT_TRUE(x.empty()); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_spline_curve *curve = curveOf(c.points, 1, c.order);
    t_spline_samples *s = nullptr;
    spline_curve_evaluate(curve, 20, &s);
    ASSERT_NE(s, nullptr);
    // A failed ASSERT in the check returns from the lambda alone, so the samples and the curve are
    // still freed. A single point reaches this with a result that is not null but has an empty
    // channel.
    c.check(channel(s, 0));
    spline_samples_free(s);
    spline_curve_free(curve);
  }
}

TEST_F(SplineCurves, FourPointsAtDegreeThreeUseTheClampedKnots) {
  // The last point is repeated until there are l + d = 6 coefficients, which makes the curve end
  // on it.
  const std::vector<double> control = {0, 3, -1, 2, 2, 2};
  const std::vector<double> knots = {0, 0, 0, 1, 2, 3, 3, 3};
  t_spline_curve *curve = curveOf({{0}, {3}, {-1}, {2}}, 1, 3);
  t_spline_samples *s = nullptr;
  spline_curve_evaluate(curve, 20, &s);
  ASSERT_NE(s, nullptr);
  const std::vector<double> got = channel(s, 0), expected = reference(3, 3, control, knots, 20);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-12) << k;
  spline_samples_free(s);
  spline_curve_free(curve);
}

TEST_F(SplineCurves, TheSamplerMatchesTheReferenceForDegreesOneToEight) {
  // The fixed seed repeats the same control values on each run, so a failure can be reproduced.
  std::mt19937 random(224);
  std::uniform_real_distribution<double> value(-10, 10);
  for (long d = 1; d <= 8; ++d)
    for (long b : {2L, 5L, 9L}) {
      SCOPED_TRACE("degree " + std::to_string(d) + ", " + std::to_string(b) + " points");
      const long l = b - 1;
      std::vector<double> c((size_t)(l + d));
      for (long j = 0; j < b; ++j) c[(size_t)j] = value(random);
      for (long j = b; j < l + d; ++j) c[(size_t)j] = c[(size_t)b - 1];
      std::vector<double> knots((size_t)(l + 2 * d - 1));
      // Clamps j - d + 1 to the range 0 to b - 1. For d = 2 and b = 5 this gives 0 0 1 2 3 4 4.
      for (long j = 0; j < (long)knots.size(); ++j) knots[(size_t)j] = (double)std::min(b - 1, std::max(0L, j - d + 1));
      // The sampler is given no buffer size, so the room must be enough beforehand. It writes (b -
      // 1) * 8 values here, 8 being the 7 segments plus one.
      std::vector<double> out((size_t)((b + 2 * d + 2) * 8));
      int64_t count = 0;
      bspl_to_points(d, l, c.data(), knots.data(), 7, out.data(), &count);
      const std::vector<double> expected = reference(d, l, c, knots, 7);
      ASSERT_EQ((size_t)count, expected.size());
      for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(out[k], expected[k], 1e-12) << k;
    }
}

TEST_F(SplineCurves, ConstantChannelsEmptyCurvesAndDefaults) {
  t_spline_curve *curve = curveOf({{1, 7}, {2, 8}, {3, 9}}, 2, 3);
  // An order of -1 makes the channel constant: it yields just its first value, 7, while channel 0
  // keeps its 2 * 21 samples. Channels of one result can therefore differ in length.
  curve->orders[1] = -1;
  t_spline_samples *s = nullptr;
  spline_curve_evaluate(curve, 20, &s);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(channel(s, 1), (std::vector<double>{7}));
  EXPECT_EQ(channel(s, 0).size(), 42u);
  spline_samples_free(s);
  spline_curve_free(curve);

  t_spline_curve *empty = spline_curve_new(3, 2);
  // Cleared because s still holds the freed pointer, which would fail the null check if the call
  // left s untouched.
  s = nullptr;
  spline_curve_evaluate(empty, 20, &s);
  EXPECT_EQ(s, nullptr);
  spline_curve_free(empty);

  // Zero channels and order zero are replaced by defaults, one channel of order 3.
  t_spline_curve *one = spline_curve_new(0, 0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->channels, 1);
  EXPECT_EQ(one->orders[0], 3);
  spline_curve_free(one);
  spline_curve_free(nullptr);
}

TEST_F(SplineCurves, AClosedCurveEndsWhereItStartsInsideItsPoints) {
  for (long order : {1L, 2L, 3L, 5L}) {
    SCOPED_TRACE(order);
    t_spline_curve *curve = curveOf({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 2, order);
    curve->flags |= SPLINE_CLOSED;
    t_spline_samples *s = nullptr;
    spline_curve_evaluate(curve, 10, &s);
    ASSERT_NE(s, nullptr);
    const std::vector<double> x = channel(s, 0), y = channel(s, 1);
    // Closing adds a span from the last point back to the first, so four points give 4 * 11
    // samples instead of 3 * 11. The first point is not repeated in the input.
    ASSERT_EQ(x.size(), 44u);
    EXPECT_NEAR(x.front(), x.back(), 1e-12);
    EXPECT_NEAR(y.front(), y.back(), 1e-12);
    // A B-spline stays within the convex hull of its control points, here the 4 x 3 rectangle; the
    // small margin allows for rounding.
    for (size_t k = 0; k < x.size(); ++k) {
      EXPECT_GE(x[k], -1e-12);
      EXPECT_LE(x[k], 4 + 1e-12);
      EXPECT_GE(y[k], -1e-12);
      EXPECT_LE(y[k], 3 + 1e-12);
    }
    spline_samples_free(s);
    spline_curve_free(curve);
  }
}

TEST_F(SplineCurves, SegmentsPastTheSizeRangeGiveNoResult) {
  t_spline_curve *curve = curveOf({{0}, {1}, {2}}, 1, 3);
  t_spline_samples *s = nullptr;
  // A span needs one sample more than its segments, and LONG_MAX + 1 does not fit a long. The
  // result stays null, so only the curve has to be freed.
  spline_curve_evaluate(curve, LONG_MAX, &s);
  EXPECT_EQ(s, nullptr);
  spline_curve_free(curve);
}

}  // namespace
