// The extrusion engine's context and the geometry of its segment walk:
// coincident points, the up vector, join and cut planes, segment frames and
// contour transforms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/objects/path/extrusion_internal.h"

namespace extrusiontest {

using V3 = std::array<double, 3>;

::testing::AssertionResult nearV(const double *got, const V3 &want, double tolerance = 1e-12) {
  // The tolerance applies to each component on its own, not to the distance between the points.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is not (" << want[0]
                                           << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace extrusiontest

using extrusiontest::nearV;
using extrusiontest::V3;

TEST(ExtrusionContext, IsMadeOnFirstUseWithAngleJoinsCapsAndFacetNormals) {
  // Drops any context an earlier test left behind, so that the getter below really is the first
  // use.
  gleDestroyGC();
  EXPECT_EQ(_gle_gc, nullptr);
  EXPECT_EQ(gleGetJoinStyle(), 0x112);
  ASSERT_NE(_gle_gc, nullptr);
  EXPECT_EQ(_gle_gc->begin, nullptr);
  EXPECT_EQ(_gle_gc->normal, nullptr);
  EXPECT_EQ(_gle_gc->vertex, nullptr);
  // Each value must come back bit for bit, including 0: the setter neither masks nor rejects a
  // style.
  for (int32_t style : {0x1, 0x213, 0x1404, 0}) {
    gleSetJoinStyle(style);
    EXPECT_EQ(gleGetJoinStyle(), style);
  }
  gleDestroyGC();
  EXPECT_EQ(_gle_gc, nullptr);
  // Destroying again with no context present must do no harm.
  gleDestroyGC();
  gleSetJoinStyle(0x3);
  EXPECT_EQ(gleGetJoinStyle(), 0x3) << "setting makes the context too";
  gleDestroyGC();
}

// The tolerance grows with the distance from the origin. A step of 1e-7 vanishes next to 1, while
// the far smaller 1e-9 beside the origin still counts as a separate point. The last case has equal
// lengths but opposite directions, so comparing lengths alone would fail it.
TEST(ExtrusionGeometry, PointsAreCoincidentByTheEpsilonRule) {
  struct Case {
    V3 a, b;
    bool coincident;
  };
  const Case cases[] = {{{0, 0, 0}, {0, 0, 0}, true},       {{1, 0, 0}, {1, 0, 0}, true},
                        {{1, 0, 0}, {1 + 1e-7, 0, 0}, true}, {{1, 0, 0}, {1.001, 0, 0}, false},
                        {{0, 0, 0}, {1e-9, 0, 0}, false},    {{-1, 0, 0}, {1, 0, 0}, false}};
  for (const Case &c : cases) EXPECT_EQ(gle_coincident(c.a.data(), c.b.data()), c.coincident) << c.a[0] << " " << c.b[0];
}

TEST(ExtrusionGeometry, JoinPlanesOfTheWalk) {
  struct Case {
    const char *what;
    // Three successive path points, with the join at p2.
    V3 p1, p2, p3;
    int bisectValid;
    V3 bisect;
    int cutValid;
    V3 cut;
  };
  // The component of a unit vector at 45 degrees. In the right angle case the path comes in along
  // (1, 0, 0) and leaves along (0, 1, 0): the bisecting normal lies along their sum, negated to
  // (-h, -h, 0), and the cutting normal along incoming minus outgoing, (h, -h, 0).
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {"p0 = p1: perpendicular to the first segment", {0, 0, 0}, {0, 0, 0}, {0, 0, -2}, 1, {0, 0, -1}, 1, {0, 0, -1}},
      {"collinear: the common direction, no cut", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 1, {1, 0, 0}, 0, {0, 0, 0}},
      {"a U-turn: perpendicular to the incoming segment", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1, {1, 0, 0}, 1, {1, 0, 0}},
      {"a right angle: the 45 degree plane, against the bend", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1, {-h, -h, 0}, 1, {h, -h, 0}},
      {"the last step coincident: the incoming direction", {0, 0, 0}, {0, 2, 0}, {0, 2, 0}, 1, {0, 1, 0}, 1, {0, 1, 0}},
      {"all three coincident: no plane", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0, {0, 0, 0}, 0, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with 9s so that an output left unwritten is noticed: where no plane exists the result
    // must be set to zeros, not just flagged invalid.
    double n[3] = {9, 9, 9}, k[3] = {9, 9, 9};
    EXPECT_EQ(bisecting_plane(n, c.p1.data(), c.p2.data(), c.p3.data()), c.bisectValid);
    EXPECT_TRUE(nearV(n, c.bisect));
    EXPECT_EQ(cutting_plane(k, c.p1.data(), c.p2.data(), c.p3.data()), c.cutValid);
    EXPECT_TRUE(nearV(k, c.cut));
  }
}

// The part of up along the segment is removed and the rest is not normalised: (1, 1, 1) along y
// becomes (1, 0, 1), with length sqrt 2. A parallel up would leave nothing, so the unit direction
// takes its place: (2, 0, 0) gives (1, 0, 0).
TEST(ExtrusionGeometry, TheUpVectorIsMadePerpendicularToTheFirstSegment) {
  struct Case {
    const char *what;
    V3 up;
    std::array<V3, 4> points;
    V3 want;
  };
  const Case cases[] = {
      {"the tube's up along the y axis", {1, 1, 1}, {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}}}, {1, 0, 1}},
      {"parallel: becomes the direction", {2, 0, 0}, {{{0, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}}, {1, 0, 0}},
      {"a doubled first point: the next step", {0, 1, 1}, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 6}}}, {0, 1, 0}},
      {"already perpendicular", {0, 1, 0}, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, {0, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The check changes up in place, so it works on a copy of the constant case.
    double up[3] = {c.up[0], c.up[1], c.up[2]};
    double pts[4][3];
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) pts[i][k] = c.points[(size_t)i][(size_t)k];
    up_sanity_check(up, 4, pts);
    EXPECT_TRUE(nearV(up, c.want));
  }
}

// Local z points from p2 back to p1, y is up made square to it, and x is y cross z. Along x with
// up y that is (0, 1, 0) x (-1, 0, 0) = (0, 0, 1). An up parallel to the segment gives no y, and
// (0, 1, 0) is used instead.
TEST(ExtrusionGeometry, SegmentFrames) {
  struct Case {
    const char *what;
    V3 p1, p2, up;
    V3 x, y, z;
  };
  const Case cases[] = {
      {"along x with up y", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {"up parallel: the fallback y", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {"along z with up z", {0, 0, 0}, {0, 0, 3}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {"along -z with up y", {1, 2, 3}, {1, 2, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    double m[16];
    uviewpoint_d(m, c.p1.data(), c.p2.data(), c.up.data());
    // The matrix is column-major: the axes start at elements 0, 4 and 8 and the origin, p1, at 12.
    EXPECT_TRUE(nearV(m, c.x));
    EXPECT_TRUE(nearV(m + 4, c.y));
    EXPECT_TRUE(nearV(m + 8, c.z));
    EXPECT_TRUE(nearV(m + 12, c.p1));
    // These zeros and the final 1 keep the matrix affine, so points carry no perspective divide.
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(m[11], 0);
    EXPECT_EQ(m[15], 1);
    // The second point lies at (0, 0, -L) in the frame.
    double l = 0;
    for (int i = 0; i < 3; ++i) l += (c.p2[i] - c.p1[i]) * (c.p2[i] - c.p1[i]);
    l = std::sqrt(l);
    // For the segment along -z, L is 3 and local z is (0, 0, 1), so z goes from 3 to 3 - 3 * 1 =
    // 0, which is p2.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.p1[i] + -l * m[8 + i], c.p2[i], 1e-12);
  }
}

TEST(ExtrusionGeometry, ContourTransformsTurnPointsAndNormals) {
  struct Case {
    const char *what;
    // Two rows of a 2D affine transform, with the shift in the third column.
    double m[2][3];
    double p[2], n[2];
    V3 point, normal;
  };
  // For the stretch by (2, 1), a normal is divided by the scale rather than multiplied: (h, h)
  // becomes (h / 2, h), which normalises to (1, 2) / sqrt 5 = (r, 2r).
  const double r = 1 / std::sqrt(5.0), h = std::sqrt(0.5);
  const Case cases[] = {
      {"a quarter turn", {{0, -1, 0}, {1, 0, 0}}, {1, 0}, {1, 0}, {0, 1, 0}, {0, 1, 0}},
      {"a uniform scale keeps the normal", {{3, 0, 0}, {0, 3, 0}}, {1, 2}, {h, h}, {3, 6, 0}, {h, h, 0}},
      {"a stretch bends it", {{2, 0, 0}, {0, 1, 0}}, {1, 1}, {h, h}, {2, 1, 0}, {r, 2 * r, 0}},
      {"a shift moves the point alone", {{1, 0, 5}, {0, 1, -1}}, {1, 1}, {0, 1}, {6, 0, 0}, {0, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The point gets two components but the normal three, its z being 0, so only the point needs
    // padding before nearV.
    double p[2], n[3];
    gle_xform_point(p, c.m, c.p);
    gle_xform_normal(n, c.m, c.n);
    const double p3[3] = {p[0], p[1], 0};
    EXPECT_TRUE(nearV(p3, c.point));
    EXPECT_TRUE(nearV(n, c.normal));
  }
}
