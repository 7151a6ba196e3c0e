// The canvas's scroll bars: their width and fading follow the scroll-bar
// mode, and a bar that fades goes transparent after its idle time and comes
// back when it moves.

#include "app/PatcherLookAndFeel.h"

#include "tests/app/lookandfeel/lookandfeel_testing.h"

namespace {

using namespace zel::test::lookandfeel;
namespace ui = zel::test::ui;

// The scroll-bar mode is a preference that outlives a single test. It is read after the base class
// has set up and written back before the base class tears down, so a mode set here does not leak
// into the next test.
class PatcherScrollBars : public LookAndFeelTest {
 protected:
  void SetUp() override {
    LookAndFeelTest::SetUp();
    saved_ = preferences_getlong("setscrollbarmode");
  }
  void TearDown() override {
    preferences_setlong("setscrollbarmode", saved_);
    LookAndFeelTest::TearDown();
  }
  t_atom_long saved_ = 0;
};

TEST_F(PatcherScrollBars, ModeGivesWidthAndFadeTime) {
  // Linux cannot tell the system's preference, which counts as bars that
  // stay: mode 2 behaves as mode 1.
  struct Row {
    t_atom_long mode;
    int width, fadeMs;
  } rows[] = {{0, 11, 700}, {1, 15, 0}, {2, 15, 0}, {7, 15, 0}};
  PatcherLookAndFeel laf;
  juce::ScrollBar bar(true);
  bar.setLookAndFeel(&laf);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.mode);
    ASSERT_EQ(preferences_setlong("setscrollbarmode", r.mode), KERR_NONE);
    // No change message is sent between the rows, so the same look-and-feel object has to read the
    // preference at the time of the call. Mode 7 shows that a number above 2 also gives the wide
    // bar that stays.
    EXPECT_EQ(laf.getDefaultScrollbarWidth(), r.width);
    EXPECT_EQ(laf.getScrollbarFadeOutTime(), r.fadeMs);
    EXPECT_EQ(bar.fadesOut(), r.fadeMs > 0);
  }
  bar.setLookAndFeel(nullptr);
}

TEST_F(PatcherScrollBars, FadingBarsDrawThinThumbsInTheFadingColours) {
  setThemeColour("scrollbar_fading_nonmouseover", juce::Colour(90, 10, 160));
  setThemeColour("scrollbar_fading_mouseover", juce::Colour(10, 160, 90));
  preferences_setlong("setscrollbarmode", 0);
  PatcherLookAndFeel laf;
  juce::ScrollBar bar(true);
  bar.setLookAndFeel(&laf);
  bar.setRangeLimits(0, 100);
  bar.setCurrentRange(0, 100);
  for (bool over : {false, true}) {
    SCOPED_TRACE(over);
    Canvas c(11, 200);
    // The thumb covers rows 0 to 99, so row 50 is inside it, and column 5 is the middle of columns
    // 2 to 8.
    laf.drawScrollbar(c.g, bar, 0, 0, 11, 200, true, 0, 100, over, false);
    // Inset 2 and thickness 7: columns 2 to 8; drawn even when all fits.
    EXPECT_PRED3(near, c.at(5, 50), over ? juce::Colour(10, 160, 90) : juce::Colour(90, 10, 160), 3)
        << describe(c.at(5, 50));
    EXPECT_EQ(c.at(0, 50).getAlpha(), 0);
    EXPECT_EQ(c.at(10, 50).getAlpha(), 0);
  }
  bar.setLookAndFeel(nullptr);
}

TEST_F(PatcherScrollBars, IdleBarFadesOutAndComesBackWhenMoved) {
  PatcherLookAndFeel laf;
  juce::ScrollBar bar(true);
  bar.setLookAndFeel(&laf);
  bar.setBounds(0, 0, 11, 200);
  bar.setRangeLimits(0, 100);
  for (t_atom_long mode : {0, 1}) {
    SCOPED_TRACE(mode);
    preferences_setlong("setscrollbarmode", mode);
    bar.sendLookAndFeelChange();
    // The start is 0 in the first round and 10 in the second, where the bar was left at 30, so the
    // second round begins with a real move too.
    bar.setCurrentRange(mode * 10, 50);
    EXPECT_FLOAT_EQ(bar.getAlpha(), 1.f);
    ui::pump(400);
    EXPECT_FLOAT_EQ(bar.getAlpha(), 1.f);  // not yet idle for 700 ms
    // Together with the 400 ms before, this makes 1300 ms: the 700 ms of idle time and about 600
    // ms for the fade itself.
    ui::pump(900);
    if (mode == 0)
      EXPECT_LT(bar.getAlpha(), 0.05f);
    else
      EXPECT_FLOAT_EQ(bar.getAlpha(), 1.f);
    bar.setCurrentRange(30, 50);
    EXPECT_FLOAT_EQ(bar.getAlpha(), 1.f);
  }
  bar.setLookAndFeel(nullptr);
}

TEST_F(PatcherScrollBars, ChangingTheModeBringsAFadedBarBackAtItsNewWidth) {
  PatcherLookAndFeel laf;
  juce::Component content;
  content.setSize(2000, 2000);
  juce::Viewport viewport;
  viewport.setLookAndFeel(&laf);
  preferences_setlong("setscrollbarmode", 0);
  viewport.sendLookAndFeelChange();
  // The false leaves ownership here; the content is declared before the viewport and so outlives
  // it.
  viewport.setViewedComponent(&content, false);
  viewport.setBounds(0, 0, 300, 200);
  viewport.setViewPosition(10, 10);
  auto &bar = viewport.getVerticalScrollBar();
  EXPECT_EQ(viewport.getScrollBarThickness(), 11);
  ASSERT_TRUE(ui::pumpUntil([&] { return bar.getAlpha() < 0.05f; }, 3000));
  preferences_setlong("setscrollbarmode", 1);
  // The bar is checked with no messages pumped in between, so full opacity and the new width have
  // to be there when this call returns.
  viewport.sendLookAndFeelChange();
  EXPECT_FLOAT_EQ(bar.getAlpha(), 1.f);
  EXPECT_EQ(viewport.getScrollBarThickness(), 15);
  // Longer than the old 700 ms idle time, so a fade still pending from mode 0 would show.
  ui::pump(1200);
  EXPECT_FLOAT_EQ(bar.getAlpha(), 1.f);
  viewport.setLookAndFeel(nullptr);
}

}  // namespace
