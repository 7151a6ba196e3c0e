// The strips of one segment or fillet: the order of colours, normals and
// vertices each function emits, what reaches the strip geometry, the
// closing step of closed contours and the raw prisms' caps.
#include <functional>

#include "tests/engine/objects/path/extrusion_testing.h"

using extrusiontesting::at;
using extrusiontesting::calls;
using extrusiontesting::near3;
using extrusiontesting::V3;
using extrusiontesting::vertexCalls;
using extrusiontesting::words;

namespace stripstest {

// Two contour points; the segment ends at point 3 and is 2 long.
struct Segment {
  // The front points lie at z = 0 and the back ones at z = -2, matching the length of 2 handed to
  // the draw calls. Functions given only a 2D contour and a length must therefore land on the same
  // points.
  double F[2][3] = {{0, 0, 0}, {1, 0, 0}};
  double B[2][3] = {{0, 0, -2}, {1, 0, -2}};
  // Each normal's x names its source, since the recorder writes only that rounded x: the tens tell
  // the array (10 front, 20 back, 30 shared, 40 contour) and the units the contour point. So n21
  // is bn[1].
  double fn[2][3] = {{10, 0, 0}, {11, 0, 0}};
  double bn[2][3] = {{20, 0, 0}, {21, 0, 0}};
  double norm[2][3] = {{30, 0, 0}, {31, 0, 0}};
  double contour[2][2] = {{0, 0}, {1, 0}};
  double cn[2][2] = {{40, 0}, {41, 0}};
  // The raw functions take this whole table and pick the rows themselves; for a segment ending at
  // point 3 the test wants row 2 (red) in front and row 3 (blue) at the back. Rows 0 and 1 are
  // black, so a wrong row shows.
  float colors[4][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
  // These point into the object's own table, so a copied Segment would still refer to the colours
  // of the one it was copied from. The rows take it by reference.
  const float *fc = colors[2], *bc = colors[3];
};

struct Row {
  const char *name;
  std::function<void(Segment &)> draw;
  const char *words;
  bool colored;
};

// Uncoloured functions with one normal array emit a normal once for a front and back pair, or once
// for the whole facet; the coloured and binormal ones repeat it before every vertex. Colours leave
// no word, so the flag at the end of a row asks for them to be checked in the geometry.
const Row kRows[] = {
    {"plain", [](Segment &s) { draw_segment_plain(2, s.F, s.B, 3, 2); }, "b3 F0 B0 F1 B1", false},
    {"color", [](Segment &s) { draw_segment_color(2, s.F, s.B, s.fc, s.bc, 3, 2); }, "b3 F0 B0 F1 B1", true},
    {"edge_n", [](Segment &s) { draw_segment_edge_n(2, s.F, s.B, s.norm, 3, 2); }, "b3 n30 F0 B0 n31 F1 B1", false},
    {"facet_n", [](Segment &s) { draw_segment_facet_n(2, s.F, s.B, s.norm, 3, 2); }, "b3 n30 F0 B0 F1 B1", false},
    {"c_and_edge_n", [](Segment &s) { draw_segment_c_and_edge_n(2, s.F, s.B, s.norm, s.fc, s.bc, 3, 2); },
     "b3 n30 F0 n30 B0 n31 F1 n31 B1", true},
    {"c_and_facet_n", [](Segment &s) { draw_segment_c_and_facet_n(2, s.F, s.B, s.norm, s.fc, s.bc, 3, 2); },
     "b3 n30 F0 n30 B0 n30 F1 n30 B1", true},
    {"binorm_edge_n", [](Segment &s) { draw_binorm_segment_edge_n(2, s.F, s.B, s.fn, s.bn, 3, 2); },
     "b3 n10 F0 n20 B0 n11 F1 n21 B1", false},
    {"binorm_facet_n", [](Segment &s) { draw_binorm_segment_facet_n(2, s.F, s.B, s.fn, s.bn, 3, 2); },
     "b3 n10 F0 n20 B0 n10 F1 n20 B1", false},
    {"binorm_c_and_edge_n",
     [](Segment &s) { draw_binorm_segment_c_and_edge_n(2, s.F, s.B, s.fn, s.bn, s.fc, s.bc, 3, 2); },
     "b3 n10 F0 n20 B0 n11 F1 n21 B1", true},
    {"binorm_c_and_facet_n",
     [](Segment &s) { draw_binorm_segment_c_and_facet_n(2, s.F, s.B, s.fn, s.bn, s.fc, s.bc, 3, 2); },
     "b3 n10 F0 n20 B0 n10 F1 n20 B1", true},
    {"raw_plain", [](Segment &s) { draw_raw_segment_plain(2, s.contour, 3, 2); }, "b3 F0 B0 F1 B1", false},
    {"raw_color", [](Segment &s) { draw_raw_segment_color(2, s.contour, s.colors, 3, 2); }, "b3 F0 B0 F1 B1", true},
    {"raw_edge_n", [](Segment &s) { draw_raw_segment_edge_n(2, s.contour, s.cn, 3, 2); }, "b3 n40 F0 B0 n41 F1 B1",
     false},
    {"raw_facet_n", [](Segment &s) { draw_raw_segment_facet_n(2, s.contour, s.cn, 3, 2); }, "b3 n40 F0 B0 F1 B1",
     false},
    {"raw_c_and_edge_n", [](Segment &s) { draw_raw_segment_c_and_edge_n(2, s.contour, s.colors, s.cn, 3, 2); },
     "b3 n40 F0 n40 B0 n41 F1 n41 B1", true},
    {"raw_c_and_facet_n", [](Segment &s) { draw_raw_segment_c_and_facet_n(2, s.contour, s.colors, s.cn, 3, 2); },
     "b3 n40 F0 n40 B0 n40 F1 n40 B1", true},
};

}  // namespace stripstest

using extrusiontesting::Extrusion;
using stripstest::Segment;

// Every vertex reaches the strip where it was handed to the callback, with
// the last normal emitted before it and its end's colour.
TEST_F(Extrusion, EachStripFunctionEmitsItsOrder) {
  for (const stripstest::Row &row : stripstest::kRows) {
    SCOPED_TRACE(row.name);
    // Without the closed flag no function adds a closing pair, so two contour points give exactly
    // four vertices.
    gleSetJoinStyle(TUBE_JN_ANGLE | TUBE_NORM_FACET);
    // The recorder's list is static and outlives a row; without clearing it the words would pile
    // up.
    calls().clear();
    record(true);
    Segment s;
    row.draw(s);
    record(false);
    EXPECT_EQ(words(), row.words);
    const gridtest::Views v = take();
    const std::vector<extrusiontesting::Call> vs = vertexCalls();
    // This has to stop the test on a mismatch, because the loop below indexes the vertex arrays by
    // the number of recorded calls.
    ASSERT_EQ(v.vertices(), (long)vs.size());
    EXPECT_EQ(v.index.size(), 6u) << "one quad";
    // Holds the last normal emitted, as the strip does: in "n30 F0 B0" both vertices are expected
    // to carry 30. It stays zero when none was emitted, which no fixture normal equals, so the
    // check after the loop can tell the two apart.
    V3 normal{};
    size_t k = 0;
    for (const extrusiontesting::Call &c : calls()) {
      if (c.word[0] == 'n') normal = c.value;
      if (c.word[0] != 'F' && c.word[0] != 'B') continue;
      EXPECT_TRUE(near3(at(v.position, (long)k), c.value)) << c.word;
      EXPECT_DOUBLE_EQ(c.value[2], c.end == 1 ? 0.0 : -2.0) << c.word;
      if (!v.normal.empty()) EXPECT_TRUE(near3(at(v.normal, (long)k), normal)) << c.word;
      if (row.colored) {
        ASSERT_EQ(v.color.size(), 4 * vs.size());
        EXPECT_EQ(v.color[4 * k], c.end == 1 ? 1.f : 0.f) << c.word;
        EXPECT_EQ(v.color[4 * k + 2], c.end == 2 ? 1.f : 0.f) << c.word;
      }
      // Only vertex calls get here, so k stays in step with the strip's vertices while begin and
      // normal calls are passed over.
      ++k;
    }
    EXPECT_EQ(v.normal.empty(), normal == V3{}) << "normals reach the strip only when emitted";
  }
}

TEST_F(Extrusion, TheBeginCallbackGetsTheSegmentsEndAndLength) {
  record(true);
  Segment s;
  // The length of 2.5 differs from the 2 between the front and back points, which shows that the
  // callback gets the argument and not a measured distance.
  draw_segment_plain(2, s.F, s.B, 7, 2.5);
  record(false);
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls()[0].index, 7);
  EXPECT_DOUBLE_EQ(calls()[0].length, 2.5);
}

TEST_F(Extrusion, ClosedAndOnePointContours) {
  struct Case {
    const char *name;
    // Holds the flag itself rather than a bool, so it can be joined into the style below and still
    // be tested for zero.
    int32_t closed;
    int ncp;
    bool facet;
    const char *words;
    long vertices, triangles;
  };
  // A strip of n vertices gives n - 2 triangles. Closing with edge normals repeats the first pair:
  // 3 pairs, 6 vertices, 4 triangles. Closing with facets repeats the last pair under the new
  // normal, then the first: 4 pairs, 8 vertices, 6 triangles. A single open point makes no facet,
  // yet the begin callback still comes.
  const Case cases[] = {
      {"open one point, facets", 0, 1, true, "b3", 0, 0},
      {"open one point, edges", 0, 1, false, "b3 n30 F0 B0", 2, 0},
      {"open two points, facets", 0, 2, true, "b3 n30 F0 B0 F1 B1", 4, 2},
      {"closed two points, facets", TUBE_CONTOUR_CLOSED, 2, true, "b3 n30 F0 B0 F1 B1 n31 F1 B1 F0 B0", 8, 6},
      {"closed two points, edges", TUBE_CONTOUR_CLOSED, 2, false, "b3 n30 F0 B0 n31 F1 B1 n30 F0 B0", 6, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gleSetJoinStyle(TUBE_JN_ANGLE | (c.facet ? TUBE_NORM_FACET : TUBE_NORM_EDGE) | c.closed);
    calls().clear();
    record(true);
    Segment s;
    if (c.facet)
      draw_segment_facet_n(c.ncp, s.F, s.B, s.norm, 3, 2);
    else
      draw_segment_edge_n(c.ncp, s.F, s.B, s.norm, 3, 2);
    record(false);
    EXPECT_EQ(words(), c.words);
    const gridtest::Views v = take();
    EXPECT_EQ(v.vertices(), c.vertices);
    EXPECT_EQ((long)v.index.size(), 3 * c.triangles);
    if (c.closed && c.facet) {
      // The facets meet in triangles of no area, each keeping its normal.
      long flat = 0;
      // The vertices run F0 B0 F1 B1 F1 B1 F0 B0, so triangles (2, 3, 4) and (3, 4, 5) use only
      // the places F1 and B1 and have no area; the other four cover the two facets.
      for (size_t t = 0; t + 2 < v.index.size(); t += 3) flat += extrusiontesting::triangleArea(v, t) < 1e-9;
      EXPECT_EQ(flat, 2);
      // Vertex 3 ends the first facet and vertex 4 starts the second.
      EXPECT_TRUE(near3(at(v.normal, 3), {30, 0, 0}));
      EXPECT_TRUE(near3(at(v.normal, 4), {31, 0, 0}));
    }
  }
}

// A raw segment's caps close the prism: front at z = 0, back at -len; the
// normal variants give them +z and -z, the coloured ones their end's colour,
// and the plain one leaves the current normal alone.
TEST_F(Extrusion, RawSegmentsCloseTheirPrismWithCaps) {
  const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Normal k points out of the side from corner k to corner k + 1: the bottom side, 0 to 1, has
  // (0, -1).
  const double sn[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  float colors[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
  struct Case {
    const char *name;
    std::function<void()> draw;
    bool normals, colored;
    // With one normal a corner the closed square takes 5 pairs, 10 vertices and 8 triangles; with
    // facets each of the 4 sides has its own 2 pairs, so 16 vertices and 14 triangles.
    size_t sideTriangles;
  };
  const Case cases[] = {
      {"plain", [&] { draw_raw_segment_plain(4, square, 1, 3); }, false, false, 8},
      {"color", [&] { draw_raw_segment_color(4, square, colors, 1, 3); }, false, true, 8},
      {"edge_n", [&] { draw_raw_segment_edge_n(4, square, sn, 1, 3); }, true, false, 8},
      {"c_and_facet_n", [&] { draw_raw_segment_c_and_facet_n(4, square, colors, sn, 1, 3); }, true, true, 14},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gleSetJoinStyle(TUBE_JN_RAW | TUBE_JN_CAP | TUBE_NORM_EDGE | TUBE_CONTOUR_CLOSED);
    rvx_gl_indexed_tristrip_begin();
    // A unit normal away from the z axis, so a cap that set its own normal in the plain or
    // coloured variant would show. The single vertex after it adds no triangle to the count
    // checked at the end.
    rvx_gl_indexed_tristrip_normal3_transform(0.6, 0.8, 0);
    rvx_gl_indexed_tristrip_vertex3_transform(5, 5, 5);
    c.draw();
    const gridtest::Views v = take();
    // The caps come last, four front corners and then four back ones, so they are found by
    // counting from the end whatever precedes them.
    const long side = (long)v.vertices() - 8;
    ASSERT_GE(side, 10);
    for (long k = side; k < side + 8; ++k) {
      const bool front = k < side + 4;
      EXPECT_FLOAT_EQ(at(v.position, k)[2], front ? 0.f : -3.f) << k;
      ASSERT_FALSE(v.normal.empty());
      const V3 want = c.normals ? V3{0, 0, front ? 1.0 : -1.0} : V3{0.6, 0.8, 0};
      EXPECT_TRUE(near3(at(v.normal, k), want)) << k;
      if (c.colored) EXPECT_EQ(v.color[4 * k + (front ? 0 : 1)], 1.f) << k;
    }
    EXPECT_EQ(v.index.size(), 3 * (c.sideTriangles + 2 + 2)) << "the side's triangles and two caps of 2";
  }
}

TEST_F(Extrusion, RawCallbacksGetACopyAndTheStripTakesItAsLeft) {
  const double contour[2][2] = {{1, 2}, {3, 4}};
  // No cap flag here, so the four vertices are the side alone.
  gleSetJoinStyle(TUBE_JN_RAW);
  _gle_gc->vertex = [](double *p, int32_t, int32_t) { p[0] += 100; };
  draw_raw_segment_plain(2, contour, 1, 1);
  _gle_gc->vertex = nullptr;
  const gridtest::Views v = take();
  ASSERT_EQ(v.vertices(), 4);
  EXPECT_FLOAT_EQ(at(v.position, 0)[0], 101.f);
  EXPECT_EQ(contour[0][0], 1) << "the contour stays as it was";
}

TEST_F(Extrusion, FilletTrianglesByFaceAndNormalKind) {
  double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  // There is no third normal: with edge normals corner c takes nb, and with facets na serves all
  // three corners.
  double na[3] = {50, 0, 1}, nb[3] = {51, 0, 1};
  const float color[4] = {0, 1, 0, 1};
  struct Case {
    const char *name;
    bool normals;
    int32_t normalKind;
    int face;
    const char *words;
  };
  // Face 0 swaps a and b to reverse the turn. With edge normals the back order then needs n51
  // twice, since n50 for corner a comes between b and c; in front, nb is still current when c is
  // emitted.
  const Case cases[] = {
      {"plain front", false, TUBE_NORM_EDGE, 1, "b-5 Xa Xb Xc"},
      {"plain back", false, TUBE_NORM_EDGE, 0, "b-5 Xb Xa Xc"},
      {"edge front", true, TUBE_NORM_EDGE, 1, "b-5 n50 Xa n51 Xb Xc"},
      {"edge back", true, TUBE_NORM_EDGE, 0, "b-5 n51 Xb n50 Xa n51 Xc"},
      {"facet front", true, TUBE_NORM_FACET, 1, "b-5 n50 Xa Xb Xc"},
      {"facet back", true, TUBE_NORM_FACET, 0, "b-5 n50 Xb Xa Xc"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    gleSetJoinStyle(TUBE_JN_CUT | k.normalKind);
    calls().clear();
    // As inside an extrusion, the geometry is open before the colour.
    rvx_gl_indexed_tristrip_begin();
    record(true);
    if (k.normals)
      draw_fillet_triangle_n_norms(a, b, c, k.face, color, na, nb);
    else
      draw_fillet_triangle_plain(a, b, c, k.face, color);
    record(false);
    std::string got;
    for (const extrusiontesting::Call &call : calls()) {
      std::string w = call.word;
      if (w == "X") {
        EXPECT_EQ(call.index, -1);
        EXPECT_EQ(call.end, 5);
        // Corners are told apart by address, so the callback must be handed the caller's own
        // arrays; a copy would come out as "?".
        w += call.address == a ? "a" : call.address == b ? "b" : call.address == c ? "c" : "?";
      }
      got += (got.empty() ? "" : " ") + w;
    }
    EXPECT_EQ(got, k.words);
    EXPECT_DOUBLE_EQ(calls()[0].length, 0);
    const gridtest::Views v = take();
    ASSERT_EQ(v.vertices(), 3);
    ASSERT_EQ(v.index.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.color[4 * i + 1], 1.f);
    // The front face turns counter-clockwise seen from +z, the back clockwise.
    const V3 p0 = at(v.position, v.index[0]), p1 = at(v.position, v.index[1]), p2 = at(v.position, v.index[2]);
    // The z part of the cross product of two sides, taken through the indices so that it tests the
    // turn as drawn: a, b, c gives 1 and b, a, c gives -1.
    const double z = (p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0]);
    EXPECT_EQ(z > 0, k.face == 1);
  }
}
