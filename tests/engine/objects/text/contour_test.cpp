// Glyph outlines as contours: path elements split at their moves, curves
// flattened to their step count, y negated, every contour reversed with
// outset directions, and a real "O" of the font source as two contours of
// opposite winding.
#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/text/FTContour.h"
#include "engine/objects/text/FTVectoriser.h"
#include "tests/engine/objects/text/font_testing.h"
#include "tests/support/test_console.h"

namespace {

using vek::FTContour;
using vek::FTPoint;
using vek::FTVectoriser;

// The last field is the element's type: 0 for a move, 1 a line, 2 a quadratic, 3 a cubic, 4 a
// close. Coordinates fill the floats from the left, control points first, so the end point sits in
// the last pair used.
t_jgraphics_path_elem move(float x, float y) { return {x, y, 0, 0, 0, 0, 0}; }
t_jgraphics_path_elem line(float x, float y) { return {x, y, 0, 0, 0, 0, 1}; }
t_jgraphics_path_elem quad(float cx, float cy, float x, float y) { return {cx, cy, x, y, 0, 0, 2}; }
t_jgraphics_path_elem cubic(float ax, float ay, float bx, float by, float x, float y) {
  return {ax, ay, bx, by, x, y, 3};
}
t_jgraphics_path_elem closing() { return {0, 0, 0, 0, 0, 0, 4}; }
// Type 7 is none of the types above, and its coordinates are nonzero so that a point wrongly taken
// from it would show up in the contour.
t_jgraphics_path_elem unknown() { return {5, 5, 5, 5, 5, 5, 7}; }

// A slot holding the elements as the font source leaves them.
struct Slot {
  std::vector<t_jgraphics_path_elem> elems;
  vek::_FT_GlyphSlot_ slot = {};
  // The slot borrows the vector's buffer rather than copying it, so it is valid only while this
  // object lives and its elements are neither resized nor moved. A copied Slot would still point
  // into the buffer of the one it was copied from.
  Slot(std::vector<t_jgraphics_path_elem> e, float precision = 1.0f) : elems(std::move(e)) {
    slot.elems = elems.data();
    slot.n_elems = (int64_t)elems.size();
    // One contour per move, whether or not the path closes it; an empty list gives 0.
    for (const auto &x : elems) slot.n_contours += x.type == 0;
    slot.flags = 4;
    slot.precision = precision;
    slot.format = vek::FT_GLYPH_FORMAT_OUTLINE;
  }
};

// Shoelace formula: the sign tells the winding, positive for counter-clockwise with y up. The
// square (0,0), (10,0), (10,10), (0,10) sums to 0 + 100 + 100 + 0, so its area is 100. The index
// wraps to join the last point to the first, and without points the loop is skipped and 0
// returned.
double area(const FTContour &c) {
  double a = 0;
  const size_t n = c.PointCount();
  for (size_t i = 0; i < n; ++i) {
    const FTPoint &p = c.Point(i), &q = c.Point((i + 1) % n);
    a += p.X() * q.Y() - q.X() * p.Y();
  }
  return a / 2;
}

class Contours : public ::testing::Test {
 protected:
  void SetUp() override { fonttest::startFonts(); }
};

TEST_F(Contours, PointCountsFromPathElements) {
  struct Case {
    const char *what;
    std::vector<t_jgraphics_path_elem> elems;
    float precision;
    size_t points;
  };
  // In these cases a single curve of s steps comes to s + 2 points, its start included: 17 gives
  // 19, 29 gives 31 and 1 gives 3. Setting the low bit keeps s odd and at least 1, which is why
  // the tiny precision still yields three points.
  const std::vector<Case> cases = {
      {"a square: the close is dropped", {move(0, 0), line(10, 0), line(10, 10), line(0, 10), closing()}, 1, 4},
      {"a square back to its start: the start is not added again",
       {move(0, 0), line(10, 0), line(10, 10), line(0, 10), line(0, 0), closing()},
       1,
       4},
      // Midpoint 0.25 from the start: s = 16 | 1 = 17, so 18 samples and the end.
      {"a quadratic at precision 1", {move(0, 0), quad(0.25f, 0, 0.5f, 0)}, 1, 19},
      {"a quadratic at precision 0.01: s = 1", {move(0, 0), quad(0.25f, 0, 0.5f, 0)}, 0.01f, 3},
      {"a quadratic at precision 10^6 takes the most steps", {move(0, 0), quad(0.25f, 0, 0.5f, 0)}, 1e6f,
       (size_t)FTContour::kMaxSteps + 2},
      // Midpoint (0 + 1.5 + 1.5 + 0.5) / 8 = 0.4375 from the start: s = 28 | 1.
      {"a cubic", {move(0, 0), cubic(0.5f, 0, 0.5f, 0, 0.5f, 0)}, 1, 31},
      {"no elements", {}, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the vectoriser so that it is destroyed after it; the slot passed below
    // points into this object.
    Slot s(c.elems, c.precision);
    FTVectoriser v(&s.slot);
    EXPECT_EQ(v.ContourCount(), (size_t)s.slot.n_contours);
    EXPECT_EQ(v.PointCount(), c.points);
    EXPECT_EQ(v.ContourFlag(), 4);
    // The index one past the last contour is answered with null; with no elements that is index 0.
    EXPECT_EQ(v.Contour(v.ContourCount()), nullptr);
  }
}

TEST_F(Contours, UnknownElementsAreSaidAndSkipped) {
  zel::test::TestConsole console;
  const std::vector<t_jgraphics_path_elem> e = {move(0, 0), line(10, 0), unknown(), line(10, 10)};
  FTContour c(e.data(), (long)e.size(), 1);
  ASSERT_EQ(c.PointCount(), 3u);
  // A contour built directly keeps the order of its path, so the line after the unknown element is
  // the third point, with its y negated.
  EXPECT_EQ(c.Point(2), FTPoint(10, -10, 0));
  int said = 0;
  for (const auto &l : console.lines()) said += l.text == "rvx.gl.text: bad path data";
  EXPECT_EQ(said, 1);
}

TEST_F(Contours, YIsNegatedAndSplitAtEveryMove) {
  // The first contour is closed and the second left open, and both must come out with three
  // points. The first, (2,3), (4,5), (6,3), becomes (6,-3), (4,-5), (2,-3).
  Slot s({move(2, 3), line(4, 5), line(6, 3), closing(), move(20, 0), line(30, 0), line(30, 10)});
  FTVectoriser v(&s.slot);
  ASSERT_EQ(v.ContourCount(), 2u);
  // Reversed by the parity: the last point first.
  ASSERT_EQ(v.Contour(0)->PointCount(), 3u);
  EXPECT_EQ(v.Contour(0)->Point(0), FTPoint(6, -3, 0));
  EXPECT_EQ(v.Contour(0)->Point(2), FTPoint(2, -3, 0));
  ASSERT_EQ(v.Contour(1)->PointCount(), 3u);
  EXPECT_EQ(v.Contour(1)->Point(0), FTPoint(30, -10, 0));
}

TEST_F(Contours, ParityTurnsAHostCounterClockwiseContourBack) {
  // Counter-clockwise with the host's axes (y down): positive shoelace area.
  const std::vector<t_jgraphics_path_elem> e = {move(0, 0), line(10, 0), line(10, 10), line(0, 10)};
  FTContour c(e.data(), (long)e.size(), 1);
  ASSERT_EQ(c.PointCount(), 4u);
  EXPECT_LT(area(c), 0) << "clockwise once y is negated";
  // Before this call the area is -100, as negating y mirrors the square; reversing the order of
  // the points brings it to +100.
  c.SetParity(0);
  EXPECT_GT(area(c), 0);
}

TEST_F(Contours, OutsetsOfRightAngledCornersAreOneFromBothEdges) {
  const std::vector<t_jgraphics_path_elem> e = {move(0, 0), line(10, 0), line(10, 10), line(0, 10)};
  FTContour c(e.data(), (long)e.size(), 1);
  c.SetParity(0);
  for (size_t i = 0; i < c.PointCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::fabs(c.Outset(i).X()), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(c.Outset(i).Y()), 1.0, 1e-9);
    // To the right of the way round: inwards on this counter-clockwise square.
    const FTPoint moved = c.Point(i) + c.Outset(i) - FTPoint(5, -5, 0);
    const FTPoint corner = c.Point(i) - FTPoint(5, -5, 0);
    EXPECT_LT(std::fabs(moved.X()) + std::fabs(moved.Y()), std::fabs(corner.X()) + std::fabs(corner.Y()));
  }
  EXPECT_EQ(c.FrontPoint(0), c.Point(0)) << "no front list yet";
  // Factors of different size and sign, so that mixing up the front and back lists, or dropping
  // the sign, would be noticed.
  c.buildFrontOutset(0.5f);
  c.buildBackOutset(-2.0f);
  for (size_t i = 0; i < c.PointCount(); ++i) {
    EXPECT_EQ(c.FrontPoint(i), c.Point(i) + c.Outset(i) * 0.5f);
    EXPECT_EQ(c.BackPoint(i), c.Point(i) + c.Outset(i) * -2.0f);
  }
}

TEST_F(Contours, DegenerateCornersGetFiniteOutsets) {
  // A spike turning fully back, and a contour of one point.
  const std::vector<t_jgraphics_path_elem> spike = {move(0, 0), line(10, 0), line(0, 0.0f)};
  const std::vector<t_jgraphics_path_elem> dot = {move(3, 3), line(3, 3)};
  // The spike's two edges run in exactly opposite directions, so a mitred corner has no finite
  // length there. The dot's line ends where it began, which leaves edges of length zero with no
  // direction to normalise.
  for (const auto *e : {&spike, &dot}) {
    FTContour c(e->data(), (long)e->size(), 1);
    c.SetParity(0);
    for (size_t i = 0; i < c.PointCount(); ++i) {
      EXPECT_TRUE(std::isfinite(c.Outset(i).X()));
      EXPECT_TRUE(std::isfinite(c.Outset(i).Y()));
    }
  }
}

TEST_F(Contours, AnOOfTheFontSourceIsTwoContoursOfOppositeWinding) {
  ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
  fonttest::Target *t = fonttest::makeTarget("3d");
  vek::FT_Face face = nullptr;
  ASSERT_EQ(vek::FT_New_Face(nullptr, "Liberation Sans", 0, &face, &t->ob), 0);
  vek::FT_Set_Char_Size(face, 0, 1, 72, 72);
  vek::FT_Load_Glyph(face, 'O', 0);
  FTVectoriser v(face->glyph);
  ASSERT_EQ(v.ContourCount(), 2u);
  EXPECT_GT(v.Contour(0)->PointCount(), 8u);
  EXPECT_GT(v.Contour(1)->PointCount(), 8u);
  // The product is negative just when the signs differ, so the test depends neither on which
  // contour comes first nor on which is the outer one.
  EXPECT_LT(area(*v.Contour(0)) * area(*v.Contour(1)), 0);
  // A space has no contours.
  vek::FT_Load_Glyph(face, ' ', 0);
  FTVectoriser space(face->glyph);
  EXPECT_EQ(space.ContourCount(), 0u);
  EXPECT_EQ(space.PointCount(), 0u);
  // The face was made over the target's object, so it goes first; the font target is then cleared
  // before the object it names is freed.
  vek::FT_Done_Face(face);
  vek::setFontTarget(nullptr);
  object_free(t);
}

}  // namespace
