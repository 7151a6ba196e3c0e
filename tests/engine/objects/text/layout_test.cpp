// The simple layout over a font whose glyphs are all 10 wide and advance
// 10, so that every break is exact: where lines break, where each line is
// placed by the alignment, how justify spreads the rest of a line, and the
// box of the laid-out text.
#include <string>
#include <vector>

#include "engine/objects/text/FTSimpleLayout.h"
#include "tests/engine/objects/text/font_testing.h"

namespace {

using fonttest::RecordingFont;
using vek::FTBBox;
using vek::FTPoint;
using vek::FTSimpleLayout;
namespace FTGL = vek::FTGL;

// operator== compares the positions exactly, without a tolerance. That holds because the glyph
// widths are whole tens and because an expected y is always a multiple of the font's own line
// height.
struct Line {
  std::string text;
  double y;
  std::vector<double> xs;
  bool operator==(const Line &o) const { return text == o.text && y == o.y && xs == o.xs; }
};

std::ostream &operator<<(std::ostream &out, const Line &l) {
  out << "\"" << l.text << "\" at y " << l.y << ", x";
  for (double x : l.xs) out << " " << x;
  return out;
}

// Each test gets a fresh target, font and layout. The layout only points to the font, so the font
// is made and sized first and handed over last.
class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    fonttest::startFonts();
    ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
    target_ = fonttest::makeTarget("3d");
    font_ = std::make_unique<RecordingFont>("Liberation Sans", true);
    ASSERT_TRUE(font_->FaceSize(10));
    // Read after FaceSize, so that it belongs to the size the tests lay out with. The expected y
    // values are built from it.
    lh_ = font_->LineHeight();
    ASSERT_GT(lh_, 0);
    layout_.SetFont(font_.get());
  }
  void TearDown() override {
    // The font target is global. It is cleared before the object is freed, so that it never points
    // to freed memory between tests.
    vek::setFontTarget(nullptr);
    object_free(target_);
  }
  // The rendered glyphs grouped into lines by their y.
  std::vector<Line> render(const char *text) {
    // The font keeps adding to this list, so glyphs of an earlier render would otherwise show up
    // in this one.
    font_->rendered.clear();
    layout_.Render(text);
    std::vector<Line> lines;
    for (const auto &r : font_->rendered) {
      // A y other than the last one opens a new Line. An empty line renders no glyph and so gets
      // no entry: "ab\n\ncd" gives two Lines, and only the y of "cd", two line heights down, shows
      // the gap.
      if (lines.empty() || lines.back().y != r.y) lines.push_back({"", r.y, {}});
      lines.back().text += (char)r.code;
      lines.back().xs.push_back(r.x);
    }
    return lines;
  }
  // The x positions of n glyphs in a row: from(-50, 10) is -50, -40, up to 40, and from(0, 3, 20)
  // is 0, 20, 40.
  static std::vector<double> from(double x, size_t n, double step = 10) {
    std::vector<double> xs;
    for (size_t i = 0; i < n; ++i) xs.push_back(x + step * (double)i);
    return xs;
  }

  fonttest::Target *target_ = nullptr;
  std::unique_ptr<RecordingFont> font_;
  // Declared after font_, and so destroyed before it: the layout never outlives the font it was
  // given.
  FTSimpleLayout layout_;
  double lh_ = 0;
};

TEST_F(Layout, Defaults) {
  FTSimpleLayout fresh;
  EXPECT_EQ(fresh.GetFont(), nullptr);
  EXPECT_EQ(fresh.GetLineLength(), 100.0f);
  EXPECT_EQ(fresh.GetAlignment(), FTGL::ALIGN_LEFT);
  EXPECT_EQ(fresh.GetLineSpacing(), 1.0f);
  EXPECT_EQ(fresh.GetTracking(), 0.0f);
  EXPECT_EQ(fresh.Error(), 0);
  // Without a font there is nothing to compare; the call has to return quietly, and the box below
  // has to be invalid.
  fresh.Render("nothing to render with");
  EXPECT_EQ(fresh.BBox("no font").IsValid(), false);
}

TEST_F(Layout, LinesBreakAtLineLength100) {
  struct Case {
    const char *what;
    const char *text;
    std::vector<Line> lines;
  };
  const double l = 0;  // line offsets are in line heights below
  const std::vector<Case> cases = {
      {"the first c crosses 100: the trailing space stays on line 1",
       "aaaa bbbb cccc",
       {{"aaaa bbbb ", l, from(0, 10)}, {"cccc", -1, from(0, 4)}}},
      {"a word longer than the line breaks before the crossing character",
       "aaaaaaaaaaaa",
       {{"aaaaaaaaaa", l, from(0, 10)}, {"aa", -1, from(0, 2)}}},
      {"a leading newline moves down without output", "\nab", {{"ab", -1, from(0, 2)}}},
      {"two leading newlines", "\n\nab", {{"ab", -2, from(0, 2)}}},
      {"two newlines in a row leave an empty line", "ab\n\ncd", {{"ab", l, from(0, 2)}, {"cd", -2, from(0, 2)}}},
      {"a newline after a space ends the line after the space",
       "ab \ncd",
       {{"ab ", l, from(0, 3)}, {"cd", -1, from(0, 2)}}},
      {"a short text is one line", "ab cd", {{"ab cd", l, from(0, 5)}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Line> expected = c.lines;
    // Turns line numbers into positions, as y falls by one line height a line: -2 becomes -2 *
    // lh_.
    for (Line &e : expected) e.y *= lh_;
    EXPECT_EQ(render(c.text), expected);
  }
}

TEST_F(Layout, AGlyphWiderThanTheLineStandsOnALineOfItsOwn) {
  // Each glyph is 10 wide and the line only 5. The break may neither drop a glyph nor put an empty
  // line before the first one, so "a" stays at y 0.
  layout_.SetLineLength(5);
  const std::vector<Line> expected = {{"a", 0, {0}}, {"b", -lh_, {0}}, {"c", -2 * lh_, {0}}};
  EXPECT_EQ(render("abc"), expected);
  layout_.SetAlignment(FTGL::ALIGN_RIGHT);
  const std::vector<Line> right = {{"a", 0, {-10}}, {"b", -lh_, {-10}}, {"c", -2 * lh_, {-10}}};
  EXPECT_EQ(render("abc"), right) << "each line ends at x 0";
}

TEST_F(Layout, AlignmentPlacesEachLineAboutXZero) {
  struct Case {
    FTGL::TextAlignment alignment;
    // The trailing space counts towards the width. "aaaa bbbb " is 100 wide and starts at -100 / 2
    // = -50 when centred; "cccc" is 40 wide and starts at -20, or at -40 when right-aligned.
    double first, second;  // where "aaaa bbbb " and "cccc" start
  };
  const Case cases[] = {{FTGL::ALIGN_LEFT, 0, 0}, {FTGL::ALIGN_CENTER, -50, -20}, {FTGL::ALIGN_RIGHT, -100, -40}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alignment);
    layout_.SetAlignment(c.alignment);
    const std::vector<Line> expected = {{"aaaa bbbb ", 0, from(c.first, 10)}, {"cccc", -lh_, from(c.second, 4)}};
    EXPECT_EQ(render("aaaa bbbb cccc"), expected);
  }
  // A 40-wide line: centred from -20 to 20, right-aligned from -40 to 0.
  layout_.SetAlignment(FTGL::ALIGN_CENTER);
  EXPECT_EQ(layout_.BBox("aaaa"), FTBBox(FTPoint(-20, 0, 0), FTPoint(20, 10, 0)));
  layout_.SetAlignment(FTGL::ALIGN_RIGHT);
  EXPECT_EQ(layout_.BBox("aaaa"), FTBBox(FTPoint(-40, 0, 0), FTPoint(0, 10, 0)));
}

TEST_F(Layout, ALastCarriedCharacterIsPlacedByItsOwnWidth) {
  layout_.SetAlignment(FTGL::ALIGN_RIGHT);
  const std::vector<Line> expected = {{"aaaa bbbb ", 0, from(-100, 10)}, {"c", -lh_, {-10}}};
  EXPECT_EQ(render("aaaa bbbb c"), expected);
}

TEST_F(Layout, JustifySpreadsTheRestOverTheEndsOfWhiteSpaceRuns) {
  layout_.SetAlignment(FTGL::ALIGN_JUSTIFY);
  // Line 1 "a b c " is 60 wide: 40 spread over two run ends; the last line
  // stays left-aligned.
  const std::vector<Line> expected = {{"a b c ", 0, {0, 10, 40, 50, 80, 90}}, {"dddddddd", -lh_, from(0, 8)}};
  EXPECT_EQ(render("a b c dddddddd"), expected);
  EXPECT_EQ(layout_.GetAlignment(), FTGL::ALIGN_JUSTIFY);
  // A run of several spaces counts once: its end gets all 50.
  const std::vector<Line> runs = {{"a  b ", 0, {0, 10, 20, 80, 90}}, {"ccccccccc", -lh_, from(0, 9)}};
  EXPECT_EQ(render("a  b ccccccccc"), runs);
  // A line without white space gets nothing.
  layout_.SetLineLength(95);
  const std::vector<Line> solid = {{"aaaaaaaaa", 0, from(0, 9)}, {"aaa", -lh_, from(0, 3)}};
  EXPECT_EQ(render("aaaaaaaaaaaa"), solid);
  // The box reaches over the spread width.
  layout_.SetLineLength(100);
  const FTBBox box = layout_.BBox("a b c dddddddd");
  EXPECT_EQ(box.Upper().X(), 100);
}

TEST_F(Layout, TheBoxIsTheUnionOfTheLinesBoxes) {
  layout_.SetAlignment(FTGL::ALIGN_CENTER);
  // Built from the font's own boxes, each moved to where its line starts: -50 for the 100-wide
  // line, and -20 and one line height down for the 40-wide one.
  FTBBox expected = font_->BBox("aaaa bbbb ") + FTPoint(-50, 0, 0);
  expected |= font_->BBox("cccc") + FTPoint(-20, -lh_, 0);
  EXPECT_EQ(layout_.BBox("aaaa bbbb cccc"), expected);
  EXPECT_EQ(layout_.BBox(L"aaaa bbbb cccc"), expected);
  layout_.SetAlignment(FTGL::ALIGN_LEFT);
  FTBBox word = font_->BBox("aaaaaaaaaa");
  word |= font_->BBox("aa") + FTPoint(0, -lh_, 0);
  EXPECT_EQ(layout_.BBox("aaaaaaaaaaaa"), word) << "every rendered glyph is inside";
}

TEST_F(Layout, SpacingTrackingAndTheFontsPen) {
  layout_.SetLineSpacing(2);
  EXPECT_EQ(render("aaaa bbbb cccc").back().y, -2 * lh_);
  layout_.SetLineSpacing(1);
  layout_.SetTracking(2);
  // Tracking 2 takes the advance from 10 to 20 in the font itself, while the layout's getter goes
  // on answering 0.
  EXPECT_EQ(font_->Advance("a"), 20);
  EXPECT_EQ(layout_.GetTracking(), 0);
  // At 20 a glyph "aaa bbb" is 140 wide, so the break at 100 falls before "bbb", and the glyphs
  // stand 20 apart.
  const std::vector<Line> tracked = {{"aaa ", 0, from(0, 4, 20)}, {"bbb", -lh_, from(0, 3, 20)}};
  EXPECT_EQ(render("aaa bbb"), tracked);
  layout_.SetTracking(1);
  // A pen position left in the font by one render would shift every x of the other.
  EXPECT_EQ(render("ab"), render("ab")) << "each render starts at the origin";
}

}  // namespace
