// The sketch's shapes, read back from the draw items: vertex counts, the
// points that matter, normals, placement at the pen with the orientation,
// and the subdivisions that give nothing.
#include <algorithm>

#include "tests/engine/objects/sketch/sketch_testing.h"

namespace {

using sketchtest::Frame;
using sketchtest::Geometry;
using sketchtest::Item;
using Commands = std::vector<std::string>;

class SketchShapes : public Frame {};

// Distance from the z axis; z is ignored, so a cone's tip has radius 0 at any height.
double radiusOf(const std::array<float, 3> &p) { return std::sqrt(p[0] * p[0] + p[1] * p[1]); }

// One row of the shape table: the commands to draw, how many items must come back, and a check
// that reads them.
struct ShapeCase {
  const char *what;
  Commands commands;
  size_t geometries;
  // Empty for rows that expect no items. The loop tests it first, since calling an empty
  // std::function throws.
  std::function<void(const std::vector<Item> &)> check;
};

TEST_F(SketchShapes, EachShapeGivesItsVertices) {
  const ShapeCase cases[] = {
      {"circle: a fan of 27 closing on its first point", {"circle"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         EXPECT_EQ(g.primitive, GL_TRIANGLE_FAN);
         // The centre plus 26 rim points, which is 25 steps around.
         ASSERT_EQ(g.vertices(), 27);
         EXPECT_EQ(g.at(0), (std::array<float, 3>{0, 0, 0}));
         // The last rim point repeats the first; the tolerance covers the rounding of sine and
         // cosine after a full turn.
         for (int c = 0; c < 3; ++c) EXPECT_NEAR(g.at(26)[(size_t)c], g.at(1)[(size_t)c], 1e-5);
       }},
      {"framecircle 1 0 180: an open half circle of 26", {"framecircle 1 0 180"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         EXPECT_EQ(g.primitive, GL_LINE_STRIP);
         // The same 25 steps without a centre, spread over half a turn from x = 1 to x = -1.
         ASSERT_EQ(g.vertices(), 26);
         EXPECT_NEAR(g.at(0)[0], 1, 1e-6);
         EXPECT_NEAR(g.at(25)[0], -1, 1e-5);
         EXPECT_NEAR(g.at(25)[1], 0, 1e-5);
         for (long k = 0; k < 26; ++k) EXPECT_GE(g.at(k)[1], -1e-5);
       }},
      {"ellipse 2 is a circle of radius 2", {"ellipse 2"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         ASSERT_EQ(g.vertices(), 27);
         // Starts at 1 because vertex 0 is the centre. The single argument serves as both radii.
         for (long k = 1; k < 27; ++k) EXPECT_NEAR(radiusOf(g.at(k)), 2, 1e-5) << k;
       }},
      {"frameellipse 2 1 has both radii", {"frameellipse 2 1 0 90"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         ASSERT_EQ(g.vertices(), 26);
         // A quarter arc starts on the x axis and ends on the y axis, so each end shows one radius
         // alone.
         EXPECT_NEAR(g.at(0)[0], 2, 1e-6);
         EXPECT_NEAR(g.at(25)[1], 1, 1e-5);
       }},
      {"sphere: one geometry of strips, unit normals", {"shapeslice 8 4", "sphere 2"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         EXPECT_EQ(g.primitive, 8);
         // Stacks times slices plus one, times two: each stack is a strip of vertex pairs whose
         // last pair closes the ring. By the same count, slices of -1 in a later row give 5 x 0 x
         // 2 = 0 vertices, though the item is still made.
         ASSERT_EQ(g.vertices(), 4 * 9 * 2);
         ASSERT_EQ(g.normal.size(), (size_t)g.vertices() * 3);
         for (long k = 0; k < g.vertices(); ++k) {
           const float *n = &g.normal[(size_t)k * 3];
           EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1, 1e-5);
           // On a sphere of radius 2 about the origin each position is twice its normal, so this
           // also proves that the normals point outwards.
           for (int c = 0; c < 3; ++c) EXPECT_NEAR(g.at(k)[(size_t)c], 2 * n[c], 1e-5);
         }
         // The highest 32-bit index is GL's fixed restart mark; four of them mean one for each
         // stack's strip.
         EXPECT_EQ(std::count(g.index.begin(), g.index.end(), 0xFFFFFFFFu), 4);
       }},
      {"sphere with stacks 0 draws nothing", {"shapeslice 25 0", "sphere"}, 0, nullptr},
      {"sphere with slices -1 draws nothing visible", {"shapeslice -1 5", "sphere"}, 1,
       [](const std::vector<Item> &items) { EXPECT_EQ(items[0].geometry.vertices(), 0); }},
      {"cylinder 1 0 is a cone with its tip at z = -1", {"shapeslice 6 3", "cylinder 1 0"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         ASSERT_EQ(g.vertices(), 3 * 7 * 2);
         // The last stack's second vertices are the tip.
         for (long j = 0; j < 7; ++j) {
           // The last of three stacks begins at vertex 2 x 14 = 28, and the second of each pair is
           // odd, so j runs over vertices 29 to 41.
           const auto p = g.at(2 * 7 * 2 + j * 2 + 1);
           EXPECT_NEAR(radiusOf(p), 0, 1e-6);
           EXPECT_NEAR(p[2], -1, 1e-6);
         }
         EXPECT_NEAR(radiusOf(g.at(0)), 1, 1e-6);
         EXPECT_NEAR(g.at(0)[2], 1, 1e-6);
         for (long k = 0; k < g.vertices(); ++k) EXPECT_EQ(g.normal[(size_t)k * 3 + 2], 1.f);
       }},
      {"torus: points on the tube", {"shapeslice 6 6", "torus 1 0.25"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         ASSERT_EQ(g.vertices(), 6 * 7 * 2);
         for (long k = 0; k < g.vertices(); ++k) {
           const auto p = g.at(k);
           // Taking 1 from the distance to the axis measures from the middle of the tube, so every
           // vertex must lie 0.25 from that circle.
           EXPECT_NEAR(std::hypot(radiusOf(p) - 1, p[2]), 0.25, 1e-5);
         }
       }},
      {"cube with slices 1 draws nothing", {"shapeslice 1", "cube"}, 0, nullptr},
      {"cube with slices 2: one row of two pairs per face", {"shapeslice 2", "cube 1 2 3"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         // Six faces of four vertices, so face k starts at vertex 4 x (k - 1).
         ASSERT_EQ(g.vertices(), 24);
         // Face 1 at z = Z, face 2 at -Z, face 3 at y = -Y ...
         EXPECT_EQ(g.at(0)[2], 3.f);
         EXPECT_EQ(g.at(4)[2], -3.f);
         EXPECT_EQ(g.at(8)[1], -2.f);
         EXPECT_EQ(g.at(12)[1], 2.f);
         EXPECT_EQ(g.at(16)[0], -1.f);
         EXPECT_EQ(g.at(20)[0], 1.f);
         // The arguments are half sizes: 1 2 3 reaches from -1 to 1, -2 to 2 and -3 to 3.
         EXPECT_EQ(g.at(0), (std::array<float, 3>{1, -2, 3}));
         EXPECT_EQ(g.at(1), (std::array<float, 3>{1, 2, 3}));
       }},
      {"plane 1 1 0 1 is a triangle", {"shapeslice 1", "plane 1 1 0 1"}, 1,
       [](const std::vector<Item> &items) {
         const Geometry &g = items[0].geometry;
         // Still two pairs as for any plane of one slice, but the lower edge has width 0, so
         // vertices 1 and 3 meet at (0, -1, 0).
         ASSERT_EQ(g.vertices(), 4);
         EXPECT_EQ(g.at(0), (std::array<float, 3>{-1, 1, 0}));
         EXPECT_EQ(g.at(1), (std::array<float, 3>{0, -1, 0}));
         EXPECT_EQ(g.at(2), (std::array<float, 3>{1, 1, 0}));
         EXPECT_EQ(g.at(3), (std::array<float, 3>{0, -1, 0}));
       }},
      {"roundedplane 5 1 is a disc of four quarter fans", {"shapeslice 4 2", "roundedplane 5 1"}, 2,
       [](const std::vector<Item> &items) {
         // The shape gives two items, and the fan is found by its primitive so that their order
         // does not matter. The pointer refers into items and is valid only while that vector
         // lives.
         const Item *fans = nullptr;
         for (const Item &i : items)
           if (i.geometry.primitive == GL_TRIANGLE_FAN) fans = &i;
         ASSERT_NE(fans, nullptr);
         const Geometry &g = fans->geometry;
         // Each quarter has a centre and five arc points, four steps of the shapeslice, so fan f
         // starts at vertex 6 x f.
         ASSERT_EQ(g.vertices(), 4 * (1 + 5));
         double angle = 0;
         for (long f = 0; f < 4; ++f) {
           EXPECT_EQ(g.at(f * 6), (std::array<float, 3>{0, 0, 0})) << f;
           for (long m = 1; m < 6; ++m) EXPECT_NEAR(radiusOf(g.at(f * 6 + m)), 1, 1e-5);
           const auto a = g.at(f * 6 + 1), b = g.at(f * 6 + 5);
           // The angle between a fan's first and last arc point, from cross and dot product. The
           // absolute value makes it independent of the winding, and four quarter turns must add
           // up to a full one.
           angle += std::fabs(std::atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]));
         }
         EXPECT_NEAR(angle, 2 * 3.141592653589793, 1e-4);
       }},
      {"slices 0 emit nothing", {"shapeslice 0 5", "circle", "sphere", "roundedplane", "plane", "torus"}, 0, nullptr},
      {"stacks 0 emit nothing", {"shapeslice 5 0", "cylinder", "torus", "plane", "roundedplane"}, 0, nullptr},
  };
  for (const ShapeCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Item> items = drawn(c.commands);
    // An ASSERT, because the checks index items[0] and a wrong count could take them past the end.
    ASSERT_EQ(items.size(), c.geometries);
    if (c.check) c.check(items);
  }
}

TEST_F(SketchShapes, AShapeIsPlacedAtThePenWithTheOrientationAndKeepsLocalVertices) {
  const std::vector<Item> items = drawn({"moveto 1 2 3", "shapeorient 0 0 90", "circle"});
  ASSERT_EQ(items.size(), 1u);
  // The factor turns degrees into radians.
  const float c = std::cos(90 * 0.017453292f), s = std::sin(90 * 0.017453292f);
  // Stored column by column: the first four numbers are the rotated x axis, and the last four hold
  // the pen's position 1 2 3.
  const std::array<float, 16> expected = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(items[0].matrix[(size_t)k], expected[(size_t)k], 1e-6) << k;
  // The fan's centre is still the origin, since placement lives in the matrix and not in the
  // vertices.
  EXPECT_EQ(items[0].geometry.at(0), (std::array<float, 3>{0, 0, 0}));
  EXPECT_NEAR(items[0].geometry.at(1)[0], 1, 1e-6);
}

TEST_F(SketchShapes, AShapeTooLargeForThe32BitIndicesIsRefused) {
  zel::test::TestConsole console;
  // One argument sets slices and stacks alike, so the sphere would need about 2 x 10^12 vertices,
  // far beyond the 2^32 values of an index. The point after it must still be drawn.
  const std::vector<Item> items = drawn({"shapeslice 1000000", "sphere", "point 0 0 0"});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].geometry.primitive, GL_POINTS);
  const std::vector<std::string> lines = sketchtest::consoleTexts(console);
  // Comparing the whole console shows that the refusal is posted once and nothing else is.
  EXPECT_EQ(lines, (std::vector<std::string>{"rvx.gl.sketch: sphere of 1000000 x 1000000 slices is too large to draw"}));
}

TEST_F(SketchShapes, ShapesFlushWhatCameBeforeAndCarryTheTransform) {
  const std::vector<Item> items = drawn({"shapeslice 4", "gltranslate 0 0 5", "point 0 0 0", "circle", "point 1 0 0"});
  // Two points in a row would share an item; the circle between them ends the first batch, which
  // makes three.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].geometry.position, (std::vector<float>{0, 0, 5}));
  // Unlike the pen's position, the translation is worked into the vertices, so the centre itself
  // reads z = 5.
  EXPECT_EQ(items[1].geometry.at(0), (std::array<float, 3>{0, 0, 5}));
  // The translation stays in force after the shape, so the second point is moved as well.
  EXPECT_EQ(items[2].geometry.position, (std::vector<float>{1, 0, 5}));
}

}  // namespace
