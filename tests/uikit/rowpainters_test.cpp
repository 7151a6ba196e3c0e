// The toolkit's bar and header painters as a user sees them: the find bar
// paints the theme's bar colours as they are at each paint, and a sectioned
// list's triangle is the same wherever a header asks for it.
#include "uikit/rowpainters.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "uikit/FindComponent.h"
#include "uikit/sectionrows.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

// Compares drawing pixel by pixel in off-screen images. For the find bar, the test changes theme
// colours through setColour, then holds one uncovered column of a component snapshot against
// paintBarBackground's own output. For the triangle, three entry points draw into blank images,
// which samePixels compares. The fixture loads the program's colours last, so the colours a test
// sets come on top of them.
void setColour(const char *id, juce::Colour c) {
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(id), &rgba, nullptr, 0, nullptr, nullptr, nullptr);
}

// A column of the component that none of its children covers at any row.
int bareColumn(juce::Component &c) {
  // Searches from the right edge. A child covers x from getX() up to but not including getRight():
  // one at 10 with width 20 covers 10 to 29 and leaves 30 bare. Hidden children do not count, and
  // -1 means no column is free.
  for (int x = c.getWidth() - 1; x >= 0; --x) {
    bool covered = false;
    for (auto *child : c.getChildren())
      if (child->isVisible() && x >= child->getX() && x < child->getRight()) covered = true;
    if (!covered) return x;
  }
  return -1;
}

// The last argument clears the image to transparent; the comparisons need untouched pixels to be
// equal and to have alpha 0.
juce::Image blank(int w, int h) { return juce::Image(juce::Image::ARGB, w, h, true); }

// Pixel x of a is held against x + dx of b. For two images 40 wide and dx 4, columns 0 to 35 of a
// are compared and its last four are left out.
bool samePixels(const juce::Image &a, const juce::Image &b, int dx) {
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x + dx < b.getWidth() && x < a.getWidth(); ++x)
      if (a.getPixelAt(x, y) != b.getPixelAt(x + dx, y)) return false;
  return true;
}

class Painters : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
    ASSERT_TRUE(zel::test::loadProgramColours());
  }
};

TEST_F(Painters, TheFindBarPaintsTheThemeBarColoursReadAtEachPaint) {
  FindComponent bar(true);
  bar.setBounds(0, 0, 600, FindComponent::height);
  const int x = bareColumn(bar);
  ASSERT_GE(x, 0) << "the children leave a column bare";
  // Two fills on the same bar: a colour kept from construction or from the first paint would pass
  // the first round and fail the second.
  const juce::Colour fills[] = {juce::Colour(10, 20, 30), juce::Colour(240, 30, 90)};
  setColour("patcher_tab_top_line", juce::Colour(200, 0, 0));
  setColour("patcher_tab_bottom_line", juce::Colour(0, 0, 200));
  for (juce::Colour fill : fills) {
    SCOPED_TRACE(fill.toDisplayString(false).toStdString());
    setColour("patcher_inactive_tab", fill);
    juce::Image painted = blank(600, FindComponent::height);
    {
      juce::Graphics g(painted);
      zel::uikit::paintBarBackground(g, 600, FindComponent::height, false, false);
    }
    const juce::Image shot = ui::snapshot(bar);
    EXPECT_EQ(shot.getPixelAt(x, FindComponent::height / 2), fill);
    for (int y = 0; y < FindComponent::height; ++y) {
      SCOPED_TRACE(y);
      EXPECT_EQ(shot.getPixelAt(x, y), painted.getPixelAt(x, y)) << "the bar's lines too";
    }
    // Guards the comparison above: were the bar one flat fill, equal columns would say nothing
    // about the lines.
    EXPECT_NE(painted.getPixelAt(x, 1), fill) << "a top line shows";
  }
}

TEST_F(Painters, EveryHeaderDrawsTheSameDisclosureTriangle) {
  const juce::Colour ink(200, 20, 20);
  for (bool open : {true, false}) {
    SCOPED_TRACE(open);
    juce::Image plain = blank(40, 20), inArea = blank(40, 20), listRow = blank(40, 20);
    {
      juce::Graphics g(plain);
      zel::uikit::drawDisclosureTriangle(g, ink, 40, 20, open);
    }
    {
      juce::Graphics g(inArea);
      // The area starts at x = 4, so this triangle is expected four pixels to the right of the
      // plain one.
      zel::uikit::drawDisclosureTriangle(g, juce::Rectangle<float>(4.f, 0.f, 14.f, 20.f), ink, open, false);
    }
    {
      juce::Graphics g(listRow);
      // This form takes the vertical centre, 10 for a row 20 high, instead of the height.
      zel::uikit::fillDisclosureTriangle(g, ink, 20 / 2.0f, open);
    }
    EXPECT_TRUE(samePixels(plain, listRow, 0)) << "a list's header row";
    EXPECT_TRUE(samePixels(plain, inArea, 4)) << "placed from the area's corner";
    // Three empty images would also be equal, so one point inside the triangle must really be
    // inked; the row differs because the open triangle has another shape.
    EXPECT_GT(plain.getPixelAt(13, open ? 12 : 10).getAlpha(), 120);
  }
}

}  // namespace
