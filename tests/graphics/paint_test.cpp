// Painting, checked in pixels: strokes and dashes under transforms, clips,
// one-call alphas, groups on view and image contexts, fast drawing.

#include <limits>
#include <vector>

#include "tests/graphics/graphics_testing.h"

namespace {

using zel::test::Graphics;
using zel::test::pixel;
using zel::test::Rgba8;

// Comparing with these checks all four channels at once, which suits pixels that are fully painted
// or untouched; where an edge may be blended, the tests compare alpha alone.
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kClear{0, 0, 0, 0};

// Rows of column x whose alpha is at least half.
int coveredRows(t_jsurface *s, int x) {
  int n = 0;
  // The comparison adds 0 or 1 for each row, so the result is a total: two separate bands of 3
  // rows count the same as one band of 6.
  for (int y = 0; y < jgraphics_image_surface_get_height(s); ++y) n += pixel(s, x, y).a >= 128;
  return n;
}

// The row as runs of on (alpha >= 128) and off pixels, from x0 to x1.
std::string runs(t_jsurface *s, int y, int x0, int x1) {
  // x1 is exclusive, so the string has x1 - x0 characters: 4 to 40 gives 36.
  std::string out;
  for (int x = x0; x < x1; ++x) out += pixel(s, x, y).a >= 128 ? '#' : '.';
  return out;
}

// The parameter is true for a dashed stroke and false for a solid one; both must meet the same
// pixel checks.
class Strokes : public Graphics, public ::testing::WithParamInterface<bool> {};

TEST_P(Strokes, WidthFollowsTheTransformDashedOrNot) {
  t_jsurface *s = surface(60, 40);
  t_jgraphics *g = context(s);
  // The scale comes before the path because points are mapped as they are added. User y 10 becomes
  // device y 20, and a width of 3 becomes 6 pixels, rows 17 to 22. The line starts at device x 4
  // and its first dash is 8 pixels long, so column 8 is painted with dashes or without.
  jgraphics_scale(g, 2, 2);
  jgraphics_set_line_width(g, 3);
  if (GetParam()) {
    const double dashes[] = {4, 2};
    jgraphics_set_dash(g, dashes, 2, 0);
  }
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_move_to(g, 2, 10);
  jgraphics_line_to(g, 28, 10);
  jgraphics_stroke(g);
  EXPECT_EQ(coveredRows(s, 8), 6);
  EXPECT_EQ(pixel(s, 8, 17), kRed);
  EXPECT_EQ(pixel(s, 8, 22), kRed);
  EXPECT_EQ(pixel(s, 8, 23).a, 0);
  EXPECT_TRUE(g->path.isEmpty()) << "a stroke clears the path";
}

INSTANTIATE_TEST_SUITE_P(Dashed, Strokes, ::testing::Bool());

TEST_F(Graphics, DashesScaleWithTheTransformAndIgnoreTheOffset) {
  std::string seen[2];
  for (int i = 0; i < 2; ++i) {
    t_jsurface *s = surface(60, 20);
    t_jgraphics *g = context(s);
    jgraphics_scale(g, 2, 2);
    const double dashes[] = {4, 2};
    // An offset of 3 that counted would start the line inside the first dash, leaving 2 pixels of
    // it before the first gap, and the second string would differ from the first.
    jgraphics_set_dash(g, dashes, 2, i == 0 ? 0 : 3);
    // At device y 10 the line's centre is the border between rows 9 and 10, so row 10 belongs to
    // its lower half. No width is set, so the test relies on the default covering at least half of
    // that row.
    jgraphics_move_to(g, 2, 5);
    jgraphics_line_to(g, 28, 5);
    jgraphics_stroke(g);
    // The window opens at the line's first pixel and holds 36 pixels, which is three periods of 8
    // on and 4 off.
    seen[i] = runs(s, 10, 4, 40);
  }
  EXPECT_EQ(seen[0], "########....########....########....");
  EXPECT_EQ(seen[1], seen[0]);
}

TEST_F(Graphics, DashCountZeroMakesStrokesSolidAgain) {
  t_jsurface *s = surface(40, 10);
  t_jgraphics *g = context(s);
  const double dashes[] = {2, 2};
  jgraphics_set_dash(g, dashes, 2, 0);
  // A count of 0 goes with a null array here, so no lengths may be read. If the earlier {2, 2}
  // stayed in force, the row would show gaps of 2 pixels.
  jgraphics_set_dash(g, nullptr, 0, 0);
  jgraphics_set_line_width(g, 2);
  jgraphics_move_to(g, 0, 5);
  jgraphics_line_to(g, 40, 5);
  jgraphics_stroke(g);
  EXPECT_EQ(runs(s, 5, 0, 40), std::string(40, '#'));
}

// Dashing with an array of none but lengths <= 0, or with one not finite,
// never ends in JUCE (it skips lengths <= 0 and never moves on a NaN): such
// arrays stroke solid, a hang fails by the test's timeout. Zero lengths
// among positive ones still dash.
TEST_F(Graphics, DashArraysThatNeverAdvanceStrokeSolid) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 1e300 is finite as a double but beyond the range of float, the type of JUCE's dash lengths, so
  // it is expected to act like the infinite ones. {4, 0, 0, 4} reads as 4 on, 0 off, 0 on, 4 off,
  // which still leaves gaps.
  const struct {
    std::vector<double> dashes;
    bool solid;
  } rows[] = {{{0}, true},         {{0, 0}, true},    {{-2, -3}, true}, {{0, -1}, true},
              {{nan}, true},       {{4, nan}, true},  {{inf, 2}, true}, {{2, -inf}, true},
              {{1e300, 2}, true},  {{4, 0, 0, 4}, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.dashes));
    t_jsurface *s = surface(40, 10);
    t_jgraphics *g = context(s);
    jgraphics_set_line_width(g, 2);
    jgraphics_set_dash(g, row.dashes.data(), (int)row.dashes.size(), 0);
    jgraphics_move_to(g, 0, 5);
    jgraphics_line_to(g, 40, 5);
    jgraphics_stroke(g);
    // A row marked as not solid passes with a single gap anywhere; its exact pattern is not
    // compared, only printed on failure.
    EXPECT_EQ(runs(s, 5, 0, 40) == std::string(40, '#'), row.solid) << runs(s, 5, 0, 40);
  }
}

// Lengths above 0 so short against the path that adding them no longer
// moves JUCE's float position along it dash for ever, and a million dashes
// or more along one path take JUCE too long: such patterns stroke solid.
// A hang fails by the test's timeout.
TEST_F(Graphics, DashesTooShortForTheirPathStrokeSolid) {
  // The outcome depends on the lengths and the path together. 0.02 up to 1e5 makes five million
  // dashes, so it goes solid. {0.1, 0.1, 4, 2} up to 1e4 repeats every 6.2 pixels, about 6,500
  // lengths, and still dashes. 1e-7 beside a gap of 4 also dashes, since the gap moves the
  // position on.
  const struct {
    const char *name;
    std::vector<double> dashes;
    double pathEnd;  // the line runs from x 0 to here, at y 5
    bool solid;
  } rows[] = {
      {"a millionth of a pixel", {1e-6}, 40, true},
      {"two tenth-millionths", {1e-7, 1e-7}, 40, true},
      {"a fiftieth of a pixel to a hundred thousand", {0.02, 0.02}, 1e5, true},
      {"a short dash beside a long gap", {1e-7, 4}, 40, false},
      {"whole pixels to a thousand", {4, 2}, 1000, false},
      {"a tenth of a pixel to ten thousand", {0.1, 0.1, 4, 2}, 1e4, false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    t_jsurface *s = surface(40, 10);
    t_jgraphics *g = context(s);
    jgraphics_set_line_width(g, 2);
    jgraphics_set_dash(g, row.dashes.data(), (int)row.dashes.size(), 0);
    jgraphics_move_to(g, 0, 5);
    // The line may run far past the 40 pixel surface. Its whole length counts towards the number
    // of dashes, though only the visible start is read back.
    jgraphics_line_to(g, row.pathEnd, 5);
    jgraphics_stroke(g);
    EXPECT_EQ(runs(s, 5, 0, 40) == std::string(40, '#'), row.solid) << runs(s, 5, 0, 40);
  }
}

TEST_F(Graphics, ClipIsTruncatedToWholePixels) {
  t_jsurface *s = surface(20, 20);
  t_jgraphics *g = context(s);
  // Each number is cut down on its own: 0.9 to 0 and 10.6 to 10, which leaves pixels 0 to 9.
  // Rounding to nearest would lose pixel 0 and let pixel 10 in.
  jgraphics_clip(g, 0.9, 0.9, 10.6, 10.6);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_rectangle_fill_fast(g, 0, 0, 20, 20);
  EXPECT_EQ(pixel(s, 0, 0), kRed);
  EXPECT_EQ(pixel(s, 9, 9), kRed);
  EXPECT_EQ(pixel(s, 10, 10), kClear);
  EXPECT_EQ(pixel(s, 10, 0), kClear);
}

TEST_F(Graphics, ClipLastsUntilTheMatchingRestore) {
  t_jsurface *s = surface(20, 20);
  t_jgraphics *g = context(s);
  jgraphics_save(g);
  jgraphics_clip(g, 0, 0, 5, 5);
  jgraphics_restore(g);
  // No source colour has been set, so this paints with the context's default, and only alpha is
  // checked. Pixel 15, 15 lies well outside the 5 by 5 clip and is reached only if the restore
  // lifted it.
  jgraphics_rectangle_fill_fast(g, 0, 0, 20, 20);
  EXPECT_EQ(pixel(s, 15, 15).a, 255);
}

TEST_F(Graphics, AlphaOfOneCallNeverCarriesIntoTheNext) {
  t_jsurface *s = surface(30, 30);
  t_jgraphics *g = context(s);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_rectangle(g, 5, 5, 20, 20);
  jgraphics_fill_with_alpha(g, 0.5);
  EXPECT_TRUE(g->path.isEmpty());
  // The fill has cleared the path, so the rectangle must be built again for the stroke.
  jgraphics_rectangle(g, 5, 5, 20, 20);
  jgraphics_set_line_width(g, 2);
  jgraphics_stroke(g);
  // Half of 255 rounds to 128 in the middle, which the stroke does not touch. The stroke is 2 wide
  // and centred on x 5, so it covers pixels 4 and 5. Had the 0.5 carried over, blending over the
  // half-filled pixel would give about 192 there instead of 255.
  EXPECT_EQ(pixel(s, 15, 15).a, 128);
  EXPECT_EQ(pixel(s, 5, 15).a, 255);
  EXPECT_EQ(pixel(s, 15, 5), kRed);
}

TEST_F(Graphics, PreservingFillKeepsThePathAndEvenOddLeavesAHole) {
  t_jsurface *s = surface(30, 30);
  t_jgraphics *g = context(s);
  // Pixel 15, 15 lies in both rectangles, and an even number of enclosing outlines counts as
  // outside. The hit tests below must follow the same rule, and they need the path, which is why
  // the fill has to preserve it.
  jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_EVEN_ODD);
  jgraphics_rectangle(g, 0, 0, 30, 30);
  jgraphics_rectangle(g, 10, 10, 10, 10);
  jgraphics_fill_preserve(g);
  EXPECT_FALSE(g->path.isEmpty());
  EXPECT_EQ(pixel(s, 5, 5).a, 255);
  EXPECT_EQ(pixel(s, 15, 15).a, 0);
  EXPECT_EQ(jgraphics_in_fill(g, 15, 15), 0);
  EXPECT_EQ(jgraphics_in_fill(g, 5, 5), 1);
}

TEST_F(Graphics, GroupOnAZoomedViewIsDeviceSizedAndPaintsBackInPlace) {
  juce::Image image(juce::Image::ARGB, 200, 100, true);
  {
    juce::Graphics jg(image);
    // A view of 100 by 50 at zoom 2 needs a group of 200 by 100 device pixels; a group of view
    // size would lose resolution when painted back.
    t_jgraphics *g = jgraphics_create_internal(jg, juce::AffineTransform::scale(2), 100, 50);
    jgraphics_push_group(g);
    t_jsurface *group = jgraphics_get_group_target(g);
    EXPECT_EQ(jgraphics_image_surface_get_width(group), 200);
    EXPECT_EQ(jgraphics_image_surface_get_height(group), 100);
    EXPECT_NE(group, jgraphics_get_target(g));
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_rectangle(g, 10, 10, 20, 10);
    jgraphics_fill(g);
    EXPECT_EQ(pixel(image, 30, 30).a, 0) << "nothing reaches the view before the pop";
    jgraphics_pop_group_to_source(g);
    jgraphics_paint(g);
    // The context is destroyed while the juce::Graphics it draws through is still in scope.
    jgraphics_destroy(g);
  }
  // The user rectangle 10, 10, 20, 10 lands on device x 20 to 59 and y 20 to 39. The checks lie
  // just inside and just outside that box, so a zoom applied twice or not at all on the way back
  // would fail them.
  EXPECT_EQ(pixel(image, 21, 21), kRed);
  EXPECT_EQ(pixel(image, 58, 38), kRed);
  EXPECT_EQ(pixel(image, 62, 30).a, 0);
  EXPECT_EQ(pixel(image, 30, 42).a, 0);
  EXPECT_EQ(pixel(image, 15, 15).a, 0);
}

TEST_F(Graphics, GroupOnAnImageContextKeepsWhatIsDrawn) {
  t_jsurface *s = surface(40, 30);
  t_jgraphics *g = context(s);
  jgraphics_push_group(g);
  EXPECT_EQ(jgraphics_image_surface_get_width(jgraphics_get_group_target(g)), 40);
  EXPECT_EQ(jgraphics_image_surface_get_height(jgraphics_get_group_target(g)), 30);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_rectangle(g, 20, 10, 10, 10);
  jgraphics_fill(g);
  jgraphics_pop_group_to_source(g);
  // The pop must make the surface the target again, or the paint that follows would not reach it.
  EXPECT_EQ(jgraphics_get_group_target(g), s);
  jgraphics_paint_with_alpha(g, 0.5);
  EXPECT_EQ(pixel(s, 25, 15).a, 128);
  // The halved alpha leaves red at 255, so pixel() reports the colour without alpha multiplied
  // into it.
  EXPECT_EQ(pixel(s, 25, 15).r, 255);
  EXPECT_EQ(pixel(s, 5, 5).a, 0);
}

TEST_F(Graphics, PopGroupSurfaceHandsTheImageToTheCaller) {
  t_jsurface *s = surface(10, 10);
  t_jgraphics *g = context(s);
  jgraphics_push_group(g);
  jgraphics_rectangle_fill_fast(g, 0, 0, 5, 5);
  t_jsurface *group = jgraphics_pop_group_surface(g);
  // This one is an assertion because the lines below read the group and then destroy it, which
  // must not happen to the context's own surface.
  ASSERT_NE(group, s);
  EXPECT_EQ(pixel(group, 2, 2).a, 255);
  // Popping to a surface paints nothing back; the caller now owns the image and has to destroy it.
  EXPECT_EQ(pixel(s, 2, 2).a, 0);
  jgraphics_surface_destroy(group);
}

TEST_F(Graphics, FastDrawingMapsThroughBothTransforms) {
  t_jsurface *s = surface(40, 40);
  t_jgraphics *g = jgraphics_create_zoomed(s, 2);
  // The translation is in user units and the zoom applies after it: user x 0 becomes (0 + 2) * 2 =
  // 4 and x 5 becomes 14, so the fill covers pixels 4 to 13 across and 0 to 9 down.
  jgraphics_translate(g, 2, 0);
  jgraphics_set_source_rgba(g, 0, 0, 1, 1);
  jgraphics_rectangle_fill_fast(g, 0, 0, 5, 5);
  EXPECT_EQ(pixel(s, 4, 0).b, 255);
  EXPECT_EQ(pixel(s, 13, 9).b, 255);
  EXPECT_EQ(pixel(s, 14, 9).a, 0);
  EXPECT_EQ(pixel(s, 3, 0).a, 0);
  jgraphics_rectangle_fill_fast(g, 0, 10, 0, 5);
  // This must be read before the outline is drawn, since the outline's top edge covers the same
  // pixel.
  EXPECT_EQ(pixel(s, 5, 21).a, 0) << "no width, nothing drawn";
  jgraphics_rectangle_draw_fast(g, 0, 10, 8, 8, 1);
  // The box starts at device x 4 and its line grows inwards, over pixels 4 and 5; a line centred
  // on the edge would miss pixel 5.
  EXPECT_EQ(pixel(s, 4, 25).a, 255) << "outline, 2 device pixels";
  EXPECT_EQ(pixel(s, 5, 25).a, 255);
  EXPECT_EQ(pixel(s, 10, 28).a, 0) << "inside stays empty";
  jgraphics_destroy(g);
}

TEST_F(Graphics, ImageDrawingUsesTheFastColoursAlpha) {
  t_jsurface *img = surface(4, 4);
  {
    t_jgraphics *ig = context(img);
    jgraphics_set_source_rgba(ig, 0, 1, 0, 1);
    jgraphics_paint(ig);
  }
  t_jsurface *s = surface(20, 20);
  t_jgraphics *g = context(s);
  // Black at half alpha shows which part of the source colour matters: the image stays green and
  // only its alpha is halved.
  jgraphics_set_source_rgba(g, 0, 0, 0, 0.5);
  jgraphics_image_surface_draw(g, img, {0, 0, 4, 4}, {4, 4, 8, 8});
  EXPECT_NEAR(pixel(s, 6, 6).a, 128, 1);
  EXPECT_EQ(pixel(s, 6, 6).g, 255);
  EXPECT_EQ(pixel(s, 13, 13).a, 0);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_translate(g, 15, 15);
  jgraphics_image_surface_draw_fast(g, img);
  EXPECT_EQ(pixel(s, 16, 16), (Rgba8{0, 255, 0, 255}));
}

TEST_F(Graphics, CoordinatesThatAreNotFiniteDrawNothing) {
  t_jsurface *s = surface(20, 20);
  t_jgraphics *g = context(s);
  const double nan = std::nan(""), inf = INFINITY;
  jgraphics_move_to(g, 0, 0);
  // With this point left out, the path is a single line and has no area to fill. Replacing the NaN
  // with 0 would make a triangle and paint pixels.
  jgraphics_line_to(g, nan, 5);
  jgraphics_line_to(g, 10, 10);
  jgraphics_fill(g);
  jgraphics_rectangle(g, 0, 0, inf, 5);
  jgraphics_stroke(g);
  jgraphics_rectangle_fill_fast(g, nan, 0, 5, 5);
  jgraphics_rectangle_fill_fast(g, 0, 0, inf, 5);
  jgraphics_line_draw_fast(g, 0, 0, inf, 0, 2);
  jgraphics_clip(g, nan, 0, 5, 5);
  // Nothing paints these two arcs, so what counts for them is that the calls return, even with an
  // end angle that is infinite or a start angle of 1e300.
  jgraphics_arc(g, 5, 5, 3, 0, inf);
  jgraphics_arc(g, 5, 5, 3, 1e300, 0);
  jgraphics_diagonal_line_fill(g, 0, 0, 0, 10, 10);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(pixel(s, x, y).a, 0) << x << "," << y;
  // No restore has come after the NaN clip, so this fill also shows that the clip did not close
  // off the area.
  jgraphics_rectangle_fill_fast(g, 0, 0, 5, 5);
  EXPECT_EQ(pixel(s, 2, 2).a, 255) << "the context still draws";
}

TEST_F(Graphics, DiagonalHatchingStrokesLinesDownToTheLeft) {
  t_jsurface *s = surface(40, 40);
  t_jgraphics *g = context(s);
  jgraphics_diagonal_line_fill(g, 2, 0, 0, 40, 40);
  // The first line runs from the origin down to the left, outside; a later
  // one crosses the box at 45 degrees.
  int painted = 0;
  // Faintly touched edge pixels count too, so the loose bounds only tell hatching from an almost
  // empty box and from a solid one of 1600 pixels.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) painted += pixel(s, x, y).a > 0;
  EXPECT_GT(painted, 100);
  EXPECT_LT(painted, 40 * 40);
  t_jgraphics_matrix m;
  jgraphics_get_matrix(g, &m);
  // A leftover turn of 45 degrees would show here as about 0.707.
  EXPECT_DOUBLE_EQ(m.xx, 1) << "the hatching restores the state";
}

}  // namespace
