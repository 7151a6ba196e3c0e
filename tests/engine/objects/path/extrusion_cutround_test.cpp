// The cut and round joins: where their loops end, the cap polygons and
// round bands at each end, the fillets of a bend, and what restarts the
// texture's path length.
#include <algorithm>
#include <map>

#include "tests/engine/objects/path/extrusion_testing.h"

namespace cutroundtest {

const double kSquare[4][2] = {{-0.25, -0.25}, {0.25, -0.25}, {0.25, 0.25}, {-0.25, 0.25}};
const double kSquareEdges[4][2] = {{-0.7071067811865476, -0.7071067811865476},
                                   {0.7071067811865476, -0.7071067811865476},
                                   {0.7071067811865476, 0.7071067811865476},
                                   {-0.7071067811865476, 0.7071067811865476}};
// Straight along +z, two segments of 1; and a 90 degree bend at (1, 0, 0).
const double kStraight[5][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}};
const double kBend[5][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}};

// The area of the triangles lying wholly in the plane z = at.
double flatAreaAt(const gridtest::Views &v, double at) {
  double area = 0;
  for (size_t t = 0; t + 2 < v.index.size(); t += 3) {
    bool in = true;
    for (int i = 0; i < 3; ++i) in = in && std::fabs(v.position[3 * v.index[t + i] + 2] - at) < 1e-5;
    if (in) area += extrusiontesting::triangleArea(v, t);
  }
  return area;
}

long countWord(const std::string &word) {
  return std::count_if(extrusiontesting::calls().begin(), extrusiontesting::calls().end(),
                       [&](const extrusiontesting::Call &c) { return c.word == word; });
}

}  // namespace cutroundtest

using extrusiontesting::Extrusion;
using extrusiontesting::calls;
using cutroundtest::flatAreaAt;

// A straight continuation has no cutting plane: both styles end their
// loops square to the path. The cut style closes each side of the join
// with a flat polygon in the current normal, and the last end too (caps
// off); the first end gets none; the round style draws nothing there.
TEST_F(Extrusion, AStraightCutOrRoundJoinEndsSquare) {
  struct Case {
    int32_t join;
    double atStart, atJoin, atEnd;
  };
  for (const Case &c : {Case{TUBE_JN_CUT, 0, 0.5, 0.25}, Case{TUBE_JN_ROUND, 0, 0, 0}}) {
    SCOPED_TRACE(c.join);
    gleSetJoinStyle(c.join | TUBE_CONTOUR_CLOSED);
    calls().clear();
    record(true);
    gleSuperExtrusion(4, cutroundtest::kSquare, nullptr, nullptr, 5, cutroundtest::kStraight, nullptr, nullptr);
    record(false);
    const gridtest::Views v = take();
    ASSERT_GE(v.vertices(), 20);
    for (long k = 0; k < v.vertices(); ++k) {
      const float z = v.position[3 * k + 2];
      EXPECT_TRUE(std::fabs(z) < 1e-5 || std::fabs(z - 1) < 1e-5 || std::fabs(z - 2) < 1e-5) << k << " at " << z;
    }
    EXPECT_NEAR(flatAreaAt(v, 0), c.atStart, 1e-5);
    EXPECT_NEAR(flatAreaAt(v, 1), c.atJoin, 1e-5);
    EXPECT_NEAR(flatAreaAt(v, 2), c.atEnd, 1e-5);
    EXPECT_EQ(cutroundtest::countWord("b0"), 0) << "no band without a cutting plane";
    EXPECT_EQ(cutroundtest::countWord("b-5"), 0) << "nothing is trimmed";
  }
}

TEST_F(Extrusion, AFirstSegmentThatIsAlsoTheLastGetsNoCapPolygon) {
  const double points[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}};
  for (int32_t join : {TUBE_JN_CUT, TUBE_JN_ROUND}) {
    gleSetJoinStyle(join | TUBE_CONTOUR_CLOSED);
    gleSuperExtrusion(4, cutroundtest::kSquare, nullptr, nullptr, 4, points, nullptr, nullptr);
    EXPECT_EQ(take().vertices(), 10) << join;
  }
}

// Round, 90 degrees: each side of the join closes its two runs of outer
// points (around contour point 0) in five bands each, turning them by 9
// degrees a band about the axis through the join point square to the bend
// (for the first segment, local x through (0, 0, -1)), the fifth ending on
// the bisecting plane (local y - z = 1).
TEST_F(Extrusion, ARoundBendTurnsInFiveBandsOntoTheBisectingPlane) {
  gleSetJoinStyle(TUBE_JN_ROUND | TUBE_JN_CAP | TUBE_CONTOUR_CLOSED);
  record(true);
  gleSuperExtrusion(4, cutroundtest::kSquare, nullptr, nullptr, 5, cutroundtest::kBend, nullptr, nullptr);
  record(false);
  EXPECT_EQ(cutroundtest::countWord("b0"), 2 * 2 * 5);
  EXPECT_EQ(cutroundtest::countWord("b-5"), 2 * 2) << "a fillet where each run ends";
  int band = 0, checked = 0;
  std::vector<extrusiontesting::Call> newer, older;
  auto check = [&] {
    ASSERT_EQ(newer.size(), older.size());
    for (size_t i = 0; i < newer.size(); ++i) {
      const extrusiontesting::V3 &n = newer[i].value, &o = older[i].value;
      EXPECT_NEAR(n[0], o[0], 1e-9);
      const double rn = std::hypot(n[1], n[2] + 1), ro = std::hypot(o[1], o[2] + 1);
      EXPECT_NEAR(rn, ro, 1e-9);
      if (band == 5) EXPECT_NEAR(n[1] - n[2], 1, 1e-9) << "on the bisecting plane";
      if (ro < 1e-9) continue;
      const double turned = std::acos(std::fmin(1.0, (n[1] * o[1] + (n[2] + 1) * (o[2] + 1)) / (rn * ro)));
      EXPECT_NEAR(turned * 180 / M_PI, 9, 1e-6) << "band " << band;
    }
    ++checked;
  };
  std::string previous;
  for (const extrusiontesting::Call &c : calls()) {
    if (c.word == "b3") break;  // the second segment's frame begins
    if (c.word[0] == 'b') {
      if (previous == "b0") check();
      band = c.word == "b0" ? (previous == "b0" ? band + 1 : 1) : 0;
      previous = c.word;
      newer.clear(), older.clear();
      continue;
    }
    if (c.word[0] == 'F') newer.push_back(c);
    if (c.word[0] == 'B') older.push_back(c);
  }
  if (previous == "b0") check();
  EXPECT_EQ(checked, 10);
}

// A contour wholly on the inner side of the bend (local +y) ends on the
// bisecting plane: no fillet and no polygon at the join.
TEST_F(Extrusion, AContourInsideTheBendDrawsNoFillets) {
  const double inner[4][2] = {{-0.1, 0.2}, {0.1, 0.2}, {0.1, 0.4}, {-0.1, 0.4}};
  for (int32_t join : {TUBE_JN_CUT, TUBE_JN_ROUND}) {
    SCOPED_TRACE(join);
    calls().clear();
    gleSetJoinStyle(join | TUBE_JN_CAP | TUBE_CONTOUR_CLOSED);
    record(true);
    gleSuperExtrusion(4, inner, nullptr, nullptr, 5, cutroundtest::kBend, nullptr, nullptr);
    record(false);
    EXPECT_EQ(cutroundtest::countWord("b-5"), 0);
    EXPECT_EQ(cutroundtest::countWord("b0"), 0);
    const gridtest::Views v = take();
    EXPECT_EQ(v.vertices(), 2 * 10 + 2 * 4) << "two surfaces and the two end caps";
  }
}

TEST_F(Extrusion, PathEdgeNormalsChangeNothingInTheCutAndRoundJoins) {
  for (int32_t join : {TUBE_JN_CUT, TUBE_JN_ROUND}) {
    SCOPED_TRACE(join);
    std::vector<float> positions, normals;
    for (int32_t extra : {0, (int)TUBE_NORM_PATH_EDGE}) {
      gleSetJoinStyle(join | TUBE_JN_CAP | TUBE_NORM_EDGE | TUBE_CONTOUR_CLOSED | extra);
      gleSuperExtrusion(4, cutroundtest::kSquare, cutroundtest::kSquareEdges, nullptr, 5, cutroundtest::kBend, nullptr,
                        nullptr);
      const gridtest::Views v = take();
      ASSERT_GT(v.vertices(), 0);
      if (!extra) {
        positions = v.position, normals = v.normal;
        continue;
      }
      EXPECT_EQ(v.position, positions);
      EXPECT_EQ(v.normal, normals);
    }
  }
}

// Mode 1's v is the path length: the angle join runs it on to 2 over two
// segments of 1; a round join's bands start it again at 0.
TEST_F(Extrusion, ARoundJoinRestartsThePathLength) {
  std::map<int32_t, float> longest;
  for (int32_t join : {TUBE_JN_ANGLE, TUBE_JN_ROUND, TUBE_JN_CUT}) {
    gleSetJoinStyle(join | TUBE_CONTOUR_CLOSED);
    gleTextureMode(1 | 0x10000);
    gleSuperExtrusion(4, cutroundtest::kSquare, nullptr, nullptr, 5, cutroundtest::kBend, nullptr, nullptr);
    gleTextureMode(0);
    const gridtest::Views v = take();
    ASSERT_FALSE(v.texcoord.empty());
    float most = 0;
    for (size_t k = 1; k < v.texcoord.size(); k += 2) most = std::max(most, v.texcoord[k]);
    longest[join] = most;
  }
  EXPECT_NEAR(longest[TUBE_JN_ANGLE], 2, 1e-5);
  EXPECT_LE(longest[TUBE_JN_ROUND], 1 + 1e-5);
  EXPECT_LE(longest[TUBE_JN_CUT], 1 + 1e-5);
}
