// Text layouts and text in a context: empty boxes, baselines, cutting and
// wrapping, centring, character boxes, the current point after text, text
// as outlines, and the caller's source kept.

#include <cmath>

#include "graphics/jfont_internal.h"
#include "tests/graphics/graphics_testing.h"

namespace {

using zel::test::Graphics;
using zel::test::pixel;
using zel::test::Rgba8;

// Fixture that makes a size 12 font and an unset layout for each test. TearDown undoes SetUp
// backwards: the layout goes before the font it was set with, and the base fixture goes last.
class TextLayout : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    font_ = jfont_create("Liberation Sans", 0, 0, 12);
    layout_ = jtextlayout_create();
  }
  void TearDown() override {
    jtextlayout_destroy(layout_);
    jfont_destroy(font_);
    Graphics::TearDown();
  }
  // The count starts at -1, so a call that fails to write it cannot pass for an empty layout's 0.
  t_atom_long lines() {
    t_atom_long n = -1;
    jtextlayout_measuretext(layout_, 0, -1, 1, nullptr, nullptr, &n);
    return n;
  }
  // A helper that returns a value cannot use ASSERT, so after a failed read the -1 rectangle goes
  // back to the caller's own checks.
  t_rect charbox(long i) {
    t_rect r = {-1, -1, -1, -1};
    EXPECT_EQ(jtextlayout_getcharbox(layout_, i, &r), 0);
    return r;
  }
  double ascent() {
    t_jgraphics_font_extents e;
    jfont_extents(font_, &e);
    return e.ascent;
  }

  t_jfont *font_ = nullptr;
  t_jtextlayout *layout_ = nullptr;
};

// Each size is tried on a layout that already holds Hello, so the zero width or height must clear
// the old glyphs and not merely add none.
TEST_F(TextLayout, ZeroWidthOrHeightLeavesItEmpty) {
  for (const auto &size : {std::pair<double, double>{0, 50}, {50, 0}}) {
    jtextlayout_set(layout_, "Hello", font_, 0, 0, 100, 50, 9, 0);
    ASSERT_GT(jtextlayout_getnumchars(layout_), 0);
    jtextlayout_set(layout_, "Hello", font_, 0, 0, size.first, size.second, 9, 0);
    EXPECT_EQ(jtextlayout_getnumchars(layout_), 0);
    EXPECT_EQ(lines(), 0);
  }
  double w = -1, h = -1;
  t_atom_long n = -1;
  jfont_text_measuretext_wrapped(font_, "Hello world", 0, 1, &w, &h, &n);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(n, 0);
}

TEST_F(TextLayout, TopLeftTextStartsOnTheRoundedAscent) {
  EXPECT_NEAR(ascent(), 12.0, 0.01);
  jtextlayout_set(layout_, "Hello", font_, 10.4, 20, 200, 50, 9, 0);
  ASSERT_EQ(jtextlayout_getnumchars(layout_), 5);
  const t_rect first = charbox(0);
  // Across, 10.4 is rounded to 10. Down the page it is the baseline that is rounded: 20 + 12 gives
  // 32, and the box's top lies one ascent above it.
  EXPECT_EQ(first.x, 10);
  EXPECT_NEAR(first.y + ascent(), 32, 1e-4) << "baseline at round(20 + ascent)";
  EXPECT_NEAR(first.height, 14.809, 1e-3);
  t_atom_long c = 0;
  EXPECT_EQ(jtextlayout_getchar(layout_, 1, &c), 0);
  EXPECT_EQ(c, 'e');
}

// Hi has glyphs 0 and 1, so 2 is the first index past the end. The 7s show that a refused read
// leaves the caller's variable as it was.
TEST_F(TextLayout, IndexOutsideTheGlyphsReadsNothing) {
  jtextlayout_set(layout_, "Hi", font_, 0, 0, 100, 50, 9, 0);
  for (long i : {-1L, 2L, 1000L}) {
    SCOPED_TRACE(i);
    t_rect r = {7, 7, 7, 7};
    EXPECT_EQ(jtextlayout_getcharbox(layout_, i, &r), -1);
    EXPECT_EQ(r.x, 7);
    t_atom_long c = 7;
    EXPECT_EQ(jtextlayout_getchar(layout_, i, &c), -1);
    EXPECT_EQ(c, 7);
  }
  EXPECT_EQ(jtextlayout_getcharbox(nullptr, 0, nullptr), -1);
}

// The same text and box are laid out three times with a different last argument: 3 cuts with an
// ellipsis, 0 wraps, 1 cuts without one.
TEST_F(TextLayout, OneLineWithEllipsisStaysOnOneLineAndWrappingDoesNot) {
  const char *text = "A rather long line of text that cannot fit";
  jtextlayout_set(layout_, text, font_, 0, 0, 80, 100, 9, 3);
  EXPECT_EQ(lines(), 1);
  const t_atom_long n = jtextlayout_getnumchars(layout_);
  ASSERT_GT(n, 0);
  // JUCE's curtailed line ends in three full stops.
  for (t_atom_long i = n - 3; i < n; ++i) {
    t_atom_long c = 0;
    jtextlayout_getchar(layout_, (long)i, &c);
    EXPECT_EQ(c, '.') << i;
  }
  double w = 0;
  jtextlayout_measuretext(layout_, 0, -1, 0, &w, nullptr, nullptr);
  EXPECT_LE(w, 80.5);

  jtextlayout_set(layout_, text, font_, 0, 0, 80, 100, 9, 0);
  EXPECT_GT(lines(), 1);
  jtextlayout_set(layout_, text, font_, 0, 0, 80, 100, 9, 1);
  EXPECT_EQ(lines(), 1) << "cut without an ellipsis";
}

// The box is 200 by 100, so its middle lies at x 100, y 50. Across, the first glyph's left edge
// plus half the measured width must come to 100.
TEST_F(TextLayout, VerticallyCentredTextIsCentredInTheBox) {
  jtextlayout_set(layout_, "Middle", font_, 0, 0, 200, 100, 32, 0);
  ASSERT_GT(jtextlayout_getnumchars(layout_), 0);
  const t_rect box = charbox(0);
  EXPECT_NEAR(box.y + box.height / 2, 50, 1.0);
  jtextlayout_set(layout_, "Middle", font_, 0, 0, 200, 100, 36, 1);
  double w = 0;
  jtextlayout_measuretext(layout_, 0, -1, 1, &w, nullptr, nullptr);
  EXPECT_NEAR(charbox(0).x + w / 2, 100, 1.0) << "centred both ways";
}

TEST_F(TextLayout, FirstCharacterBoxAtTheOriginIsWithinHalfAPixelOfZero) {
  jtextlayout_set(layout_, "Box", font_, 0, 0, 100, 50, 9, 0);
  // The top is the rounded baseline less the ascent, so rounding moves it by at most half a pixel
  // from the 0 asked for.
  EXPECT_LE(std::fabs(charbox(0).y), 0.5);
}

TEST_F(TextLayout, DrawingKeepsTheSourceAndPaintsInTheLayoutsColour) {
  t_jsurface *s = surface(120, 30);
  t_jgraphics *g = context(s);
  jgraphics_set_source_rgba(g, 0, 1, 0, 1);
  const t_jrgba red = {1, 0, 0, 1};
  jtextlayout_settextcolor(layout_, &red);
  jtextlayout_set(layout_, "MMMM", font_, 2, 2, 116, 26, 9, 0);
  jtextlayout_draw(layout_, g);
  zel::test::savePicture(s, "textlayout.png");
  int redPixels = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) redPixels += pixel(s, x, y) == Rgba8{255, 0, 0, 255};
  EXPECT_GT(redPixels, 20);
  // No source is set again before this fill. Pixel 0, 0 lies outside the layout's box, which
  // starts at 2, 2.
  jgraphics_rectangle(g, 0, 0, 1, 1);
  jgraphics_fill(g);
  EXPECT_EQ(pixel(s, 0, 0), (Rgba8{0, 255, 0, 255})) << "the source is the caller's green again";
}

TEST_F(TextLayout, ShowTextAdvancesTheCurrentPointAndContinues) {
  t_jsurface *s = surface(200, 40);
  t_jgraphics *g = context(s);
  jgraphics_select_jfont(g, font_);
  double width = 0;
  jgraphics_text_measure(g, "Hello", &width, nullptr);
  ASSERT_GT(width, 10);
  jgraphics_move_to(g, 10, 25);
  jgraphics_show_text(g, "Hello");
  double x = 0, y = 0;
  jgraphics_get_current_point(g, &x, &y);
  EXPECT_NEAR(x, 10 + width, 0.5);
  EXPECT_NEAR(y, 25, 1e-4);
  // Without a new move_to the second word starts where the first ended. The errors of two words
  // may add up, hence twice the tolerance.
  jgraphics_show_text(g, "Hello");
  jgraphics_get_current_point(g, &x, &y);
  EXPECT_NEAR(x, 10 + 2 * width, 1.0);
}

TEST_F(TextLayout, TextPathFillsTheSamePixelsAsShowText) {
  t_jsurface *shown = surface(100, 30), *filled = surface(100, 30);
  t_jgraphics *a = context(shown), *b = context(filled);
  for (t_jgraphics *g : {a, b}) {
    jgraphics_select_jfont(g, font_);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_move_to(g, 5, 20);
  }
  jgraphics_show_text(a, "Path");
  jgraphics_text_path(b, "Path");
  jgraphics_fill(b);
  // A pixel differs when the two alphas are more than 64 apart, which leaves slack for smoothed
  // edges. One such pixel is allowed for every 20 painted, so 200 painted allow 10. Two blank
  // pictures would agree, so more than 30 painted pixels are required too.
  int painted = 0, differing = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const int p = pixel(shown, x, y).a, q = pixel(filled, x, y).a;
      painted += p > 128;
      differing += std::abs(p - q) > 64;
    }
  EXPECT_GT(painted, 30);
  EXPECT_LE(differing, painted / 20) << "outlines cover the glyphs' pixels";
}

TEST_F(TextLayout, WrappedMeasureCountsLines) {
  double w = 0, h = 0;
  t_atom_long n = 0;
  jfont_text_measuretext_wrapped(font_, "one two three four five six", 50, 0, &w, &h, &n);
  EXPECT_GT(n, 2);
  EXPECT_LE(w, 50.5);
  // 14.809 is the height of one line in this font, so 3 lines should come to about 44.4.
  EXPECT_NEAR(h, n * 14.809, 3);
}

TEST_F(TextLayout, CreatePathHoldsTheOutlines) {
  jtextlayout_set(layout_, "O", font_, 0, 0, 100, 50, 9, 0);
  t_jpath *p = jtextlayout_createpath(layout_);
  const auto bounds = jgraphics_juce_path_from_path(p).getBounds();
  EXPECT_GT(bounds.getWidth(), 5);
  EXPECT_GT(bounds.getBottom(), 5);
  // The caller destroys the path. A null layout also gives a path, an empty one, that is destroyed
  // in the same way.
  jgraphics_path_destroy(p);
  t_jpath *empty = jtextlayout_createpath(nullptr);
  EXPECT_TRUE(jgraphics_juce_path_from_path(empty).isEmpty());
  jgraphics_path_destroy(empty);
}

}  // namespace
