// The console's list component in a real window: what a person sees of
// badges, names, ages and stripes, and what clicks send the viewer box.
#include <gtest/gtest.h>

#include "graphics/jgraphics_internal.h"
#include "tests/tools/console/eventviewer_testing.h"
#include "tools/console/EventViewerComponent.h"

namespace zel::test {
namespace {

namespace ui = zel::test::ui;
using zel::console::EventViewerComponent;
using zel::console::ZelWindowEventViewerModel;

// The colour comes in by value, so the result of a call such as odd() gets an address that the
// conversion can take.
juce::Colour colourOf(t_jrgba c) { return juce_color_from_jrgba(&c); }

// Compares channel by channel and ignores alpha. The tolerance is inclusive: with the default 6, a
// red of 95 is near 101 but not near 102.
bool near(juce::Colour a, juce::Colour b, int tolerance = 6) {
  return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
         std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

class EventViewerComponentTest : public EventViewerTest {
 protected:
  // The view holds a raw pointer to the view model, so it must go first. The view model in turn
  // was built on the fixture's model and owner, so both go before the base class tears those down.
  // Leaving this to the member destructors would be too late, since they run after the base
  // TearDown.
  void TearDown() override {
    view_.reset();
    viewModel_.reset();
    EventViewerTest::TearDown();
  }
  // Post the rows before calling this if they are to be in the first picture. The returned
  // reference is good until TearDown or until the next call replaces the view.
  EventViewerComponent &show(int width = 400, int height = 300) {
    viewModel_ = std::make_unique<ZelWindowEventViewerModel>(model_, &owner_->ob);
    view_ = std::make_unique<EventViewerComponent>(viewModel_.get());
    ui::showOnDesktop(*view_, {50, 50, width, height});
    ui::pump(30);
    return *view_;
  }
  // A row without an on-screen component gives an empty rectangle, so its height reads as 0. The
  // bounds match snapshot coordinates only while the list is scrolled to the top.
  juce::Rectangle<int> rowBounds(int row) {
    auto *c = view_->getListBox().getRowComponentIfOnscreen(row);
    return c ? c->getBounds() : juce::Rectangle<int>();
  }
  // The first x in the row's middle band drawn in about that colour, or -1.
  int firstX(const juce::Image &img, int rowTop, juce::Colour colour, int tolerance = 60) {
    for (int x = 0; x < img.getWidth(); ++x)
      for (int y = rowTop + 4; y < rowTop + 18; ++y)
        if (near(img.getPixelAt(x, y), colour, tolerance)) return x;
    return -1;
  }

  std::unique_ptr<ZelWindowEventViewerModel> viewModel_;
  std::unique_ptr<EventViewerComponent> view_;
};

TEST_F(EventViewerComponentTest, IsBuiltWithLinesOfOneAndAHalfFontHeights) {
  row(nullptr, 0, "x");
  auto &v = show();
  // 22 is the font height times 1.5, cut to an int. The other tests here rely on it: single-line
  // row r starts at y = r * 22 and has its middle at r * 22 + 11.
  EXPECT_EQ(v.getListBox().getLineHeight(), 22);
  EXPECT_EQ(v.getListBox().getName(), "eventviewer");
  EXPECT_EQ(viewModel_->destinationWidth, v.getListBox().getVisibleRowWidth());
  v.getListBox().selectRow(0);
  v.getListBox().selectRangeOfRows(0, 0);
  EXPECT_EQ(v.getTimerInterval(), EventViewerComponent::kAgePeriodMs);
}

TEST_F(EventViewerComponentTest, ABadgeIsABlueEllipseWithAWhiteNumberBeforeTheName) {
  Poster *p = poster(gensym("osc"));
  row(p, 0, "with badge", 3);
  row(p, 0, "without");
  auto &v = show();
  auto img = ui::snapshot(v);
  ui::saveSnapshotIfAsked(v, "eventviewer_badge");
  // Half way down row 0 and near the left end of the ellipse, beside the digit rather than on it.
  EXPECT_TRUE(near(img.getPixelAt(10, 11), juce::Colour(95, 173, 210), 2));
  bool white = false;
  // One nearly white pixel in the middle of the badge is enough, because a thin smoothed digit may
  // have few fully white ones.
  for (int x = 12; x < 22; ++x)
    for (int y = 5; y < 17; ++y) white = white || near(img.getPixelAt(x, y), juce::Colours::white, 10);
  EXPECT_TRUE(white);
  // The badge is as wide as its number plus 4, but at least 0.7 of the line height, which is 0.7 *
  // 22 = 15.4. If that minimum wins, the name is due at (int)(15.4 + 15) = 30 and may start from
  // 30 to 32, the slack being for the blank edge of the first glyph.
  const float badgeWidth = std::max(viewModel_->font.getStringWidthFloat("3") + 4, 0.7f * 22);
  const int nameX = firstX(img, 0, colourOf(nameColour()));
  EXPECT_GE(nameX, (int)(badgeWidth + 15));
  EXPECT_LE(nameX, (int)(badgeWidth + 15) + 2);
  // Row 1 starts at y = 22 and has no badge, so its name begins at the plain left margin of 10,
  // with the same two pixels of slack.
  const int plainX = firstX(img, 22, colourOf(nameColour()));
  EXPECT_GE(plainX, 10);
  EXPECT_LE(plainX, 12);
}

TEST_F(EventViewerComponentTest, AgesSitInDarkerRoundedBoxesAndRepaintSlowly) {
  row(nullptr, 0, "one");
  row(nullptr, 0, "two");
  // Built by hand instead of through show(), because showTimes has to be set before the view
  // exists and paints for the first time.
  viewModel_ = std::make_unique<ZelWindowEventViewerModel>(model_, &owner_->ob);
  viewModel_->showTimes = true;
  view_ = std::make_unique<EventViewerComponent>(viewModel_.get());
  ui::showOnDesktop(*view_, {50, 50, 400, 300});
  auto img = ui::snapshot(*view_);
  ui::saveSnapshotIfAsked(*view_, "eventviewer_ages");
  for (int r = 0; r < 2; ++r) {
    const juce::Colour bg = colourOf(r % 2 ? odd() : even());
    // The age box takes its own row's stripe colour at 0.9 of the brightness, so the expected
    // colour differs between the even and the odd row.
    EXPECT_TRUE(near(img.getPixelAt(8, r * 22 + 11), bg.withBrightness(bg.getBrightness() * 0.9f), 2)) << r;
  }
  EXPECT_EQ(view_->getTimerInterval(), 15000);
}

TEST_F(EventViewerComponentTest, HoveringTheNameOfALivingObjectHighlightsIt) {
  Poster *p = poster(gensym("osc"));
  Poster *w = poster(gensym("gone"));
  row(p, 0, "alive");
  row(w, 0, "freed");
  auto &v = show();
  // Freed after the window is up, so the row was already listed and shown while its object was
  // alive.
  freeobject(&w->ob);
  const juce::Colour hilite = colourOf(hiliteColour());
  // x = 14 lies inside the name, which starts at about 10; y = 11 is the middle of row 0, and y =
  // 33 further down is the middle of row 1.
  ui::mouseMove(v, {14, 11});
  ui::pump(30);
  auto img = ui::snapshot(v);
  EXPECT_GE(firstX(img, 0, hilite), 10);
  EXPECT_EQ(firstX(img, 22, hilite), -1);
  ui::mouseMove(v, {14, 33});
  ui::pump(30);
  img = ui::snapshot(v);
  // Moving on must take the highlight off row 0, and the freed object's name must not get one,
  // although row 1 does count as the hovered row.
  EXPECT_EQ(firstX(img, 0, hilite), -1);
  EXPECT_EQ(firstX(img, 22, hilite), -1);
  EXPECT_EQ(v.getHoveredRow(), 1);
}

TEST_F(EventViewerComponentTest, StripesContinueBelowTheRows) {
  for (const char *t : {"a", "b", "c"}) row(nullptr, 0, t);
  auto &v = show(300, 400);
  auto img = ui::snapshot(v);
  ui::saveSnapshotIfAsked(v, "eventviewer_stripes");
  // Three rows end at y = 66. The samples run from y = 77 to y = 253, all below the last row, and
  // must keep the alternation by row number going.
  for (int r = 3; r < 12; ++r)
    EXPECT_TRUE(near(img.getPixelAt(150, r * 22 + 11), colourOf(r % 2 ? odd() : even()), 1)) << r;
}

TEST_F(EventViewerComponentTest, AFiveLineRowWrapsInsideItsRow) {
  row(nullptr, 0, "1\n2\n3\n4\n5");
  row(nullptr, 0,
      "a long text that must wrap at the right edge of the row because the window is narrow, "
      "much narrower than the text");
  auto &v = show(220, 400);
  EXPECT_EQ(rowBounds(0).getHeight(), 5 * 22);
  const auto second = rowBounds(1);
  EXPECT_GT(second.getHeight(), 22);
  auto img = ui::snapshot(v);
  ui::saveSnapshotIfAsked(v, "eventviewer_wrap");
  // Any pixel darker than half brightness counts as text. The rightmost one must lie beyond 100,
  // so the text really uses the width, and at least 6 pixels inside the right edge, so nothing is
  // cut off there.
  int rightmost = -1;
  for (int y = second.getY(); y < second.getBottom(); ++y)
    for (int x = 0; x < second.getWidth(); ++x)
      if (img.getPixelAt(x, y).getBrightness() < 0.5f) rightmost = std::max(rightmost, x);
  EXPECT_GT(rightmost, 100);
  EXPECT_LT(rightmost, second.getWidth() - 5);
}

TEST_F(EventViewerComponentTest, ANarrowerWindowReflowsAtOnce) {
  row(nullptr, 0, "a text of moderate length that fits a wide window on one line");
  auto &v = show(600, 300);
  EXPECT_EQ(rowBounds(0).getHeight(), 22);
  // Nothing is pumped after this, so the new row height has to be in place when setSize returns.
  v.setSize(200, 300);
  EXPECT_GT(rowBounds(0).getHeight(), 22);
}

TEST_F(EventViewerComponentTest, APopupClickAsksForTheContextMenu) {
  Postrow *first = row(nullptr, 0, "a");
  row(nullptr, 0, "b");
  auto &v = show();
  ui::click(v, {50, 10});
  // rfind from position 0 matches only at the start of a message. A plain left click must not ask
  // for the menu.
  EXPECT_EQ(std::count_if(said_.begin(), said_.end(), [](auto &s) { return s.rfind("contextmenu", 0) == 0; }), 0);
  for (auto mods : {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::superModifier),
                    juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)}) {
    said_.clear();
    ui::pump(600);  // not a double click
    // The mouse takes the keyboard's modifiers from the key state.
    juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    ui::click(v, {50, 10}, mods);
    // The modifiers are global state, so they are reset at once to keep them out of the next round
    // and later tests.
    juce::ModifierKeys::currentModifiers = {};
    const auto screen = v.localPointToGlobal(juce::Point<int>(50, 10));
    char expected[96];
    snprintf(expected, sizeof expected, "contextmenu %p %d %d", (void *)first, screen.x, screen.y);
    // The message is searched for, not compared with the whole list, because a click may send
    // others as well, such as a selection change.
    EXPECT_NE(std::find(said_.begin(), said_.end(), expected), said_.end()) << mods.getRawFlags() << " " << (said_.empty() ? std::string("nothing") : said_.back());
  }
}

TEST_F(EventViewerComponentTest, ADoubleClickSendsRowDoubleClicked) {
  row(nullptr, 0, "a");
  row(nullptr, 0, "b");
  auto &v = show();
  // Drops whatever was sent while the window came up.
  said_.clear();
  // y = 30 falls in row 1, which spans 22 to 43. No pause separates the two clicks, so they count
  // as one double click; the number in the message counts from 0.
  ui::click(v, {50, 30});
  ui::click(v, {50, 30});
  EXPECT_NE(std::find(said_.begin(), said_.end(), "rowdoubleclicked 1"), said_.end());
  EXPECT_NE(std::find(said_.begin(), said_.end(), "selectionchanged"), said_.end());
}

}  // namespace
}  // namespace zel::test
