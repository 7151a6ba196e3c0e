// The extrusion's flat caps: outlines tessellated into the current state's
// indexed strip, in the current matrix, facing the way their end faces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/objects/path/extrusion_caps_internal.h"
#include "engine/objects/path/extrusion_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/objects/path/extrusion_testing.h"
#include "tests/engine/objects/shapes/gridshape_testing.h"

namespace capstest {

// The shared fixture: a current state whose strip geometry is read back.
class Caps : public extrusiontesting::Extrusion {};

// Signed areas of the triangles seen from +z, summed.
double signedArea(const gridtest::Views &v) {
  double total = 0;
  for (size_t t = 0; t + 2 < v.index.size(); t += 3) {
    // The index holds vertex numbers and position holds three floats per vertex, so each number is
    // multiplied by 3 to reach its x.
    const float *a = &v.position[v.index[t] * 3], *b = &v.position[v.index[t + 1] * 3],
                *c = &v.position[v.index[t + 2] * 3];
    // Half the z part of the cross product of the edges a-b and a-c: positive when a, b, c run
    // counter-clockwise seen from +z, negative when clockwise. Depth plays no part. The casts do
    // the subtractions in double.
    total += (((double)b[0] - a[0]) * (c[1] - a[1]) - ((double)c[0] - a[0]) * (b[1] - a[1])) / 2;
  }
  return total;
}

std::vector<std::array<double, 2>> starContour() {
  std::vector<std::array<double, 2>> o;
  for (int k = 0; k < 10; ++k) {
    const double angle = k * 3.14159265358979323846 / 5, r = k % 2 ? 0.4 : 1.0;
    o.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return o;
}

// The shoelace sum, positive for a counter-clockwise outline. The modulo joins the last point back
// to the first, so callers must not repeat it. For the star it gives 10 * 0.5 * 1.0 * 0.4 * sin
// 36, about 1.176.
double polygonArea(const std::vector<std::array<double, 2>> &o) {
  double a = 0;
  for (size_t i = 0; i < o.size(); ++i) a += o[i][0] * o[(i + 1) % o.size()][1] - o[(i + 1) % o.size()][0] * o[i][1];
  return a / 2;
}

// The normal callback receives only the vector, so the place to copy it to is passed through this
// global. It must point at three doubles before heardNormal can run.
double *g_heard = nullptr;
void heardNormal(double *n) {
  for (int i = 0; i < 3; ++i) g_heard[i] = n[i];
}

}  // namespace capstest

using capstest::Caps;

TEST_F(Caps, ASquareCapGivesFourVerticesAndTwoTrianglesAtItsDepth) {
  const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  draw_raw_style_end_cap(4, square, 1, -2.5);
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 4);
  // A simple polygon of n points splits into n - 2 triangles: here 4 - 2 = 2, or 6 indices.
  EXPECT_EQ(v.index.size(), 6u);
  for (long k = 0; k < 4; ++k) EXPECT_EQ(v.position[(size_t)k * 3 + 2], -2.5f);
  // The absolute value leaves the winding out of this check; only the covered area matters.
  EXPECT_NEAR(std::fabs(capstest::signedArea(v)), 1.0, 1e-6);
}

TEST_F(Caps, AConcaveStarIsCoveredWithoutOverlaps) {
  const auto star = capstest::starContour();
  // The cast relies on the vector holding its two-double arrays back to back, the same layout as a
  // double[][2].
  draw_raw_style_end_cap((int)star.size(), reinterpret_cast<const double(*)[2]>(star.data()), 1, 0);
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 10);
  EXPECT_EQ(v.index.size(), 8u * 3);
  // All of one orientation and summing to the star: no triangle overlaps
  // another or leaves the star.
  double absolute = 0;
  for (size_t t = 0; t + 2 < v.index.size(); t += 3) {
    // The copy keeps every position and swaps in three indices, so signedArea measures a single
    // triangle.
    gridtest::Views one = v;
    one.index = {v.index[t], v.index[t + 1], v.index[t + 2]};
    const double a = capstest::signedArea(one);
    EXPECT_GT(a, 0) << "triangle " << t / 3;
    absolute += std::fabs(a);
  }
  // The signs above rule out flipped triangles, and the equal total rules out gaps and double
  // cover.
  EXPECT_NEAR(absolute, capstest::polygonArea(star), 1e-5);
}

// Both calls draw before the one read, so a triangle from either would show up. A count of 0 must
// be accepted as well.
TEST_F(Caps, AnOutlineOfFewerThanThreePointsGivesNoTriangle) {
  const double two[2][2] = {{0, 0}, {1, 0}};
  draw_raw_style_end_cap(2, two, 1, 0);
  draw_raw_style_end_cap(0, two, 1, 0);
  EXPECT_TRUE(take().index.empty());
}

TEST_F(Caps, FrontAndBackCapsOfOneLoopFaceOppositeWays) {
  const double loop[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  double heard[3] = {0, 0, 0};
  capstest::g_heard = heard;
  gleContext()->normal = capstest::heardNormal;
  // The loop runs counter-clockwise from +z, so this normal starts out on the wrong side. The cap
  // rewrites the caller's array in place, which is why it isn't const.
  double front[3] = {0, 0, -1};
  draw_angle_style_front_cap(4, front, loop);
  EXPECT_EQ(front[2], 1) << "turned to face +z";
  EXPECT_EQ(heard[2], 1) << "the normal callback hears it";
  const gridtest::Views f = take();
  double back[3] = {0, 0, 1};
  draw_angle_style_back_cap(4, back, loop);
  EXPECT_EQ(back[2], -1);
  EXPECT_EQ(heard[2], -1);
  const gridtest::Views b = take();
  // Cleared ahead of the assertions below, because a failing ASSERT returns at once and would
  // leave a callback in the context that writes to this test's dead local.
  gleContext()->normal = nullptr;
  ASSERT_EQ(f.index.size(), 6u);
  ASSERT_EQ(b.index.size(), 6u);
  // Winding follows the reversed order: the back cap is clockwise from +z.
  EXPECT_GT(capstest::signedArea(f), 0.99);
  EXPECT_LT(capstest::signedArea(b), -0.99);
  // Four vertices of three components each; the loop below would read past the end if normals were
  // missing.
  ASSERT_EQ(f.normal.size(), 12u);
  ASSERT_EQ(b.normal.size(), 12u);
  for (long k = 0; k < 4; ++k) {
    EXPECT_EQ(f.normal[(size_t)k * 3 + 2], 1.f);
    EXPECT_EQ(b.normal[(size_t)k * 3 + 2], -1.f);
  }
}

TEST_F(Caps, TheCurrentMatrixPlacesTheCap) {
  // Column-major: the last four values carry the shift (5, 6, 7). A cap at depth 1 therefore lands
  // at z = 1 + 7 = 8.
  const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  rvx_gl_push_matrix();
  rvx_gl_load_matrix(moved);
  const double tri[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  draw_raw_style_end_cap(3, tri, 0, 1);
  // The matrix is popped before the read and the positions still come out moved, so it is applied
  // as the vertices are emitted.
  rvx_gl_pop_matrix();
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 3);
  for (long k = 0; k < 3; ++k) EXPECT_EQ(v.position[(size_t)k * 3 + 2], 8.f);
  // The last point (0, 1) moves to (5, 7). Starting from the first point would give (5, 6), so x
  // alone can't tell the two orders apart.
  EXPECT_EQ(v.position[0], 5.f);
  EXPECT_EQ(v.position[1], 7.f) << "the back cap starts from the last point";
}
