// The sketch's replay and its command vocabulary, read back from the draw
// items: the order of flushes, shared builders with restarts, and a table
// of command lists with the vertices, colours and pens they give.
#include <algorithm>

#include "tests/engine/objects/sketch/sketch_testing.h"

namespace {

using sketchtest::Frame;
using sketchtest::Item;
using Floats = std::vector<float>;
using Commands = std::vector<std::string>;

// Sends text commands to one sketch, draws a frame and compares the resulting draw items with
// expected primitives, vertices, indices and colours. The tests go through drawn(), which resets
// the command list, sends the commands, draws through the render object and copies the items out
// as plain values. What leaves no geometry behind, such as the pen, the transform and the shape
// settings, is read from sketch_->state after that frame. The table tests reuse a single sketch
// for all their rows, so they also depend on one row's settings not reaching the next.
constexpr uint32_t kRestart = 0xFFFFFFFFu;

class SketchReplay : public Frame {};

// Keeps one entry per draw item, so the position of an item without geometry stays visible: point,
// glpointsize, point gives GL_POINTS, -1, GL_POINTS.
std::vector<long> primitivesOf(const std::vector<Item> &items) {
  std::vector<long> out;
  for (const Item &i : items) out.push_back(i.hasGeometry ? i.geometry.primitive : -1);
  return out;
}

TEST_F(SketchReplay, DrawOrderFollowsFlushesAndSlotOrder) {
  struct Case {
    const char *what;
    Commands commands;
    std::vector<long> primitives;
  };
  // Points and lines collected together come out in slot order, points first, whatever order they
  // were sent in. A sphere or a state command between them forces what was collected out first, so
  // the line then stays ahead of the later point. The sphere's 8 is the same value ShapeSettings
  // expects in shape_prim when no other primitive was chosen.
  const Case cases[] = {
      {"a point after a line draws first", {"line 1 0 0", "point 0 1 0"}, {GL_POINTS, GL_LINES}},
      {"a sphere keeps its place", {"line 1 0 0", "sphere", "point 0 1 0"}, {GL_LINES, 8, GL_POINTS}},
      {"a state command keeps its place", {"point 0 0 0", "glpointsize 3", "point 1 0 0"}, {GL_POINTS, -1, GL_POINTS}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(primitivesOf(drawn(c.commands)), c.primitives);
  }
}

TEST_F(SketchReplay, PrimitivesOfOneKindShareAGeometryWithRestarts) {
  const std::vector<Item> items = drawn({"framequad 0 0 0 1 0 0 1 1 0 0 1 0", "frametri 0 0 1 1 0 1 0 1 1"});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].geometry.primitive, GL_LINE_LOOP);
  EXPECT_EQ(items[0].geometry.vertices(), 7);
  // The quad takes vertices 0 to 3 and the triangle continues at 4, because both live in one
  // vertex array. The restart after 3 closes the first loop; without it GL_LINE_LOOP would run on
  // from vertex 3 to vertex 4 and join the two outlines.
  EXPECT_EQ(items[0].geometry.index, (std::vector<uint32_t>{0, 1, 2, 3, kRestart, 4, 5, 6, kRestart}));
}

TEST_F(SketchReplay, AListEndingInsideGlbeginStillDrawsTheLine) {
  // No glend is sent, so the end of the list itself has to flush the two open vertices.
  const std::vector<Item> items = drawn({"glbegin lines", "glvertex 0 0 0", "glvertex 1 1 0"});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].geometry.primitive, GL_LINES);
  EXPECT_EQ(items[0].geometry.position, (Floats{0, 0, 0, 1, 1, 0}));
}

// 70,000 vertices of one strip: vertex 65,535 is a vertex like any other,
// not a restart.
TEST_F(SketchReplay, ALongStripKeepsEveryVertexPastTheSixteenBitRange) {
  Commands commands = {"glbegin line_strip"};
  // The x values repeat every 100 vertices, so the index check below also shows that equal
  // positions are not merged.
  for (int i = 0; i < 70000; ++i) commands.push_back("glvertex " + std::to_string(i % 100) + " 0 0");
  commands.push_back("glend");
  const std::vector<Item> items = drawn(commands);
  ASSERT_EQ(items.size(), 1u);
  const std::vector<uint32_t> &index = items[0].geometry.index;
  // One index per vertex plus the closing restart: 70,000 + 1.
  ASSERT_EQ(index.size(), 70001u);
  // ASSERT rather than EXPECT stops at the first wrong index instead of reporting up to 70,000
  // failures.
  for (uint32_t i = 0; i < 70000; ++i) ASSERT_EQ(index[i], i);
  EXPECT_EQ(index[70000], kRestart);
  EXPECT_EQ(items[0].geometry.vertices(), 70000);
}

// One row of the table. For a row with geometry the number of positions is compared before the
// values, so the row has to list each float: vertices times components.
struct VocabularyCase {
  const char *what;
  Commands commands;
  long primitive;    // of the only geometry; -1: no geometry item
  int components;    // of its positions
  Floats positions;  // empty: not checked
  std::array<float, 3> pen;
};

TEST_F(SketchReplay, TheVocabularyGivesItsVerticesAndMovesThePen) {
  // Positions are expected after the transform, the pen before it: gltranslate 1 2 3 with point 0
  // 0 0 gives a vertex at 1 2 3 and a pen at 0 0 0. Missing numbers count as 0, so glscale 2
  // scales by 2 0 0 and takes 1 1 1 to 2 0 0. Once a width other than 1 was set, vertices carry
  // the width as a fourth component, even after going back to 1.
  const VocabularyCase cases[] = {
      {"glbegin without a word draws lines", {"glbegin", "glvertex 0 0 0", "glvertex 1 0 0", "glend"}, GL_LINES, 3,
       {0, 0, 0, 1, 0, 0}, {1, 0, 0}},
      {"glbegin with an unknown word draws lines", {"glbegin blobs", "glvertex 0 0 0", "glvertex 0 2 0", "glend"},
       GL_LINES, 3, {0, 0, 0, 0, 2, 0}, {0, 2, 0}},
      {"glbegin tri_fan", {"glbegin tri_fan", "glvertex 0 0 0", "glvertex 1 0 0", "glvertex 0 1 0", "glend"},
       GL_TRIANGLE_FAN, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 0}},
      {"glvertex outside glbegin moves the pen", {"glvertex 1 2 3", "line 1 0 0"}, GL_LINES, 3, {1, 2, 3, 2, 2, 3},
       {2, 2, 3}},
      {"glscale with one number flattens y and z", {"glscale 2", "point 1 1 1"}, GL_POINTS, 3, {2, 0, 0}, {1, 1, 1}},
      {"gltranslate moves what follows", {"gltranslate 1 2 3", "point 0 0 0"}, GL_POINTS, 3, {1, 2, 3}, {0, 0, 0}},
      {"glrotate about z", {"glrotate 90 0 0 1", "point 1 0 0"}, GL_POINTS, 3, {0, 1, 0}, {1, 0, 0}},
      {"glrotate with the angle alone rotates nothing", {"glrotate 90", "point 1 2 3"}, GL_POINTS, 3, {1, 2, 3},
       {1, 2, 3}},
      {"glpopmatrix restores the transform", {"glpushmatrix", "gltranslate 1 0 0", "glpopmatrix", "point 1 1 1"},
       GL_POINTS, 3, {1, 1, 1}, {1, 1, 1}},
      {"glpopmatrix on an empty stack does nothing", {"gltranslate 1 0 0", "glpopmatrix", "point 0 0 0"}, GL_POINTS, 3,
       {1, 0, 0}, {0, 0, 0}},
      {"gllinewidth 2 widens the vertices", {"gllinewidth 2", "point 1 1 1"}, GL_POINTS, 4, {1, 1, 1, 2}, {1, 1, 1}},
      {"gllinewidth 1 afterwards keeps them wide", {"gllinewidth 2", "gllinewidth 1", "point 1 1 1"}, GL_POINTS, 4,
       {1, 1, 1, 1}, {1, 1, 1}},
      {"gllinewidth 1 alone keeps three components", {"gllinewidth 1", "point 1 1 1"}, GL_POINTS, 3, {1, 1, 1},
       {1, 1, 1}},
      {"glrect is a fan and leaves the pen", {"moveto 5 5 5", "glrect 0 0 1 2"}, GL_TRIANGLE_FAN, 3,
       {0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0}, {5, 5, 5}},
      {"quad", {"quad 0 0 0 1 0 0 1 1 0 0 1 0"}, 7, 3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 0}},
      {"framequad", {"framequad 0 0 0 1 0 0 1 1 0 0 1 0"}, GL_LINE_LOOP, 3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0},
       {0, 1, 0}},
      {"tri", {"tri 0 0 0 1 0 0 0 1 0"}, GL_TRIANGLES, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 0}},
      {"frametri", {"frametri 0 0 0 1 0 0 0 1 0"}, GL_LINE_LOOP, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 0}},
      {"linesegment", {"linesegment 1 0 0 2 0 0"}, GL_LINES, 3, {1, 0, 0, 2, 0, 0}, {2, 0, 0}},
      {"lineto starts at the pen", {"moveto 1 1 0", "lineto 2 2 0"}, GL_LINES, 3, {1, 1, 0, 2, 2, 0}, {2, 2, 0}},
      {"line is relative to the pen", {"moveto 1 1 0", "line 1 0 0", "line 0 1 0"}, GL_LINES, 3,
       {1, 1, 0, 2, 1, 0, 2, 1, 0, 2, 2, 0}, {2, 2, 0}},
      {"move adds to the pen", {"moveto 1 1 1", "move 1 2 3"}, -1, 0, {}, {2, 3, 4}},
      {"moveto with missing numbers takes 0", {"moveto 7"}, -1, 0, {}, {7, 0, 0}},
      {"glend outside a primitive does nothing", {"glend", "point 1 0 0"}, GL_POINTS, 3, {1, 0, 0}, {1, 0, 0}},
  };
  // Rows count on starting with an identity transform and three-component vertices. A translation
  // or a width left over from an earlier row would shift or widen the vertices of later ones.
  for (const VocabularyCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Item> items = drawn(c.commands);
    // GL_POINTS is 0, so only a negative value can stand for a row without geometry.
    if (c.primitive < 0) {
      EXPECT_TRUE(items.empty());
    } else {
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].geometry.primitive, c.primitive);
      EXPECT_EQ(items[0].geometry.components, c.components);
      // Has to stop the test on a mismatch, since the loop below indexes both arrays by the
      // expected size.
      ASSERT_EQ(items[0].geometry.position.size(), c.positions.size());
      // The tolerance is for rows such as glrotate 90, where sine and cosine in floating point
      // need not give an exact 0 or 1.
      for (size_t k = 0; k < c.positions.size(); ++k) EXPECT_NEAR(items[0].geometry.position[k], c.positions[k], 1e-6) << k;
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(sketch_->state.pen[k], c.pen[(size_t)k]) << k;
  }
}

TEST_F(SketchReplay, GlcolorFillsMissingComponentsAndColoursTheVertices) {
  const std::vector<Item> items = drawn({"glcolor 0.5", "point 0 0 0", "glbegin points", "glcolor 0 1 0 0.5",
                                         "glvertex 1 0 0", "glend"});
  ASSERT_EQ(items.size(), 1u);
  // Both points land in one geometry, yet keep the colour current when they were added. For the
  // first, glcolor 0.5 sets red alone: green and blue become 0 and alpha 1.
  EXPECT_EQ(items[0].geometry.color, (Floats{0.5f, 0, 0, 1, 0, 1, 0, 0.5f}));
  // The item's own colour is the last one set, not the first.
  EXPECT_EQ(items[0].color, (std::array<float, 4>{0, 1, 0, 0.5f}));
}

TEST_F(SketchReplay, GlnormalAndGltexcoordActOnlyInsideAPrimitive) {
  const std::vector<Item> items = drawn({"glnormal 0 1 0", "gltexcoord 0.5 0.5", "glbegin points", "glnormal 1 0 0",
                                         "gltexcoord 0.25 0.75", "glvertex 0 0 0", "glend"});
  ASSERT_EQ(items.size(), 1u);
  // Three floats for the single vertex: the normal sent before glbegin adds no entry, and the one
  // sent inside is used.
  EXPECT_EQ(items[0].geometry.normal, (Floats{1, 0, 0}));
  EXPECT_EQ(items[0].geometry.texcoord, (Floats{0.25f, 0.75f}));
}

TEST_F(SketchReplay, PushAndPopLeaveTheTransformFlagSet) {
  drawn({"glpushmatrix", "gltranslate 1 0 0", "glpopmatrix"});
  // The flag stays 1 although the matrix is back to identity, so it cannot be read as "the
  // transform differs from identity".
  EXPECT_EQ(sketch_->state.transform_flag, 1);
  // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(sketch_->state.transform.m[k], k % 5 == 0 ? 1.f : 0.f) << k;
}

TEST_F(SketchReplay, ShapeSettings) {
  struct Case {
    const char *command;
    std::array<int64_t, 4> slices;
    int64_t primitive;
  };
  // Missing slice counts take the first number, so 10 5 becomes 10 5 10 10 and 1 2 3 becomes 1 2 3
  // 1; with no number at all they become 0. An unknown primitive word gives 8. The shapeprim rows
  // expect 25 slices again, although the rows before them set other counts.
  const Case cases[] = {
      {"shapeslice 10 5", {10, 5, 10, 10}, 8},   {"shapeslice 10", {10, 10, 10, 10}, 8},
      {"shapeslice 1 2 3", {1, 2, 3, 1}, 8},     {"shapeslice 1 2 3 4", {1, 2, 3, 4}, 8},
      {"shapeslice", {0, 0, 0, 0}, 8},           {"shapeprim triangles", {25, 25, 25, 25}, 4},
      {"shapeprim blobs", {25, 25, 25, 25}, 8},  {"shapeprim point_sprite", {25, 25, 25, 25}, 8},
      {"shapeprim tri_grid", {25, 25, 25, 25}, 5}, {"shapeprim points", {25, 25, 25, 25}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    drawn({c.command});
    for (int k = 0; k < 4; ++k) EXPECT_EQ(sketch_->state.slices[k], c.slices[(size_t)k]) << k;
    EXPECT_EQ(sketch_->state.shape_prim, c.primitive);
  }
}

}  // namespace
