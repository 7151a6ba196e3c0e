// The path evaluator "rvx_path" at its messages: points and handles,
// editing, the curve it evaluates into samples of ten doubles, closing, and
// the sample buffer it must never write past.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/frameworks/RuvexAPI/rvx_testing.h"
#include "zel/host/method.h"

namespace rvxpathtest {

using Sample = std::array<double, 10>;

// Owns one rvx_path object for the length of a test and frees it at scope end. The tests speak to
// the object through messages and attributes, so they see what a patcher sees.
struct Evaluator {
  t_object *x = static_cast<t_object *>(rvx_object_new(gensym("rvx_path")));
  ~Evaluator() {
    if (x) object_free(x);
  }
  t_zel_err send(const char *selector, const std::vector<double> &values = {}) {
    std::vector<t_atom> a(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      // Just the first value can become a long atom, and then only when it is whole, because that
      // is where indexed messages carry their index: {-4, 5} is sent as the long -4 and the float
      // 5. Coordinates that follow go out as floats even when whole.
      if (values[i] == std::floor(values[i]) && i == 0)
        atom_setlong(&a[i], (t_atom_long)values[i]);
      else
        atom_setfloat(&a[i], values[i]);
    }
    t_atom rv;
    return object_method_typed(x, gensym(selector), (long)a.size(), a.empty() ? nullptr : a.data(), &rv);
  }
  // Fills the seven values after the position with 1, 1, 1, 1, 1, 1, 0, so a test that cares about
  // position alone need not spell them out.
  t_zel_err point(double px, double py, double pz) { return send("append", {px, py, pz, 1, 1, 1, 1, 1, 1, 0}); }
  long count() { return (long)object_attr_getlong(x, gensym("pointcount")); }
  // Asks for one point or handle by index and gives the numbers held by the object that comes
  // back. A refusal, or an answer that isn't an object, gives an empty vector, which is how the
  // tests recognise an index outside the list.
  std::vector<double> answer(const char *selector, long index) {
    t_atom in, rv;
    atom_setlong(&in, index);
    std::vector<double> out;
    if (object_method_typed(x, gensym(selector), 1, &in, &rv) != KERR_NONE || atom_gettype(&rv) != atomtype_obj)
      return out;
    auto *o = static_cast<t_object *>(atom_getobj(&rv));
    long n = 0;
    // Starts null, so a non-null pointer after the call means there is an array to release. Both
    // the array and the answered object belong to the caller and are freed here once the numbers
    // are copied out.
    t_atom *a = nullptr;
    object_getvalueof(o, &n, &a);
    for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(a + i));
    if (a) sysmem_freeptr(a);
    object_free(o);
    return out;
  }
  // The samples written into a buffer of room samples; count in doubles.
  std::vector<Sample> eval(long segments, double in, double out, long room, long *count = nullptr) {
    // The message takes raw C arguments (a double buffer and a count pointer) instead of atoms, so
    // the function and its target are looked up and called directly.
    method fn = object_method_direct_getmethod(x, gensym("evaltoarray"));
    auto *target = static_cast<t_object *>(object_method_direct_getobject(x, gensym("evaltoarray")));
    std::vector<double> buffer((size_t)room * 10, 0.0);
    // Starts at -1 so that a count the evaluator didn't write can be told from a real zero.
    long n = -1;
    EXPECT_EQ(zel::invoke<t_zel_err>(fn, target, segments, buffer.data(), &n, in, out), KERR_NONE);
    if (count) *count = n;
    std::vector<Sample> samples;
    // Tests the buffer's size as well as the reported count, so a count larger than the room can't
    // make the copy read past the buffer. A trailing group of fewer than ten doubles is dropped.
    for (long k = 0; k + 10 <= n && k + 10 <= (long)buffer.size(); k += 10) {
      Sample s;
      std::copy(buffer.begin() + k, buffer.begin() + k + 10, s.begin());
      samples.push_back(s);
    }
    return samples;
  }
};

// The greatest number of samples a path of n points may produce: the points themselves plus
// segments - 1 samples inside each of the n - 1 gaps. For 5 points and 8 segments that is 4 * 7 +
// 5 = 33, the same as 4 * 8 + 1.
long bound(long n, long segments) { return (n - 1) * (segments - 1) + n; }

// Compares the position alone, which is the first three of the ten doubles.
double distance(const Sample &s, const std::array<double, 3> &p) {
  return std::sqrt(std::pow(s[0] - p[0], 2) + std::pow(s[1] - p[1], 2) + std::pow(s[2] - p[2], 2));
}

const std::vector<std::array<double, 3>> kPoints = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, -1, 2}, {2, -3, 0}};

}  // namespace rvxpathtest

using namespace rvxpathtest;

TEST(RvxPath, LinearPassesThroughEveryPointAndRunsStraight) {
  Evaluator e;
  for (const auto &p : kPoints) ASSERT_EQ(e.point(p[0], p[1], p[2]), KERR_NONE);
  // With s steps per segment, sample i * s falls on point i, and an even s puts sample s / 2
  // exactly half way along the first segment.
  const long s = 8;
  const std::vector<Sample> samples = e.eval(s, 0, 1, bound(5, s));
  ASSERT_EQ((long)samples.size(), 4 * s + 1);
  for (size_t i = 0; i < kPoints.size(); ++i) EXPECT_LT(distance(samples[i * s], kPoints[i]), 1e-9) << i;
  // Half way along the first segment.
  EXPECT_NEAR(samples[s / 2][0], 0.5, 1e-9);
  // Sample 4 lies midway between (0, 0, 0) and (1, 2, 0), which is (0.5, 1, 0).
  EXPECT_NEAR(samples[s / 2][1], 1.0, 1e-9);
}

TEST(RvxPath, SplineWithAutohandlesPassesThroughEveryPointWithAContinuousTangent) {
  Evaluator e;
  ASSERT_EQ(object_attr_setsym(e.x, gensym("interpmode"), gensym("spline")), KERR_NONE);
  for (const auto &p : kPoints) ASSERT_EQ(e.point(p[0], p[1], p[2]), KERR_NONE);
  // The steps are this fine because the tangents below are estimated from neighbouring samples.
  // The gap between the two one-sided estimates shrinks as s grows, and with few steps it could
  // exceed the 0.05 tolerance on a smooth curve.
  const long s = 2000;
  const std::vector<Sample> samples = e.eval(s, 0, 1, bound(5, s));
  ASSERT_EQ((long)samples.size(), 4 * s + 1);
  for (size_t i = 0; i < kPoints.size(); ++i) EXPECT_LT(distance(samples[i * s], kPoints[i]), 1e-9) << i;
  // Not a straight line: the middle of a segment leaves the chord.
  const Sample &mid = samples[s + s / 2];
  // The chord from point 1 (1, 2, 0) to point 2 (3, 1, 1) has its middle at (2, 1.5, 0.5), and
  // sample 3000 is the curve's own middle there.
  EXPECT_GT(std::fabs(mid[0] - 2.0) + std::fabs(mid[1] - 1.5) + std::fabs(mid[2] - 0.5), 1e-3);
  // The first and last points are left out, as an open path has samples on one side of them only.
  for (size_t i = 1; i + 1 < kPoints.size(); ++i) {
    const Sample &a = samples[i * s - 1], &p = samples[i * s], &b = samples[i * s + 1];
    for (int c = 0; c < 3; ++c) {
      // Multiplying by s turns the step between two samples into a slope per unit of the segment's
      // parameter, so the slopes on either side of a point can be compared.
      const double left = (p[c] - a[c]) * s, right = (b[c] - p[c]) * s;
      EXPECT_NEAR(left, right, 0.05) << "point " << i << " axis " << c;
    }
  }
}

TEST(RvxPath, SplineUsesTheEditedHandle) {
  Evaluator e;
  object_attr_setsym(e.x, gensym("interpmode"), gensym("spline"));
  ASSERT_EQ(e.point(0, 0, 0), KERR_NONE);
  ASSERT_EQ(e.point(3, 0, 0), KERR_NONE);
  // The first value is the point's index and the other three are its handle, given as an offset
  // from the point and not as a position.
  ASSERT_EQ(e.send("edithandle", {0, 0, 3, 0}), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(e.x, gensym("autohandles")), 0);
  // The handle is added on the way out of a point and subtracted on the way in, so (0, -3, 0) at
  // (3, 0, 0) puts the incoming control at (3, 3, 0).
  ASSERT_EQ(e.send("edithandle", {1, 0, -3, 0}), KERR_NONE);
  // Controls (0,0) (0,3) (3,3) (3,0): at the middle (1.5, 2.25).
  const std::vector<Sample> samples = e.eval(2, 0, 1, bound(2, 2));
  ASSERT_EQ(samples.size(), 3u);
  // At parameter 0.5 the controls weigh 1, 3, 3, 1 eighths: x = (0 + 0 + 9 + 3) / 8 = 1.5 and y =
  // (0 + 9 + 9 + 0) / 8 = 2.25.
  EXPECT_NEAR(samples[1][0], 1.5, 1e-9);
  EXPECT_NEAR(samples[1][1], 2.25, 1e-9);
  // The handles stay until "calchandles" sets them from the neighbours.
  ASSERT_EQ(e.send("calchandles"), KERR_NONE);
  // The answer opens with the index, then the handle. Point 0 has no point before it and stands in
  // for that neighbour itself, giving (3 - 0) / 6 = 0.5 on x.
  EXPECT_EQ(e.answer("gethandle", 0), (std::vector<double>{0, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RvxPath, TheOtherValuesFollowTheCurveParameter) {
  Evaluator e;
  ASSERT_EQ(e.send("append", {0, 0, 0, 1, 0, 0, 1, 1, 2, 0}), KERR_NONE);
  ASSERT_EQ(e.send("append", {1, 0, 0, 0, 0, 1, 0, 3, 4, 90}), KERR_NONE);
  const std::vector<Sample> samples = e.eval(4, 0, 1, bound(2, 4));
  ASSERT_EQ(samples.size(), 5u);
  // Sample 1 of 4 steps is at parameter 0.25, and each value is a quarter of the way from the
  // first point to the second: 1 to 3 gives 1.5, 2 to 4 gives 2.5 and 0 to 90 gives 22.5.
  const Sample want = {0.25, 0, 0, 0.75, 0, 0.25, 0.75, 1.5, 2.5, 22.5};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(samples[1][k], want[k], 1e-9) << k;
}

TEST(RvxPath, ClosepathMakesTheSamplesReturnToTheFirstPoint) {
  for (const char *mode : {"linear", "spline"}) {
    SCOPED_TRACE(mode);
    Evaluator e;
    object_attr_setsym(e.x, gensym("interpmode"), gensym(mode));
    for (const auto &p : kPoints) ASSERT_EQ(e.point(p[0], p[1], p[2]), KERR_NONE);
    ASSERT_EQ(e.send("closepath"), KERR_NONE);
    EXPECT_EQ(object_attr_getlong(e.x, gensym("closed")), 1);
    // The room is that of the open path, 4 * 9 + 5 = 41 samples, although five closed segments of
    // ten steps would want 51. The test therefore checks where the samples begin and end, not how
    // many there are.
    const std::vector<Sample> samples = e.eval(10, 0, 1, bound(5, 10));
    ASSERT_GE(samples.size(), 2u);
    EXPECT_LT(distance(samples.front(), kPoints[0]), 1e-9);
    EXPECT_LT(distance(samples.back(), kPoints[0]), 1e-9);
  }
}

TEST(RvxPath, EvaltoarrayNeverWritesPastTheBound) {
  struct Case {
    long points, segments;
    double in, out;
    bool closed;
  };
  // Covers a single point, zero segments, closed paths, an empty range, a reversed range and a
  // range reaching outside 0 to 1.
  const Case cases[] = {{1, 20, 0, 1, false},  {2, 20, 0, 1, false},   {2, 20, 0.25, 0.75, false},
                        {2, 1, 0, 1, false},   {2, 0, 0, 1, false},    {3, 5, 0, 1, true},
                        {2, 20, 0, 1, true},   {7, 3, 0.1, 0.9, true}, {4, 1, 0, 1, true},
                        {5, 13, 0.5, 0.5, false}, {5, 13, 0.9, 0.1, false}, {5, 13, -3, 4, true},
                        {60, 50, 0, 1, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.segments) + " segments, " +
                 std::to_string(c.in) + ".." + std::to_string(c.out) + (c.closed ? " closed" : ""));
    Evaluator e;
    for (long i = 0; i < c.points; ++i) ASSERT_EQ(e.point((double)i, (double)(i * i), 0), KERR_NONE);
    if (c.closed) {
      ASSERT_EQ(e.send("closepath"), KERR_NONE);
    }
    // Fewer than one segment counts as one. Without this, two points and zero segments would give
    // a bound of 1 * -1 + 2 = 1 instead of 2.
    const long b = bound(c.points, c.segments < 1 ? 1 : c.segments);
    // Room for the bound and a guard band after it, marked.
    method fn = object_method_direct_getmethod(e.x, gensym("evaltoarray"));
    // The guard band is four samples, or 40 doubles, and the whole buffer holds the marker, so a
    // write past the bound shows as a changed value.
    std::vector<double> buffer((size_t)(b + 4) * 10, -12345.0);
    long count = -1;
    ASSERT_EQ(zel::invoke<t_zel_err>(fn, e.x, c.segments, buffer.data(), &count, c.in, c.out), KERR_NONE);
    // At least one whole sample is expected in each case, including the single point and the range
    // whose ends are equal.
    EXPECT_GE(count, 10);
    EXPECT_LE(count, b * 10);
    EXPECT_EQ(count % 10, 0);
    for (size_t k = (size_t)b * 10; k < buffer.size(); ++k) ASSERT_EQ(buffer[k], -12345.0) << "written at " << k;
  }
}

TEST(RvxPath, AnEmptyPathWritesNothing) {
  Evaluator e;
  long count = -1;
  EXPECT_TRUE(e.eval(20, 0, 1, 1, &count).empty());
  EXPECT_EQ(count, 0);
}

TEST(RvxPath, PointsAreInsertedDeletedAndRefusedOutsideTheList) {
  Evaluator e;
  ASSERT_EQ(e.point(1, 0, 0), KERR_NONE);
  ASSERT_EQ(e.point(2, 0, 0), KERR_NONE);
  // The list goes from 1, 2 to 5, 1, 2 here. Index 3 then equals the count and appends 6, while 9
  // lies beyond the end and is refused.
  EXPECT_EQ(e.send("insert", {-4, 5}), KERR_NONE) << "a negative index is the front";
  EXPECT_EQ(e.send("insert", {3, 6}), KERR_NONE) << "the end";
  EXPECT_NE(e.send("insert", {9, 7}), KERR_NONE);
  std::vector<double> xs;
  // Element 0 of the answer is the index, so x is element 1. Using at() makes an empty answer
  // throw instead of reading outside the vector.
  for (long i = 0; i < e.count(); ++i) xs.push_back(e.answer("getpoint", i).at(1));
  EXPECT_EQ(xs, (std::vector<double>{5, 1, 2, 6}));
  EXPECT_EQ(e.send("delete", {1}), KERR_NONE);
  // Three points are left, so 4 is out of range. Unlike "insert", "delete" doesn't take a negative
  // index as the front.
  EXPECT_NE(e.send("delete", {4}), KERR_NONE);
  EXPECT_NE(e.send("delete", {-1}), KERR_NONE);
  EXPECT_EQ(e.count(), 3);
  EXPECT_TRUE(e.answer("getpoint", 3).empty());
  EXPECT_TRUE(e.answer("gethandle", -1).empty());
  EXPECT_EQ(e.send("clear"), KERR_NONE);
  EXPECT_EQ(e.count(), 0);
}

TEST(RvxPath, AutomaticHandlesComeFromTheNeighbours) {
  Evaluator e;
  ASSERT_EQ(e.point(0, 0, 0), KERR_NONE);
  ASSERT_EQ(e.point(6, 0, 0), KERR_NONE);
  ASSERT_EQ(e.point(6, 12, 0), KERR_NONE);
  // A handle is a sixth of the way from the previous point to the next: from (0, 0) to (6, 12)
  // that is (1, 2). The end points below use their own position for the neighbour they lack.
  EXPECT_EQ(e.answer("gethandle", 1), (std::vector<double>{1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(e.answer("gethandle", 0), (std::vector<double>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(e.answer("gethandle", 2), (std::vector<double>{2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Closed, the ends see each other.
  ASSERT_EQ(e.send("closepath"), KERR_NONE);
  // The neighbours of point 0 are now (6, 12) before it and (6, 0) after it, and (0, -12) / 6
  // gives (0, -2).
  EXPECT_EQ(e.answer("gethandle", 0), (std::vector<double>{0, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RvxPath, BoundsCoverTheEvaluatedCurve) {
  Evaluator e;
  ASSERT_EQ(e.point(-1, 0, 0), KERR_NONE);
  ASSERT_EQ(e.point(1, 2, 0), KERR_NONE);
  ASSERT_EQ(e.point(3, 0, 5), KERR_NONE);
  // Set inside out, so bounds that the call left unwritten would fail the comparisons.
  float minimum[3] = {9, 9, 9}, maximum[3] = {-9, -9, -9};
  object_method(e.x, gensym("calcbounds"), minimum, maximum);
  EXPECT_EQ(std::vector<float>(minimum, minimum + 3), (std::vector<float>{-1, 0, 0}));
  EXPECT_EQ(std::vector<float>(maximum, maximum + 3), (std::vector<float>{3, 2, 5}));
  // A spline bulges past its points: the bounds follow it.
  object_attr_setsym(e.x, gensym("interpmode"), gensym("spline"));
  // The handle puts a control at y = 2 + 3 = 5 after the middle point, which pulls the curve well
  // above the highest point at y = 2.
  ASSERT_EQ(e.send("edithandle", {1, 0, 3, 0}), KERR_NONE);
  object_method(e.x, gensym("calcbounds"), minimum, maximum);
  EXPECT_GT(maximum[1], 2.5f);
}

TEST(RvxPath, AMatrixGivesOnePointPerCellOfItsFirstDimension) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.dimcount = 1;
  info.dim[0] = 4;
  info.planecount = 5;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  ASSERT_NE(m, nullptr);
  // The info is read back because the stride used to address the cells comes from the matrix that
  // was made, not from the request.
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  for (long i = 0; i < 4; ++i)
    for (long k = 0; k < 5; ++k) reinterpret_cast<float *>(data + i * info.dimstride[0])[k] = (float)(10 * i + k);
  ASSERT_EQ(rvx_object_register(m, gensym("rvxpathtest_points")), m);
  Evaluator e;
  t_atom name, rv;
  atom_setsym(&name, gensym("rvxpathtest_points"));
  EXPECT_EQ(object_method_typed(e.x, gensym("rvx_matrix"), 1, &name, &rv), KERR_NONE);
  EXPECT_EQ(e.count(), 4);
  // Cell 2 holds 20 to 24 in its five planes. The five values the matrix doesn't supply take 1, 1,
  // 1, 1, 0.
  EXPECT_EQ(e.answer("getpoint", 2), (std::vector<double>{2, 20, 21, 22, 23, 24, 1, 1, 1, 1, 0}));
  atom_setsym(&name, gensym("rvxpathtest_none"));
  // An unknown matrix name is an error that leaves the four points in place.
  EXPECT_NE(object_method_typed(e.x, gensym("rvx_matrix"), 1, &name, &rv), KERR_NONE);
  EXPECT_EQ(e.count(), 4);
  object_free(m);
}
