// The raw and angle joins through gleSuperExtrusion and gen_polycone: the
// world geometry they leave in the strip, their caps, the up vector of the
// tube, the join flags, the matrix stacks and the drawing thread.
#include <algorithm>
#include <cstring>
#include <thread>

#include "tests/engine/objects/path/extrusion_testing.h"

using extrusiontesting::at;
using extrusiontesting::calls;
using extrusiontesting::near3;
using extrusiontesting::V3;

namespace joinstest {

const double kSquare[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
// Outward facet normals of kSquare's edges.
const double kSquareFacets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
// Outward edge normals of its corners.
const double kSquareEdges[4][2] = {{-0.7071067811865476, -0.7071067811865476},
                                   {0.7071067811865476, -0.7071067811865476},
                                   {0.7071067811865476, 0.7071067811865476},
                                   {-0.7071067811865476, 0.7071067811865476}};

double dist(const V3 &a, const V3 &b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The world positions of the strip vertices of the segment ending at e, at
// one end (1 front, 2 back), when no cap vertex came between (caps off).
std::vector<V3> loopOf(const gridtest::Views &v, int e, int end) {
  std::vector<V3> out;
  int segment = 0;
  long k = 0;
  for (const extrusiontesting::Call &c : calls()) {
    if (c.word[0] == 'b') segment = c.index;
    if (c.word[0] != 'F' && c.word[0] != 'B') continue;
    if (segment == e && c.end == end) out.push_back(at(v.position, k));
    ++k;
  }
  return out;
}

}  // namespace joinstest

using extrusiontesting::Extrusion;
using joinstest::kSquare;
using joinstest::kSquareEdges;
using joinstest::kSquareFacets;
using joinstest::loopOf;

TEST_F(Extrusion, JoinValuesWithoutADriverEmitNothing) {
  const double points[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  for (int32_t join : {0, 5, 6, 9, 15}) {
    SCOPED_TRACE(join);
    gleSetJoinStyle(join | TUBE_JN_CAP | TUBE_NORM_FACET | TUBE_CONTOUR_CLOSED);
    gleSuperExtrusion(4, kSquare, kSquareFacets, nullptr, 4, points, nullptr, nullptr);
    EXPECT_EQ(take().vertices(), 0);
  }
}

// p0 = p1 doubled on the z axis: one surface from p1 to p2, both ends
// perpendicular to the axis, a cap at each end facing away from the tube,
// in the colours of points 1 and 2.
TEST_F(Extrusion, AStraightAngleJoinIsOneCappedSurface) {
  const double points[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 3}};
  const float colors[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_JN_CAP | TUBE_NORM_FACET | TUBE_CONTOUR_CLOSED);
  gleSuperExtrusion(4, kSquare, kSquareFacets, nullptr, 4, points, colors, nullptr);
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 4 + 4 + 16);
  EXPECT_EQ(v.index.size(), 3u * (2 + 2 + 14));
  for (long k = 0; k < 8; ++k) {
    const bool front = k < 4;
    const V3 p = at(v.position, k);
    EXPECT_NEAR(p[2], front ? 0 : 2, 1e-6) << k;
    EXPECT_NEAR(std::fabs(p[0]), 1, 1e-6) << k;
    EXPECT_NEAR(std::fabs(p[1]), 1, 1e-6) << k;
    EXPECT_TRUE(near3(at(v.normal, k), {0, 0, front ? -1.0 : 1.0})) << k;
    EXPECT_EQ(v.color[4 * k + (front ? 0 : 1)], 1.f) << k;
  }
  for (long k = 8; k < v.vertices(); ++k) {
    const V3 p = at(v.position, k), n = at(v.normal, k);
    EXPECT_TRUE(std::fabs(p[2]) < 1e-6 || std::fabs(p[2] - 2) < 1e-6) << k << " at " << p[2];
    EXPECT_NEAR(n[2], 0, 1e-6) << k;
    EXPECT_GT(n[0] * p[0] + n[1] * p[1], 0) << "facet normals face out, vertex " << k;
  }
}

// A 90 degree corner at (1, 0, 0): the loops of both segments meet on the
// plane x + y = 1; the raw join instead makes each segment a capped prism
// ending square to itself.
TEST_F(Extrusion, ACornerMitresOnTheBisectingPlaneOrStandsApartRaw) {
  const double points[5][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}};
  const double square[4][2] = {{-0.25, -0.25}, {0.25, -0.25}, {0.25, 0.25}, {-0.25, 0.25}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_NORM_EDGE | TUBE_CONTOUR_CLOSED);
  record(true);
  gleSuperExtrusion(4, square, kSquareEdges, nullptr, 5, points, nullptr, nullptr);
  record(false);
  gridtest::Views v = take();
  std::vector<V3> first = loopOf(v, 2, 2), second = loopOf(v, 3, 1);
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(second.size(), 5u);
  for (const V3 &p : first) EXPECT_NEAR(p[0] + p[1], 1, 1e-5);
  for (const V3 &p : first)
    EXPECT_TRUE(std::any_of(second.begin(), second.end(), [&](const V3 &q) { return joinstest::dist(p, q) < 1e-5; }));
  for (const V3 &p : loopOf(v, 2, 1)) EXPECT_NEAR(p[0], 0, 1e-6);
  for (const V3 &p : loopOf(v, 3, 2)) EXPECT_NEAR(p[1], 1, 1e-6);

  calls().clear();
  gleSetJoinStyle(TUBE_JN_RAW | TUBE_JN_CAP | TUBE_CONTOUR_CLOSED);
  gleSuperExtrusion(4, square, nullptr, nullptr, 5, points, nullptr, nullptr);
  v = take();
  ASSERT_EQ(v.vertices(), 2 * (10 + 4 + 4));
  EXPECT_EQ(v.index.size(), 3u * 2 * (8 + 2 + 2));
  for (long k = 0; k < v.vertices(); ++k) {
    const V3 p = at(v.position, k);
    const double along = k < 18 ? p[0] : p[1];
    EXPECT_TRUE(std::fabs(along) < 1e-6 || std::fabs(along - 1) < 1e-6) << k << " at " << along;
  }
}

// The sharper the bend, the farther the outer points of the mitre reach.
TEST_F(Extrusion, TheAngleJoinHasNoMitreLimit) {
  const double square[4][2] = {{-0.25, -0.25}, {0.25, -0.25}, {0.25, 0.25}, {-0.25, 0.25}};
  double previous = 0;
  for (double degrees : {45.0, 90.0, 135.0, 160.0, 175.0}) {
    SCOPED_TRACE(degrees);
    const double t = degrees * M_PI / 180;
    const double points[5][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1 + std::cos(t), std::sin(t), 0},
                                 {1 + std::cos(t), std::sin(t), 0}};
    gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_CONTOUR_CLOSED);
    calls().clear();
    record(true);
    gleSuperExtrusion(4, square, nullptr, nullptr, 5, points, nullptr, nullptr);
    record(false);
    const gridtest::Views v = take();
    double reach = 0;
    for (const V3 &p : loopOf(v, 2, 2)) reach = std::max(reach, joinstest::dist(p, {1, 0, 0}));
    EXPECT_GT(reach, previous);
    previous = reach;
  }
  EXPECT_GT(previous, 4);
}

TEST_F(Extrusion, ASegmentEndingBeforeTheLastButOnePointGetsNoBackCap) {
  const double points[6][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 2}, {0, 0, 3}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_JN_CAP | TUBE_NORM_FACET | TUBE_CONTOUR_CLOSED);
  gleSuperExtrusion(4, kSquare, kSquareFacets, nullptr, 6, points, nullptr, nullptr);
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 4 + 2 * 16);
  long capped = 0;
  for (long k = 0; k < v.vertices(); ++k) capped += std::fabs(at(v.normal, k)[2]) > 0.5;
  EXPECT_EQ(capped, 4) << "the front cap alone";
}

// Per-point transforms: the loop at point 1 at scale 1, at point 2 twice as
// wide in x; the normals follow the non-uniform scale and not the uniform.
TEST_F(Extrusion, TransformsFlareTheSurfaceAndTurnItsNormals) {
  const double points[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 3}};
  const double xform[4][2][3] = {{{1, 0, 0}, {0, 1, 0}},
                                 {{1, 0, 0}, {0, 1, 0}},
                                 {{2, 0, 0}, {0, 1, 0}},
                                 {{1, 0, 0}, {0, 1, 0}}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_NORM_EDGE | TUBE_CONTOUR_CLOSED);
  record(true);
  gleSuperExtrusion(4, kSquare, kSquareEdges, nullptr, 4, points, nullptr, xform);
  record(false);
  const gridtest::Views v = take();
  const std::vector<V3> front = loopOf(v, 2, 1), back = loopOf(v, 2, 2);
  ASSERT_EQ(back.size(), 5u);
  for (size_t j = 0; j < 4; ++j) {
    EXPECT_NEAR(std::fabs(front[j][0]), 1, 1e-6);
    EXPECT_NEAR(std::fabs(back[j][0]), 2, 1e-6);
    EXPECT_NEAR(std::fabs(back[j][1]), 1, 1e-6);
  }
  // Edge normal (a, b) under scale (2, 1) is unit(a, 2 b); the frame turns
  // local x to world -x.
  long k = 0;
  const double r5 = std::sqrt(5.0);
  for (const extrusiontesting::Call &c : calls()) {
    if (c.word[0] != 'F' && c.word[0] != 'B') continue;
    const double sx = kSquare[c.index][0] < 0 ? -1 : 1, sy = kSquare[c.index][1] < 0 ? -1 : 1;
    const V3 want = c.end == 1 ? V3{-sx * 0.7071067811865476, sy * 0.7071067811865476, 0}
                               : V3{-sx / r5, sy * 2 / r5, 0};
    EXPECT_TRUE(near3(at(v.normal, k), want)) << c.word;
    ++k;
  }
}

TEST_F(Extrusion, WithoutContourNormalsOnlyTheCapsGiveNormals) {
  const double points[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 3}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_JN_CAP | TUBE_NORM_FACET | TUBE_CONTOUR_CLOSED);
  record(true);
  gleSuperExtrusion(4, kSquare, nullptr, nullptr, 4, points, nullptr, nullptr);
  record(false);
  std::vector<V3> normals;
  for (const extrusiontesting::Call &c : calls())
    if (c.word[0] == 'n') normals.push_back(c.value);
  ASSERT_EQ(normals.size(), 2u);
  EXPECT_TRUE(near3(normals[0], {0, 0, 1}));
  EXPECT_TRUE(near3(normals[1], {0, 0, -1}));
  EXPECT_EQ(take().vertices(), 4 + 4 + 10);
}

// A join plane holding the segment's direction cannot lift the contour onto
// it: the points stay on the plane square to the segment.
TEST_F(Extrusion, AJoinPlaneAlongTheSegmentLeavesThePointsUnlifted) {
  const double points[4][3] = {{-1e7, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_CONTOUR_CLOSED);
  record(true);
  gleSuperExtrusion(4, kSquare, nullptr, nullptr, 4, points, nullptr, nullptr);
  record(false);
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 10);
  for (float c : v.position) EXPECT_TRUE(std::isfinite(c));
  for (const V3 &p : loopOf(v, 2, 1)) EXPECT_NEAR(p[1], 0, 1e-6);
}

// Points 1 and 2 coincide by the epsilon rule far from the origin: the
// segment runs from point 1 to point 3 and its back loop lies at point 3.
TEST_F(Extrusion, ASegmentOverCoincidentStepsEndsAtItsEndPoint) {
  const double points[5][3] = {{1000, 0, 0}, {1000, 0, 0}, {1000.001, 0, 0}, {1001, 0, 0}, {1002, 0, 0}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_CONTOUR_CLOSED);
  record(true);
  gleSuperExtrusion(4, kSquare, nullptr, nullptr, 5, points, nullptr, nullptr);
  record(false);
  ASSERT_EQ(calls().front().word, "b3");
  EXPECT_NEAR(calls().front().length, 1, 1e-9);
  const gridtest::Views v = take();
  for (const V3 &p : loopOf(v, 3, 2)) EXPECT_NEAR(p[0], 1001, 2e-4);
}

TEST_F(Extrusion, TheMatrixStacksEndAsTheyBegan) {
  const double points[5][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}};
  rvx_gl_translate(3, 4, 5);
  const t_rvx_mat4 before = *rvx_gl_get_matrix();
  const long depth = modelviewDepth();
  for (int32_t join : {TUBE_JN_RAW, TUBE_JN_ANGLE}) {
    gleSetJoinStyle(join | TUBE_JN_CAP | TUBE_NORM_FACET | TUBE_CONTOUR_CLOSED);
    gleSuperExtrusion(4, kSquare, kSquareFacets, nullptr, 5, points, nullptr, nullptr);
    gen_polycone(5, points, nullptr, nullptr, 0.5);
    EXPECT_EQ(modelviewDepth(), depth);
    EXPECT_EQ(std::memcmp(rvx_gl_get_matrix()->m, before.m, sizeof before.m), 0);
  }
  EXPECT_GT(take().vertices(), 0);
}

// Along the y axis the tube's up is (1, 1, 1), made (1, 0, 1): the circle's
// point at (0, r) lies towards (1, 0, 1). The closed bit holds for the call.
TEST_F(Extrusion, APolyconeAlongYUsesItsOwnUp) {
  const double points[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_NORM_EDGE);
  gen_polycone(1, points, nullptr, nullptr, 0.5);
  EXPECT_EQ(take().vertices(), 0) << "a single point";
  record(true);
  gen_polycone(4, points, nullptr, nullptr, 0.5);
  record(false);
  EXPECT_EQ(gleGetJoinStyle(), TUBE_JN_ANGLE | TUBE_NORM_EDGE);
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 2 * 21);
  for (const extrusiontesting::Call &c : calls()) EXPECT_TRUE(c.flags & TUBE_CONTOUR_CLOSED) << c.word;
  const double h = 0.5 / std::sqrt(2.0);
  EXPECT_TRUE(near3(at(v.position, 2 * 5), {h, 0, h}));
  EXPECT_TRUE(near3(at(v.position, 0), {h, 0, -h}));
  EXPECT_TRUE(near3(at(v.normal, 2 * 5), {std::sqrt(0.5), 0, std::sqrt(0.5)}));
  EXPECT_TRUE(near3(at(v.position, 2 * 20), at(v.position, 0))) << "the circle closes";
}

TEST_F(Extrusion, AnExtrusionBelongsToTheThreadThatRunsIt) {
  const double points[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  EXPECT_EQ(gle_on_drawing_thread(), 1);
  static int inside, elsewhere;
  inside = elsewhere = -1;
  _gle_gc->vertex = [](double *, int32_t, int32_t) {
    if (inside >= 0) return;
    inside = gle_on_drawing_thread();
    std::thread([] { elsewhere = gle_on_drawing_thread(); }).join();
  };
  gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_CONTOUR_CLOSED);
  gleSuperExtrusion(4, kSquare, nullptr, nullptr, 4, points, nullptr, nullptr);
  _gle_gc->vertex = nullptr;
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(elsewhere, 0);
  int after = -1;
  std::thread([&] { after = gle_on_drawing_thread(); }).join();
  EXPECT_EQ(after, 1);
}
