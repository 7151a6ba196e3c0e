// Header captions and the information button: the caption window above
// the header while the mouse is over a column whose client caption differs
// from its header, and the "i" that appears after 200 ms and shows a cell's
// help text in a bubble.
#include "dataview/ColorCustomComponent.h"
#include "dataview/MenuCustomComponent.h"
#include "dataview/TableHeaderCaptionTracker.h"
#include "tests/dataview/value_cells_testing.h"
#include "tests/support/ui_support.h"

namespace zel::test::dataview {
namespace {

// Two columns tell the two cases apart: "cell" has the header "Freq" and the caption "Frequency",
// so it gets a caption window; "gain" has "Gain" for both, so it gets none until a test changes
// captions[1].
class Captions : public ValueCells {
 protected:
  void SetUp() override {
    ValueCells::SetUp();
    jcolumn_setlabel(col, gensym("Freq"));
    jcolumn_setwidth(col, 120);
    second = jdataview_addcolumn(v, gensym("gain"), nullptr);
    jcolumn_setlabel(second, gensym("Gain"));
    jcolumn_setwidth(second, 120);
    jdataview_setcolumnheadercluemsg(v, gensym("headerclue"));
    jdataview_setshowcolumnheadercaptions(v, 1);
    captions = {{"cell", "Frequency"}, {"gain", "Gain"}};
    addRow("one");
    // Type 0 makes no cell component, so the table paints these cells itself.
    vc->type = 0;
    c = component(v);
    ui::showOnDesktop(*c, {40, 80, 300, 200});
    ui::pump(30);
  }
  juce::TableHeaderComponent &header() { return c->getTable()->getHeader(); }
  TableHeaderCaptionTracker *tracker() { return c->getCaptionTracker(); }
  // The middle of a column's header.
  juce::Point<int> over(int id) {
    // getColumnPosition takes an index among the visible columns, not a column id, hence the
    // conversion; the id itself could pick another column or none.
    const auto r = header().getColumnPosition(header().getIndexOfColumnId(id, true));
    return r.getCentre();
  }
  t_jcolumn *second = nullptr;
  DataViewComponent *c = nullptr;
};

TEST_F(Captions, AnAbbreviatedHeaderShowsItsFullCaptionAboveWhileTheMouseIsOverIt) {
  ASSERT_NE(tracker(), nullptr);
  ui::mouseMove(header(), over(col->id));
  ui::pump(20);
  TableHeaderCaptionComponent *shown = tracker()->getCaption();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getText(), "Frequency");
  EXPECT_TRUE(shown->isOnDesktop());
  EXPECT_TRUE(shown->isVisible());
  const auto b = shown->getScreenBounds();
  EXPECT_EQ(b.getHeight(), 26);
  // getBottom is one past the last pixel row, so equal values mean that the window touches the
  // header and covers none of it.
  EXPECT_EQ(b.getBottom(), header().getScreenY());
  const auto column = header().localAreaToGlobal(header().getColumnPosition(0));
  EXPECT_NEAR(b.getCentreX(), column.getCentreX(), 2);
  ui::saveSnapshotIfAsked(*shown, "header_caption");

  // The next column's caption equals its header: none; a different one replaces it.
  ui::mouseMove(header(), over(second->id));
  ui::pump(20);
  EXPECT_EQ(tracker()->getCaption(), nullptr);
  captions[1].second = "Gain in decibels";
  // The mouse goes to the first column and back so that the second one is entered anew with the
  // changed answer.
  ui::mouseMove(header(), over(col->id));
  ui::mouseMove(header(), over(second->id));
  ui::pump(20);
  ASSERT_NE(tracker()->getCaption(), nullptr);
  EXPECT_EQ(tracker()->getCaption()->getText(), "Gain in decibels");

  // Leaving the header takes it away.
  ui::mouseMove(*c->getTable(), {20, c->getTable()->getHeight() - 10});
  ui::pump(20);
  EXPECT_EQ(tracker()->getCaption(), nullptr);
}

TEST_F(Captions, ColourAndMenuCellsUnderACaption) {
  // A look at the whole: colour swatches, index menus and a caption.
  vc->type = 4;
  // The row component answer now differs by column: colour for the first, a menu for "gain", as
  // the casts at the end check.
  vc->menuColumn = gensym("gain");
  jcolumn_setrowcomponentmsg(second, gensym("rowcomp"));
  menu.clear();
  for (const char *m : {"low", "mid", "high"}) atom_setsym(&menu.emplace_back(), gensym(m));
  setAtoms(valueRows[0].get(), {1, 0, 0, 0.5});
  setAtoms(addRow("two"), {0.2, 0.5, 1});
  // The leading 2 makes this row's menu cell show item 2, counted from 0: "high".
  setAtoms(addRow("three"), {2, 0.8, 0.2});
  // The kinds and rows changed after the table was shown; this makes it build the cells that are
  // looked up below.
  c->getTable()->updateContent();
  ui::pump(30);
  ui::mouseMove(header(), over(col->id));
  ui::pump(30);
  ASSERT_NE(tracker()->getCaption(), nullptr);
  ui::saveSnapshotIfAsked(*c, "colour_menu_table");
  ui::saveSnapshotIfAsked(*tracker()->getCaption(), "colour_menu_caption");
  auto *menuCell = dynamic_cast<MenuCustomComponent *>(c->getSectionCellComponent(section(), second->id, 2));
  ASSERT_NE(menuCell, nullptr);
  EXPECT_EQ(menuCell->shownText(), "high");
  EXPECT_NE(dynamic_cast<ColorCustomComponent *>(c->getSectionCellComponent(section(), col->id, 1)), nullptr);
}

TEST_F(Captions, TurnedOffNoNewCaptionComesButTheShownOneStaysUntilTheMouseMovesOn) {
  ui::mouseMove(header(), over(col->id));
  ui::pump(20);
  ASSERT_NE(tracker()->getCaption(), nullptr);
  jdataview_setshowcolumnheadercaptions(v, 0);
  // Three pixels right of the middle is still the same 120 pixel wide column, so this doesn't
  // count as moving on.
  ui::mouseMove(header(), over(col->id) + juce::Point<int>(3, 0));
  ui::pump(20);
  EXPECT_NE(tracker()->getCaption(), nullptr);
  // Now the second column's caption differs from its header, so the null below can only come from
  // the switch and not from equal texts.
  captions[1].second = "Gain in decibels";
  ui::mouseMove(header(), over(second->id));
  ui::pump(20);
  EXPECT_EQ(tracker()->getCaption(), nullptr);
}

TEST_F(Captions, TheCaptionGoesWithTheTable) {
  ui::mouseMove(header(), over(col->id));
  ui::pump(20);
  // A SafePointer turns null when its component is deleted, so the check after destroyComponent
  // proves deletion and not just hiding.
  juce::Component::SafePointer<juce::Component> shown(tracker()->getCaption());
  ASSERT_NE(shown.getComponent(), nullptr);
  destroyComponent(v, c);
  EXPECT_EQ(shown.getComponent(), nullptr);
}

//==============================================================================
class InfoButtons : public ValueCells {
 protected:
  void SetUp() override {
    ValueCells::SetUp();
    jcolumn_setcellcluemsg(col, gensym("cellclue"));
    jcolumn_setshowinfobutton(col, 1);
    vc->type = 0;
  }
};

TEST_F(InfoButtons, TheButtonShowsAfter200MsAndABubbleOnlyForACellWithHelp) {
  ValueRow *helped = addRow("with help");
  helped->help = "Sets how loud the voice is.";
  addRow("without");
  DataViewComponent *c = component(v);
  ui::showOnDesktop(*c, {40, 80, 300, 200});
  struct Case {
    int row;
    bool bubble;
  } cases[] = {{1, false}, {0, true}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.row);
    // The button lives for one round only, so the next row starts with one that has shown nothing.
    InfoButtonComponent button(c, {100, 100, 9, 9}, juce::Colours::grey, juce::Colours::white);
    button.setCell(section(), k.row, col->id);
    const double started = juce::Time::getMillisecondCounterHiRes();
    button.startTimer(200);
    ui::pump(60);
    // A loaded machine may pump past the delay, and the toolkit's timer
    // thread may count a little of its last sleep against a new timer; the
    // early look counts only while it is well ahead.
    if (juce::Time::getMillisecondCounterHiRes() - started < 100) {
      EXPECT_FALSE(button.isVisible());
      EXPECT_FALSE(button.isOnDesktop());
    }
    ASSERT_TRUE(ui::pumpUntil([&] { return button.isVisible(); }, 5000));
    EXPECT_TRUE(button.isOnDesktop());
    ui::pump(30);
    ui::mouseMove(button, {4, 4});
    // The bubble may take a few rounds of the loop on a loaded machine.
    if (k.bubble) {
      EXPECT_TRUE(ui::pumpUntil([&] { return button.getBubble() != nullptr; }, 5000));
    } else {
      // Absence can't be waited for, so this side gives a bubble 100 ms to appear and then checks
      // that none has.
      ui::pump(100);
      EXPECT_EQ(button.getBubble(), nullptr);
    }
    // EXPECT_TRUE above doesn't stop the test, so the pointer is checked again before it is used.
    if (k.bubble && button.getBubble()) {
      EXPECT_TRUE(button.getBubble()->isOnDesktop());
      EXPECT_TRUE(button.getBubble()->isAlwaysOnTop());
      EXPECT_GT(button.getBubble()->getScreenBounds().getCentreY(), button.getScreenBounds().getBottom());
      ui::saveSnapshotIfAsked(*button.getBubble(), "info_bubble");
    }
  }
}

TEST_F(InfoButtons, HoveringACellInAnActiveWindowShowsItsButtonAndCutsTheTextEarlier) {
  addRow("a long text that runs right across the whole cell and further on");
  DataViewComponent *c = component(v);
  // The last argument keeps the window off the desktop until its title bar, content and bounds are
  // set.
  juce::DocumentWindow window("dv", juce::Colours::black, 0, false);
  window.setUsingNativeTitleBar(true);
  window.setContentNonOwned(c, false);
  window.setBounds(60, 80, 320, 200);
  window.addToDesktop();
  window.setVisible(true);
  window.toFront(true);
  ASSERT_TRUE(ui::pumpUntil([&] { return window.isActiveWindow(); }, 2000));
  // Paints the cell into a transparent image and returns the largest x with clearly opaque ink, or
  // -1 for none. As x only grows, the last write is the rightmost pixel. Run before and after
  // hovering, it measures how much text the button takes away.
  auto rightmostInk = [&] {
    const int h = c->getTable()->getRowHeight(), w = (int)jcolumn_getwidth(col);
    juce::Image img(juce::Image::ARGB, w, h, true);
    juce::Graphics g(img);
    c->paintSectionCellOrdinary(g, section(), 0, col->id, w, h);
    int right = -1;
    // Not the grid line on the right edge nor the separator at the bottom.
    for (int x = 0; x < w - 1; ++x)
      for (int y = 0; y < h - 1; ++y)
        if (img.getPixelAt(x, y).getAlpha() > 100) right = x;
    return right;
  };
  const int without = rightmostInk();
  const auto cell = c->getTable()->getCellPosition(col->id, 0, true);
  ui::mouseMove(*c->getTable(), cell.getCentre());
  ui::pump(20);
  InfoButtonComponent *button = c->getInfoButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isForCell(section(), 0, col->id));
  const int h = c->getTable()->getRowHeight();
  // Both casts cut off the fraction. With a cell 21 high the button is 10 wide and starts 4 + 2 =
  // 6 pixels below the cell's top.
  EXPECT_EQ(button->getWidth(), (int)(0.5 * cell.getHeight()));
  EXPECT_EQ(button->getScreenY() - c->getTable()->getScreenY() - cell.getY(), (int)(0.2 * cell.getHeight()) + 2);
  const int with = rightmostInk();
  // The text gives up half the row height plus 7: 17 pixels for a row of 20. The tolerance is
  // there because the last visible ink depends on the letters at the cut.
  EXPECT_NEAR(without - with, 0.5 * h + 7, 4);
  ASSERT_TRUE(ui::pumpUntil([&] { return button->isVisible(); }, 1000));
  ui::saveSnapshotIfAsked(*c, "info_button_table");
  // Out of the cell, not into the button: the button goes.
  ui::mouseMove(*c->getTable(), {cell.getX() + 4, cell.getBottom() + 30});
  ui::pump(20);
  EXPECT_EQ(c->getInfoButton(), nullptr);
  // The window doesn't own the component, so it is detached before the window goes out of scope.
  window.clearContentComponent();
  window.removeFromDesktop();
}

}  // namespace
}  // namespace zel::test::dataview
