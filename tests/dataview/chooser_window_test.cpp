// The chooser in a patcher window, as a person sees and uses it: striped
// rows and the selection colour, text placed by the justification, typed
// letters that pick an item, several rows chosen at once, and clicks on the
// preview buttons of a linked player.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "dataview/jdataview_parts.h"
#include "tests/dataview/chooser_testing.h"
#include "tests/support/ui_support.h"
#include "zel/jpatcher.h"

namespace zel::test::dataview {
namespace {

using Strings = std::vector<std::string>;

const juce::Colour kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// Tests call shown() first: it fills the items, opens a view and settles, and leaves that view in
// pv. The other helpers look the box up in pv, so they answer for the latest view only.
class ChooserWindow : public ChooserTest {
 protected:
  // The chooser in a shown view with its rows built.
  t_object *shown(const std::string &extra, const std::string &list) {
    t_object *x = chooser(extra);
    if (!x) return nullptr;
    setAttr(x, "items", list);
    pv = show();
    settle();
    return x;
  }
  DataViewComponent *component(t_object *x) {
    return zel::dataview::componentFor(zel::dataview::view(dataviewOf(x)), pv);
  }
  double rowHeight(t_object *x) { return zel::dataview::view(dataviewOf(x))->rowheight; }
  // A pixel of the box view, in box coordinates.
  juce::Colour at(t_object *x, double bx, double by) {
    BoxComponent *v = boxView(pv, x);
    return v ? pixel(*v, bx, by) : juce::Colour();
  }
  t_object *pv = nullptr;
};

TEST_F(ChooserWindow, RowsAlternateTheTwoBackgroundsAndTheSelectionHasItsOwnColour) {
  t_object *x = shown(R"(,"bgcolor":[1,0,0,1],"stripecolor":[0,1,0,1],"selectioncolor":[0,0,1,1],)"
                      R"("textcolor":[0,0,0,1])", "a , b , c");
  ASSERT_NE(x, nullptr);
  // Row n spans h*n to h*(n+1), so h*1.5 is the middle of row 1. At x 100 the sample lies well to
  // the right of the one-letter text.
  const double h = rowHeight(x);
  ASSERT_GT(h, 4);
  BoxComponent *v = boxView(pv, x);
  ASSERT_NE(v, nullptr);
  ui::saveSnapshotIfAsked(*v->getTopLevelComponent(), "chooser_rows");
  // Row reference 1 (index 0) is odd: the stripe colour.
  EXPECT_TRUE(near(at(x, 100, h * 0.5), kGreen)) << "row 0";
  EXPECT_TRUE(near(at(x, 100, h * 1.5), kRed)) << "row 1";
  EXPECT_TRUE(near(at(x, 100, h * 2.5), kGreen)) << "row 2";
  setAttr(x, "useselectioncolor", "1");
  // Row 1 is red while unselected, so blue there can only come from the selection colour.
  send(x, "int 1");
  settle();
  EXPECT_TRUE(near(at(x, 100, h * 1.5), kBlue)) << "the selected row";
  EXPECT_TRUE(near(at(x, 100, h * 0.5), kGreen)) << "an unselected row keeps its stripe";
  // Off: the custom colour is not used for the selected row.
  setAttr(x, "useselectioncolor", "0");
  settle();
  component(x)->repaint();
  settle();
  // The wider tolerance makes this check stricter, since even a colour fairly close to blue fails
  // it.
  EXPECT_FALSE(near(at(x, 100, h * 1.5), kBlue, 40));
}

TEST_F(ChooserWindow, TextIsPlacedByTheJustification) {
  struct Case {
    long justification;
    bool leftInked, rightInked;
  };
  // Inked bands are the outer 40 pixels of the 160 wide box: 0 puts text at the left, 2 at the
  // right, and 1 in the centre, which leaves both bands empty.
  const Case cases[] = {{0, true, false}, {2, false, true}, {1, false, false}};
  for (const Case &c : cases) {
    // Both row backgrounds are white, so a dark pixel must belong to the text.
    t_object *x = shown(R"(,"bgcolor":[1,1,1,1],"stripecolor":[1,1,1,1],"textcolor":[0,0,0,1],)"
                        R"("textjustification":)" +
                            std::to_string(c.justification),
                        "WWW");
    ASSERT_NE(x, nullptr);
    BoxComponent *v = boxView(pv, x);
    ASSERT_NE(v, nullptr);
    const juce::Image img = v->createComponentSnapshot(v->getLocalBounds(), true, 1.0f);
    const double h = rowHeight(x);
    // Scans columns from up to but not including to, and leaves out two pixels at the top and
    // bottom of the row so that its edges don't count as text.
    auto inked = [&](int from, int to) {
      for (int bx = from; bx < to; ++bx)
        for (int by = 2; by < (int)h - 2; ++by) {
          // The qualifier is needed because the at() of this fixture, which returns a colour,
          // hides the base class's one, which returns a point.
          const auto p = UiBoxesTest::at(*v, bx, by);
          if (img.getPixelAt(p.x, p.y).getBrightness() < 0.5f) return true;
        }
      return false;
    };
    EXPECT_EQ(inked(0, 40), c.leftInked) << "justification " << c.justification;
    EXPECT_EQ(inked(120, 160), c.rightInked) << "justification " << c.justification;
    // Without this, a row with no text at all would pass the centred case.
    EXPECT_TRUE(inked(0, 160)) << "the text is drawn at all, justification " << c.justification;
    closeView(pv);
    jpatcher_deleteobj(patcher, x);
    settle();
  }
}

TEST_F(ChooserWindow, TypedLettersSelectTheFirstMatchingItemOnlyWithKeyNavigation) {
  t_object *x = shown(R"()", "apple , banana , cherry");
  ASSERT_NE(x, nullptr);
  DataViewComponent *c = component(x);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->getTable(), nullptr);
  takeOuts();
  // The table's key listener, as a key typed into the focused table reaches it.
  auto type = [&](char ch) { c->keyPressed(juce::KeyPress(ch, {}, (juce::juce_wchar)ch), c->getTable()); };
  type('c');
  settle();
  // Cherry is index 2. The item leaves outlet 1 before the index leaves outlet 0.
  EXPECT_EQ(takeOuts(), (Strings{"1: cherry", "0: 2"}));
  setAttr(x, "keynavigate", "0");
  // The pause keeps this letter apart from the c typed before. A lone b would match banana, so
  // silence shows that keynavigate is off.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  type('b');
  settle();
  EXPECT_EQ(takeOuts(), Strings{});
}

TEST_F(ChooserWindow, SeveralSelectedRowsGoOutAsItemsThenIndices) {
  t_object *x = shown(R"(,"multiselect":1)", "a , b , c , d");
  ASSERT_NE(x, nullptr);
  DataViewComponent *c = component(x);
  ASSERT_NE(c, nullptr);
  // The last argument of selectRow says whether to clear the other rows first: true starts a new
  // selection, false adds to it.
  c->getTable()->selectRow(0, false, true);
  c->getTable()->selectRow(2, false, false);
  // Drops what the first two rows sent, so the output below shows that adding row 3 sends the
  // whole selection again.
  takeOuts();
  c->getTable()->selectRow(3, false, false);
  settle();
  EXPECT_EQ(takeOuts(), (Strings{"1: selecteditems a c d", "0: selectedindices 0 2 3"}));
  // From another thread the table's selection is read on the main thread.
  std::thread([x] { send(x, "bang"); }).join();
  // The bang has returned by now, yet nothing is out: the output waits until settle() lets the
  // main thread run.
  EXPECT_EQ(takeOuts(), Strings{});
  settle();
  EXPECT_EQ(takeOuts(), (Strings{"1: selecteditems a c d", "0: selectedindices 0 2 3"}));
  std::thread([x] { send(x, "deselect"); }).join();
  settle();
  EXPECT_EQ(c->getNumSelectedRows(), 0);
  // Selects a row again so that the deselect on the main thread has something to clear, then
  // discards the output of that selection. Clearing must send nothing.
  c->getTable()->selectRow(1, false, true);
  takeOuts();
  send(x, "deselect");
  settle();
  EXPECT_EQ(c->getNumSelectedRows(), 0);
  EXPECT_EQ(takeOuts(), Strings{});
}

TEST_F(ChooserWindow, IntFromAnotherThreadSelectsTheRowOnTheMainThread) {
  t_object *x = shown("", "a , b , c");
  ASSERT_NE(x, nullptr);
  DataViewComponent *c = component(x);
  ASSERT_NE(c, nullptr);
  std::atomic<bool> done{false};
  std::thread t([&] {
    for (int i = 0; i < 200; ++i) {
      send(x, "int " + std::to_string(i % 3));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A fixed last value decides the expected row, whatever the loop ended on.
    send(x, "int 1");
    done = true;
  });
  // The main thread keeps painting and handling the table meanwhile.
  while (!done) {
    c->repaint();
    ui::pump(2);
    drain();
  }
  t.join();
  settle();
  EXPECT_EQ(c->getTable()->getSelectedRow(), 1);
  EXPECT_EQ(c->getNumSelectedRows(), 1);
}

TEST_F(ChooserWindow, AtMost1024SelectedRowsGoOut) {
  std::string list;
  for (int i = 0; i < 1100; ++i) list += (i ? " , r" : "r") + std::to_string(i);
  t_object *x = shown(R"(,"multiselect":1)", list);
  ASSERT_NE(x, nullptr);
  DataViewComponent *c = component(x);
  ASSERT_NE(c, nullptr);
  // The range includes both ends, so all 1100 rows are selected, 76 more than may go out.
  c->getTable()->selectRangeOfRows(0, 1099, true);
  settle();
  takeOuts();
  send(x, "bang");
  // No settle() is needed here, because a bang sent on the main thread puts its output out before
  // it returns.
  const Strings got = takeOuts();
  ASSERT_EQ(got.size(), 2u);
  // Each line has one blank after the outlet number and one before each item, so 1024 items give
  // 1025. The item names contain no blanks.
  auto words = [](const std::string &line) { return std::count(line.begin(), line.end(), ' '); };
  // "1: selecteditems" and "0: selectedindices" take two blanks of their own.
  EXPECT_EQ(words(got[0]), 1024 + 1);
  EXPECT_EQ(words(got[1]), 1024 + 1);
  // Ending on index 1023 shows that the first 1024 rows are kept. The leading blank makes sure the
  // whole number is compared.
  EXPECT_EQ(got[1].substr(got[1].size() - 5), " 1023");
}

TEST_F(ChooserWindow, ThePreviewButtonsToggleAndSwitchThePlayingRow) {
  t_object *x = shown(R"(,"preview":1,"textcolor":[0,0,0,1])", "one.wav , two.wav");
  ASSERT_NE(x, nullptr);
  TestPlayer *p = player(x);
  ASSERT_NE(p, nullptr);
  settle();
  auto *cx = reinterpret_cast<t_chooser *>(x);
  DataViewComponent *c = component(x);
  ASSERT_NE(c, nullptr);
  juce::TableListBox *table = c->getTable();
  ASSERT_NE(table, nullptr);
  // The button position is worked out from this height, which stays unset until rows are painted,
  // so it has to be checked before the clicks.
  ASSERT_GT(cx->lastrowheight, 0) << "the rows were painted";
  const double h = cx->lastrowheight;
  // The button is taken as a square of side h after the margin. With a margin of 4 and h of 20,
  // the click lands 14 pixels right of the cell's left edge and 10 below its top.
  auto button = [&](int row) {
    const auto r = table->getCellPosition(1, row, true);
    return juce::Point<int>(r.getX() + (int)(cx->effmargin + h / 2), r.getY() + (int)(h / 2));
  };
  send(x, "play 0");
  send(x, "progress 0.5");
  settle();
  BoxComponent *v = boxView(pv, x);
  ui::saveSnapshotIfAsked(*v->getTopLevelComponent(), "chooser_preview");
  playerLog.clear();
  ui::click(*table, button(0));
  settle();
  EXPECT_EQ(playerLog, Strings{"toggleplay"}) << "the playing row pauses or resumes";
  playerLog.clear();
  // Waiting past the double-click time makes the next click count as a new single one.
  std::this_thread::sleep_for(std::chrono::milliseconds(juce::MouseEvent::getDoubleClickTimeout() + 100));
  ui::click(*table, button(1));
  settle();
  // The first toggleplay goes to the row playing so far; then the new file is opened, given its
  // loop setting and started by the second.
  EXPECT_EQ(playerLog, (Strings{"toggleplay", "open two.wav", "loop 0", "toggleplay"}));
  EXPECT_EQ(cx->playingindex, 1);
  // A click beside the button plays nothing.
  playerLog.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(juce::MouseEvent::getDoubleClickTimeout() + 100));
  const auto r = table->getCellPosition(1, 0, true);
  // Row 0 is no longer the playing one, so a click taken for its button would log an open of
  // one.wav.
  ui::click(*table, {r.getX() + 120, r.getY() + (int)(h / 2)});
  settle();
  EXPECT_EQ(playerLog, Strings{});
}

}  // namespace
}  // namespace zel::test::dataview
