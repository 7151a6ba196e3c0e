// Sketch strokes, read back from the draw items: line strips through the
// points, flat ribbons with outlines, ribbons in space, their colours and
// widths along the stroke, and the stroke parameters.
#include <algorithm>

#include "engine/objects/sketch/stroke_internal.h"
#include "tests/engine/objects/sketch/sketch_testing.h"

namespace {

using sketchtest::Frame;
using sketchtest::Geometry;
using sketchtest::Item;
using Commands = std::vector<std::string>;

// Ribbon strokes can give two draw items, the ribbon and its outline, so the tests here look an
// item up by its primitive and do not depend on the order of the items.
class Strokes : public Frame {
 protected:
  // Gives the first geometry with this primitive, or null when there is none. The pointer leads
  // into the given items, so the caller has to keep the vector in a variable while it uses the
  // result.
  const Geometry *find(const std::vector<Item> &items, long primitive) {
    for (const Item &i : items)
      if (i.hasGeometry && i.geometry.primitive == primitive) return &i.geometry;
    return nullptr;
  }
};

// Measures the width of a ribbon when given the two vertices of one pair, and the gap between its
// ends in the closed case.
double distance(const std::array<float, 3> &a, const std::array<float, 3> &b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A tent of three points, so two spans. Each span is sampled at 21 places with both ends included,
// which is where the 42 vertices in the tests below come from. With straight spans y equals x on
// the whole first half.
const Commands kThree = {"strokepoint 0 0 0", "strokepoint 1 1 0", "strokepoint 2 0 0"};

// The place of a parameter matters: those in "before" arrive ahead of the first point and so hold
// for every point, while those in "after" arrive when all points are already stored but the stroke
// is still open.
Commands stroke(const char *style, Commands before, const Commands &points, Commands after = {}) {
  Commands out = {std::string("beginstroke ") + style};
  out.insert(out.end(), before.begin(), before.end());
  out.insert(out.end(), points.begin(), points.end());
  out.insert(out.end(), after.begin(), after.end());
  out.push_back("endstroke");
  return out;
}

TEST_F(Strokes, ALineStrokeIsOneStripThroughItsEnds) {
  const std::vector<Item> items = drawn(stroke("line", {}, kThree));
  ASSERT_EQ(items.size(), 1u);
  const Geometry &g = items[0].geometry;
  EXPECT_EQ(g.primitive, GL_LINE_STRIP);
  ASSERT_EQ(g.vertices(), 42);
  EXPECT_EQ(g.at(0), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(g.at(41), (std::array<float, 3>{2, 0, 0}));
  EXPECT_LT(g.at(20)[1], 1.f) << "a cubic passes near, not through, the middle point";
}

TEST_F(Strokes, OrderOneIsThePolyline) {
  const std::vector<Item> items = drawn(stroke("line", {"strokeparam order 1"}, kThree));
  ASSERT_EQ(items.size(), 1u);
  const Geometry &g = items[0].geometry;
  ASSERT_EQ(g.vertices(), 42);
  // Samples 20 and 21 are the end of the first span and the start of the second. Both fall on the
  // middle point, because the join is sampled once from each side.
  EXPECT_EQ(g.at(20), (std::array<float, 3>{1, 1, 0}));
  EXPECT_EQ(g.at(21), (std::array<float, 3>{1, 1, 0}));
  // The first span runs from (0, 0) to (1, 1), so each of its 21 samples must have equal x and y.
  // A curve that bends anywhere in the span fails here.
  for (long k = 0; k < 21; ++k) EXPECT_NEAR(g.at(k)[1], g.at(k)[0], 1e-6);
}

TEST_F(Strokes, AColourBeforeTheFirstPointColoursAllAndOneLaterVariesAlongTheStroke) {
  std::vector<Item> items = drawn(stroke("line", {"strokeparam color 1 0 0 1"}, kThree));
  ASSERT_EQ(items.size(), 1u);
  const std::vector<float> &all = items[0].geometry.color;
  ASSERT_EQ(all.size(), 42u * 4);
  // Colours are four floats per vertex: k * 4 is the red of vertex k and k * 4 + 2 its blue.
  for (size_t k = 0; k < 42; ++k) EXPECT_EQ(all[k * 4], 1.f) << k;
  // The second colour is sent after two points, so only the third point is blue. The samples must
  // then go from red at vertex 0 to blue at vertex 41.
  items = drawn({"beginstroke line", "strokeparam color 1 0 0 1", "strokepoint 0 0 0", "strokepoint 1 1 0",
                 "strokeparam color 0 0 1 1", "strokepoint 2 0 0", "endstroke"});
  ASSERT_EQ(items.size(), 1u);
  const std::vector<float> &c = items[0].geometry.color;
  ASSERT_EQ(c.size(), 42u * 4);
  EXPECT_EQ(c[0], 1.f);
  EXPECT_EQ(c[2], 0.f);
  EXPECT_NEAR(c[41 * 4 + 2], 1.f, 1e-6);
  EXPECT_NEAR(c[41 * 4], 0.f, 1e-6);
  // The slack of 1e-6 lets equal neighbours and rounding through. Equal neighbours do occur, for
  // instance where both samples of a join carry the same colour.
  for (size_t k = 1; k < 42; ++k) EXPECT_GE(c[k * 4 + 2] + 1e-6, c[(k - 1) * 4 + 2]) << "blue grows along the stroke";
}

TEST_F(Strokes, Basic2dRibbonsAndOutlines) {
  struct Case {
    const char *what;
    Commands commands;
    bool outline;
    // The full distance between the two edges, not the offset from the middle line to one edge:
    // scale 0.2 means the vertices of a pair lie 0.2 apart.
    double width;
  };
  // In the last case the point (1, 0) comes twice, and with order 1 the span between the two has
  // no length and so no direction of its own. Its pairs reach the full width only if the normal of
  // the span before is carried on.
  const Case cases[] = {
      {"the default width with its outline", stroke("basic2d", {}, kThree), true, 0.001},
      {"outline 0 removes the outline", stroke("basic2d", {"strokeparam outline 0"}, kThree), false, 0.001},
      {"scale 0.2 before the first point", stroke("basic2d", {"strokeparam scale 0.2"}, kThree), true, 0.2},
      {"two identical samples keep the previous normal",
       stroke("basic2d", {"strokeparam scale 0.2", "strokeparam order 1"},
              {"strokepoint 0 0", "strokepoint 1 0", "strokepoint 1 0", "strokepoint 2 0"}),
       true, 0.2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Item> items = drawn(c.commands);
    const Geometry *ribbon = find(items, GL_TRIANGLE_STRIP);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(find(items, GL_LINE_LOOP) != nullptr, c.outline);
    EXPECT_EQ(items.size(), c.outline ? 2u : 1u);
    // Vertices come in pairs, one on each edge for every sample of the curve, so an odd count
    // would mean that a pair is broken and the width check below would measure across samples.
    ASSERT_EQ(ribbon->vertices() % 2, 0);
    for (long k = 0; k + 1 < ribbon->vertices(); k += 2) {
      EXPECT_EQ(ribbon->at(k)[2], 0.f);
      // The tolerance is five percent of the width, so it suits both sizes in the table: 0.00005
      // for the default 0.001 and 0.01 for 0.2.
      EXPECT_NEAR(distance(ribbon->at(k), ribbon->at(k + 1)), c.width, c.width * 0.05) << "pair " << k / 2;
    }
    if (c.outline) {
      const Geometry *outline = find(items, GL_LINE_LOOP);
      // The loop has as many vertices as the ribbon has on both of its edges together.
      EXPECT_EQ(outline->vertices(), ribbon->vertices());
      ASSERT_FALSE(outline->color.empty());
      // None of the cases sets a colour, and the outline is then opaque black. Only the last
      // vertex is compared.
      EXPECT_EQ(std::vector<float>(outline->color.end() - 4, outline->color.end()), (std::vector<float>{0, 0, 0, 1}));
    }
  }
}

// Covers both sides of one rule: an outline colour set with "outcolor" is kept when "color"
// arrives later, and without "outcolor" the outline takes the stroke's colour.
TEST_F(Strokes, AGivenOutlineColourStaysWhenTheColourChanges) {
  const std::vector<Item> items =
      drawn(stroke("basic2d", {"strokeparam outcolor 0 1 0 1"}, kThree, {"strokeparam color 1 0 0 1"}));
  const Geometry *outline = find(items, GL_LINE_LOOP);
  ASSERT_NE(outline, nullptr);
  // The bound k + 3 makes sure a whole colour of four floats is left before it is read. Red must
  // stay 0 and green 1 at every vertex, although the stroke turned red after its last point.
  for (size_t k = 0; k + 3 < outline->color.size(); k += 4) {
    EXPECT_EQ(outline->color[k], 0.f) << k / 4;
    EXPECT_EQ(outline->color[k + 1], 1.f) << k / 4;
  }
  const std::vector<Item> plain = drawn(stroke("basic2d", {"strokeparam color 1 0 0 1"}, kThree));
  const Geometry *follows = find(plain, GL_LINE_LOOP);
  ASSERT_NE(follows, nullptr);
  EXPECT_EQ(std::vector<float>(follows->color.end() - 4, follows->color.end()), (std::vector<float>{1, 0, 0, 1}));
}

// All three points have z 0, so the ribbon must widen within that plane and its normals must stand
// upright on it.
TEST_F(Strokes, Basic3dInThePlaneHasFlatOffsetsAndNormalsAlongZ) {
  const std::vector<Item> items = drawn(stroke("basic3d", {"strokeparam scale 0.2"}, kThree));
  ASSERT_EQ(items.size(), 1u);
  const Geometry &g = items[0].geometry;
  EXPECT_EQ(g.primitive, GL_TRIANGLE_STRIP);
  // 42 samples times two edges give 84 vertices, each with a normal of three floats.
  ASSERT_EQ(g.vertices(), 84);
  ASSERT_EQ(g.normal.size(), 84u * 3);
  for (long k = 0; k < 84; ++k) {
    EXPECT_EQ(g.at(k)[2], 0.f) << k;
    EXPECT_EQ(g.normal[(size_t)k * 3], 0.f) << k;
    EXPECT_EQ(g.normal[(size_t)k * 3 + 1], 0.f) << k;
    // The absolute value accepts normals towards either side of the plane; the test does not fix
    // which one is the front.
    EXPECT_EQ(std::fabs(g.normal[(size_t)k * 3 + 2]), 1.f) << k;
  }
  for (long k = 0; k < 84; k += 2) EXPECT_NEAR(distance(g.at(k), g.at(k + 1)), 0.2, 0.01) << k;
}

// Without an open stroke the commands draw nothing. A second "beginstroke" closes the first stroke
// as if "endstroke" had come, so the first one is kept and not dropped.
TEST_F(Strokes, StrokeCommandsOutsideAStrokeAndANewBeginEndingTheOpenOne) {
  EXPECT_TRUE(drawn({"strokepoint 1 1 1", "strokeparam color 1 0 0 1", "endstroke"}).empty());
  const std::vector<Item> items = drawn({"beginstroke line", "strokepoint 0 0 0", "strokepoint 1 0 0",
                                         "beginstroke line", "strokepoint 0 1 0", "strokepoint 1 1 0", "endstroke"});
  ASSERT_EQ(items.size(), 1u);
  const Geometry &g = items[0].geometry;
  ASSERT_EQ(g.vertices(), 42);
  // Each stroke has two points, hence one span of 21 samples. Vertex 20 is the end of the first
  // stroke and vertex 21 the start of the second, both in the same geometry.
  EXPECT_EQ(g.at(20), (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(g.at(21), (std::array<float, 3>{0, 1, 0}));
  // No vertex of the 42 can have this index, so it stands apart from the vertices as a marker.
  // There are two of them for the two strokes.
  EXPECT_EQ(std::count(g.index.begin(), g.index.end(), 0xFFFFFFFFu), 2);
}

// One point has no span, so there is no direction to widen across. The result must be no item at
// all, not an item without vertices.
TEST_F(Strokes, ASinglePointRibbonEmitsNothing) {
  EXPECT_TRUE(drawn(stroke("basic2d", {}, {"strokepoint 1 1"})).empty());
  EXPECT_TRUE(drawn(stroke("basic3d", {}, {"strokepoint 1 1 1"})).empty());
}

TEST_F(Strokes, AClosedRibbonEndsWhereItStarts) {
  const std::vector<Item> items = drawn(stroke("basic2d", {"strokeparam closed", "strokeparam outline 0"},
                                               {"strokepoint 0 0", "strokepoint 1 0", "strokepoint 1 1", "strokepoint 0 1"}));
  ASSERT_EQ(items.size(), 1u);
  const Geometry &g = items[0].geometry;
  // Closing adds a span from the last point back to the first, so four points give four spans and
  // not three: 4 spans times 21 samples times 2 edges is 168 vertices.
  ASSERT_EQ(g.vertices(), 4 * 21 * 2);
  // The last pair starts at vertex 166, so both vertices compared here lie on the same edge.
  const auto first = g.at(0), last = g.at(g.vertices() - 2);
  EXPECT_NEAR(distance(first, last), 0, 0.002);
}

// Makes the stroke object directly, without a sketch, so that its fields can be read after each
// parameter. The owner lives on the stack and has to outlast the stroke, which is freed at the end
// of the test.
TEST_F(Strokes, ParametersStoreTheirLimits) {
  t_rvx_gl_cmd_state owner{};
  auto *x = static_cast<t_rvx_gl_stroke *>(rvx_object_new(gensym("rvx_gl_stroke_basic2d"), &owner));
  ASSERT_NE(x, nullptr);
  // Parses the text into atoms and sends them as the sketch command would arrive. Starting from a
  // count of 0 and a null pointer makes the parser allocate the atoms, so they are freed here
  // after each call.
  auto param = [&](const char *text) {
    long n = 0;
    t_atom *a = nullptr;
    atom_setparse(&n, &a, text);
    object_method(x, gensym("strokeparam"), (void *)(t_ptr_int)n, a);
    if (a) sysmem_freeptr(a);
  };
  // Values out of range are moved to the nearest limit and not refused: order 100 is stored as 64
  // and order 0 as 1.
  param("order 100");
  EXPECT_EQ(x->curve->orders[0], 64);
  EXPECT_EQ(x->curve->orders[2], -1);
  param("order 0");
  EXPECT_EQ(x->curve->orders[0], 1);
  param("segments 0");
  EXPECT_EQ(x->segments, 1);
  // "slices" writes the same field as "segments".
  param("slices 7");
  EXPECT_EQ(x->segments, 7);
  // The flags are remembered so that "rotate" and "wobble" can be shown to change neither them nor
  // the segment count set just before.
  const int64_t flags = x->flags;
  param("rotate 45");
  param("wobble 1");
  EXPECT_EQ(x->flags, flags);
  EXPECT_EQ(x->segments, 7);
  // Sent without a value, "closed" sets a bit on the stroke and another one on its curve.
  param("closed");
  EXPECT_EQ(x->flags & STROKE_CLOSED, STROKE_CLOSED);
  EXPECT_EQ(x->curve->flags & SPLINE_CLOSED, SPLINE_CLOSED);
  object_free(x);
}

TEST_F(Strokes, AThickRibbonShowsOnTheScreen) {
  setText(sketch_, "position", "0 0 -2");
  drawn(stroke("basic2d", {"strokeparam scale 0.6", "strokeparam color 1 1 0 1", "strokeparam outline 0"},
               {"strokepoint -1.5 0", "strokepoint 0 0", "strokepoint 1.5 0"}));
  // Three pixels of one column: row 24 lies on the yellow ribbon, and rows 2 and 45 lie beyond its
  // two edges, where the background must still show.
  EXPECT_EQ(rgb(32, 24), (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(rgb(32, 2), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(32, 45), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace

namespace {

// A texture on the sketch: ribbons get (t, 0) on the left edge and (t, 1)
// on the right; without one they get no texture coordinates.
TEST_F(Strokes, ATextureOnTheSketchGivesRibbonsTheirSides) {
  std::vector<Item> items = drawn(stroke("basic2d", {"strokeparam outline 0"}, {"strokepoint 0 0", "strokepoint 1 0"}));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].geometry.texcoord.empty());
  auto *tex = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_texture"), nullptr));
  ASSERT_NE(tex, nullptr);
  keep(tex);
  rvx_object_register(tex, gensym("stroke_texture"));
  setText(sketch_, "texture", "stroke_texture");
  // Both styles must give the same coordinates; they differ here only in the number of coordinates
  // a point takes.
  for (const char *style : {"basic2d", "basic3d"}) {
    SCOPED_TRACE(style);
    const bool flat = std::string(style) == "basic2d";
    items = drawn(stroke(style, {"strokeparam outline 0", "strokeparam texture 0.25"},
                         {flat ? "strokepoint 0 0" : "strokepoint 0 0 0", flat ? "strokepoint 1 0" : "strokepoint 1 0 0"},
                         {"strokeparam texture 0.75"}));
    ASSERT_EQ(items.size(), 1u);
    const std::vector<float> &st = items[0].geometry.texcoord;
    // 21 samples times two edges times two coordinates. The even floats are t along the stroke and
    // the odd ones the side, 0 for even vertices and 1 for odd ones.
    ASSERT_EQ(st.size(), 21u * 2 * 2);
    for (size_t k = 0; k < 42; ++k) EXPECT_EQ(st[k * 2 + 1], (float)(k % 2)) << k;
    EXPECT_NEAR(st[0], 0.25f, 1e-6);
    EXPECT_NEAR(st[41 * 2], 0.25f, 1e-6) << "the points keep the value they were added with";
  }
}

}  // namespace
