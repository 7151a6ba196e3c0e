// Pinning and the reveal at the window's edge: the start state, the pin,
// pin clicks, and the timed reveal and hide of an unpinned toolbar.
#include "tests/patcherframe/toolbar_testing.h"

namespace zel::test::frame {
namespace {

class ToolbarPins : public ToolbarTest {
 protected:
  // Pumps until the time since start passes ms.
  static void pumpTo(double start, double ms) {
    // Time is counted from start and not from this call, so whatever the test did in between is
    // included: 30 ms after start, pumpTo(start, 100) pumps for about 70 ms more. The 5000 ms
    // limit ends the wait if that never comes true.
    ui::pumpUntil([&] { return juce::Time::getMillisecondCounterHiRes() - start >= ms; }, 5000);
  }
  static double now() { return juce::Time::getMillisecondCounterHiRes(); }
  // A window whose bottom toolbar starts unpinned (hidden below the canvas).
  void openUnpinnedBottom() {
    // Index 0 is the bottom toolbar, 1 the top and 2 the left; the value 2 makes it start
    // unpinned. It must be set before the window opens, because the start state is taken from it
    // then.
    patcher().pinned[0] = 2;
    openWindow("patchereditor");
  }
  juce::Component &canvasComponent() { return *frame->getPatcherComponent(); }
  // Counts upwards from the canvas's lower edge, in the canvas's own coordinates: with a height of
  // 400, a distance of 2 gives y = 398.
  juce::Point<int> nearBottomEdge(int fromEdge) {
    auto &c = canvasComponent();
    return {c.getWidth() / 2, c.getHeight() - fromEdge};
  }
};

TEST_F(ToolbarPins, TheStartStateFollowsThePatchersAttributes) {
  struct Row {
    char attribute;
    long lastSave;
    bool pinned;
  };
  // An attribute of 2 starts the toolbar unpinned and 1 pinned, whatever the last save says. With
  // 0 the last save decides through one bit for each toolbar: the left one's bit is 1, so 1 unpins
  // it, while 8 | 2 | 4 concerns only the others.
  const Row rows[] = {{2, 0, false}, {2, 1, false}, {1, 1, true}, {0, 1, false}, {0, 0, true}, {0, 8 | 2 | 4, true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.attribute) + " / " + std::to_string(row.lastSave));
    patcher().pinned[2] = row.attribute;
    patcher().unpinnedLastSave = row.lastSave;
    makeFrame("patchereditor", true);
    EXPECT_EQ(frame->getLeftToolbar()->isPinned(), row.pinned);
    EXPECT_EQ(frame->getLeftToolbar()->isRevealed(), row.pinned);
    // The start state is fixed when the frame is made, so each row needs a new fixture. SetUp()
    // also runs after the last row, since the test framework calls TearDown() once more at the
    // end.
    TearDown();
    SetUp();
  }
}

TEST_F(ToolbarPins, ThePinSitsOnTheCanvasEdgeInTheNearerGap) {
  openWindow("patchereditor");
  struct Row {
    PatcherToolbarComponent *bar;
    juce::Rectangle<int> (*expected)(int c);
  };
  // c is the start of the pin along the toolbar. The pin is 14 long and 7 deep and lies on the
  // side facing the canvas: at 0 for the bottom and right toolbars, and at 34 - 7 = 27 for the top
  // and left ones.
  const Row rows[] = {
      {frame->getBottomToolbar(), [](int c) { return juce::Rectangle<int>(c, 0, 14, 7); }},
      {frame->getTopToolbar(), [](int c) { return juce::Rectangle<int>(c, 27, 14, 7); }},
      {frame->getLeftToolbar(), [](int c) { return juce::Rectangle<int>(27, c, 7, 14); }},
      {frame->getRightToolbar(), [](int c) { return juce::Rectangle<int>(0, c, 7, 14); }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.bar->getPosition());
    ASSERT_NE(row.bar->getPin(), nullptr);
    const int m = row.bar->findMidpointSpaceBetweenIcons();
    // Half the pin's length is taken off to centre it on the midpoint: a midpoint of 200 gives a
    // pin from 193 to 207.
    EXPECT_EQ(row.bar->getPin()->getBounds(), row.expected(m - 7));
  }
  // On the right toolbar the middle falls on an item: the pin takes the
  // nearer of its two edges.
  auto *right = frame->getRightToolbar();
  const int mid = right->getHeight() / 2;
  for (int i = 0; i < right->getNumItems(); ++i) {
    auto *c = right->getItemComponent(i);
    // The lower bound is included and the upper one is not, so an edge shared by two items belongs
    // to one of them. The flexible space, id -3, is passed over because the pin may lie inside it.
    if (c->getY() <= mid && mid < c->getBottom() && c->getItemId() != -3) {
      const int m = right->findMidpointSpaceBetweenIcons();
      EXPECT_TRUE(m == c->getY() || m == c->getBottom());
      // For an item from 100 to 134 and a middle at 110, the distances are 10 and 24 and the pin
      // goes to 100. At 117 both are 17, and the tie goes to the lower edge.
      EXPECT_EQ(m, mid - c->getY() < c->getBottom() - mid ? c->getY() : c->getBottom());
    }
  }
}

TEST_F(ToolbarPins, ThePinIsDrawnOnlyWhileTheMouseIsOverTheToolbar) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  auto *pin = bottom->getPin();
  ASSERT_NE(pin, nullptr);
  // Two pixels below the pin's top edge on its centre line. The same point is sampled for all
  // three mouse positions.
  const juce::Point<int> tip = pin->getBounds().getCentre().withY(pin->getY() + 2);
  auto pixel = [&] { return bottom->createComponentSnapshot(bottom->getLocalBounds()).getPixelAt(tip.x, tip.y); };
  moveTo(canvasComponent(), {100, 100});
  EXPECT_FALSE(bottom->isHovering());
  EXPECT_EQ(pixel(), colours::background);
  moveTo(*bottom, {5, 20});
  EXPECT_TRUE(bottom->isHovering());
  // Over the toolbar but off the pin, it is drawn only faintly; it gets its full colour when the
  // mouse is on the pin itself.
  EXPECT_EQ(pixel(), colours::background.brighter(0.25f));
  moveTo(*pin, {7, 2});
  EXPECT_EQ(pixel(), colours::pin);
  // Its caption tells what a click does.
  ASSERT_TRUE(ui::pumpUntil([this] { return shownCaptions().size() == 1; }, 1500));
  EXPECT_EQ(shownCaptions()[0]->getText(), "Unpin toolbar");
  EXPECT_EQ(shownCaptions()[0]->getTextColour(), colours::pin);
}

TEST_F(ToolbarPins, APinClickShrinksAndGrowsTheWindowByTheStrip) {
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  // Both rectangles are taken before the click, as the fixed points for the comparisons after it.
  const juce::Rectangle<int> canvas = canvasOnScreen(), before = frame->getScreenBounds();
  moveTo(*bottom->getPin(), {7, 2});
  ui::click(*bottom->getPin(), {7, 2});
  settle();
  EXPECT_FALSE(bottom->isPinned());
  EXPECT_FALSE(bottom->isRevealed());
  EXPECT_EQ(frame->getScreenBounds().getHeight(), before.getHeight() - 34);
  EXPECT_EQ(canvasOnScreen(), canvas) << "the canvas stays where it was";
  // The toolbar is revealed under the mouse now; pin it back.
  bottom->showDynamicToolbar(false);
  settle();
  // Leaving for the canvas first makes the next move a fresh entry into the pin, so the caption
  // appears anew with the text for the unpinned state.
  moveTo(canvasComponent(), {100, 100});
  moveTo(*bottom->getPin(), {7, 2});
  ASSERT_TRUE(ui::pumpUntil([this] { return shownCaptions().size() == 1; }, 1500));
  EXPECT_EQ(shownCaptions()[0]->getText(), "Pin toolbar");
  ui::click(*bottom->getPin(), {7, 2});
  settle();
  EXPECT_TRUE(bottom->isPinned());
  EXPECT_EQ(frame->getScreenBounds().getHeight(), before.getHeight());
}

TEST_F(ToolbarPins, InFullScreenTheCanvasGivesAndTakesTheStrip) {
  openWindow("patchereditor");
  window().setFullScreen(true);
  ASSERT_TRUE(ui::pumpUntil([this] { return frame->isFullScreen(); }, 3000));
  settle();
  auto *bottom = frame->getBottomToolbar();
  // Read only after the change to full screen has settled; earlier bounds would belong to the
  // smaller window.
  const juce::Rectangle<int> before = frame->getScreenBounds();
  const int canvasHeight = canvasOnScreen().getHeight();
  ui::click(*bottom->getPin(), {7, 2});
  settle();
  EXPECT_FALSE(bottom->isPinned());
  EXPECT_EQ(frame->getScreenBounds(), before) << "the window keeps its size";
  // The window cannot shrink here, so the 34 pixels of the strip go to the canvas.
  EXPECT_EQ(canvasOnScreen().getHeight(), canvasHeight + 34);
}

TEST_F(ToolbarPins, AnAltClickSetsAllFourToTheOpposite) {
  patcher().pinned[1] = 2;  // the top one starts unpinned
  openWindow("patchereditor");
  auto *bottom = frame->getBottomToolbar();
  ASSERT_TRUE(bottom->isPinned());
  // The peer takes the keys' state from the current modifiers.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
  ui::click(*bottom->getPin(), {7, 2},
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
  // The modifiers are a global of JUCE; left as they were, later clicks would still count as Alt
  // clicks.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  settle();
  // The four take the opposite of the clicked toolbar's state and are not flipped one by one: the
  // top one was already unpinned and has to stay so.
  for (auto *t : {frame->getBottomToolbar(), frame->getTopToolbar(), frame->getLeftToolbar(), frame->getRightToolbar()})
    EXPECT_FALSE(t->isPinned()) << t->getPosition();
  EXPECT_EQ(frame->getScreenBounds(), canvasOnScreen()) << "no strips left";
}

TEST_F(ToolbarPins, TheMouseAtTheCanvasEdgeRevealsAHiddenToolbarAfter150ms) {
  openUnpinnedBottom();
  auto *bottom = frame->getBottomToolbar();
  ASSERT_FALSE(bottom->isRevealed());
  EXPECT_GE(bottom->getY(), canvasComponent().getBottom()) << "hidden below the canvas";
  moveTo(canvasComponent(), nearBottomEdge(10));
  EXPECT_FALSE(bottom->getPatcherMouseListener().isRevealPending()) << "10 pixels off: nothing";
  // Taken before the move, so the measured time cannot come out shorter than the real delay.
  const double start = now();
  moveTo(canvasComponent(), nearBottomEdge(2));
  EXPECT_TRUE(bottom->getPatcherMouseListener().isRevealPending());
  pumpTo(start, 100);
  {
    // Read the state first: a loop held up past the mark proves nothing.
    const bool revealed = bottom->isRevealed();
    if (now() - start < 150) EXPECT_FALSE(revealed) << "not before 150 ms";
  }
  ASSERT_TRUE(ui::pumpUntil([&] { return bottom->isRevealed(); }, 1000));
  // Ten milliseconds below the nominal 150, to leave room for inexact timers.
  EXPECT_GE(now() - start, 140.0);
  settle();
  EXPECT_EQ(bottom->getBounds().getBottom(), frame->getBoundsForPatcherAndVisibleBars().getBottom())
      << "slid in over the canvas";
}

TEST_F(ToolbarPins, TheRevealNeedsTheMouseToStayAndNoButtonHeld) {
  openUnpinnedBottom();
  auto *bottom = frame->getBottomToolbar();
  moveTo(canvasComponent(), nearBottomEdge(2));
  moveTo(canvasComponent(), {100, 100});  // gone before 150 ms
  // Twice the delay of 150 ms, so a reveal that was still pending would have happened by now.
  ui::pump(300);
  EXPECT_FALSE(bottom->isRevealed());
  // The real button is held too, so the pointer's own motion drags.
  ui::xtestButton(1, true);
  ui::pump(50);
  moveTo(canvasComponent(), nearBottomEdge(2), juce::ModifierKeys::leftButtonModifier);
  EXPECT_FALSE(bottom->getPatcherMouseListener().isRevealPending()) << "never with the left button held";
  ui::pump(300);
  EXPECT_FALSE(bottom->isRevealed());
  // The button is held on the display itself, so it has to be let go for the tests that follow.
  // The checks in between are EXPECTs, which carry on after a failure, so a failed one does not
  // skip this release.
  ui::xtestButton(1, false);
  ui::pump(50);
}

TEST_F(ToolbarPins, ARevealedToolbarHides400msAfterTheMouseLeaves) {
  openUnpinnedBottom();
  auto *bottom = frame->getBottomToolbar();
  moveTo(canvasComponent(), nearBottomEdge(2));
  ASSERT_TRUE(ui::pumpUntil([&] { return bottom->isRevealed(); }, 1000));
  settle();
  const double start = now();
  moveTo(canvasComponent(), {100, 100});
  EXPECT_TRUE(bottom->getPatcherMouseListener().isHidePending());
  pumpTo(start, 340);
  {
    const bool revealed = bottom->isRevealed();
    // Only a reading taken before the 400 ms mark counts. If the loop was held up past it, the
    // toolbar may rightly be hidden and the check is skipped.
    if (now() - start < 400) EXPECT_TRUE(revealed) << "not hidden before 400 ms";
  }
  ASSERT_TRUE(ui::pumpUntil([&] { return !bottom->isRevealed(); }, 1000));
  EXPECT_GE(now() - start, 390.0);
}

TEST_F(ToolbarPins, FocusInsideOrAHoldKeepsARevealedToolbar) {
  openUnpinnedBottom();
  auto *bottom = frame->getBottomToolbar();
  juce::TextEditor field;
  field.setBounds(300, 5, 60, 20);
  bottom->addAndMakeVisible(field);
  moveTo(canvasComponent(), nearBottomEdge(2));
  ASSERT_TRUE(ui::pumpUntil([&] { return bottom->isRevealed(); }, 1000));
  settle();
  field.grabKeyboardFocus();
  ASSERT_TRUE(field.hasKeyboardFocus(false));
  moveTo(canvasComponent(), {100, 100});
  EXPECT_FALSE(bottom->getPatcherMouseListener().isHidePending()) << "the focus is inside";
  // Longer than the 400 ms delay, so a hide that had been started would show.
  ui::pump(600);
  EXPECT_TRUE(bottom->isRevealed());
  // The focus moves out and the hold goes on before the mouse moves again, so from here only the
  // hold can keep the toolbar.
  canvasComponent().grabKeyboardFocus();
  bottom->raiseHoldCount();
  moveTo(canvasComponent(), {110, 100});
  ui::pump(600);
  EXPECT_TRUE(bottom->isRevealed()) << "held";
  bottom->lowerHoldCount();
  // The second call is one too many on purpose: the count goes from 1 to 0 and has to stay there.
  bottom->lowerHoldCount();
  EXPECT_EQ(bottom->getHoldCount(), 0) << "never below 0";
  // A new position makes this a real move, which gives the listener a fresh occasion to start the
  // hide now that neither focus nor hold prevents it.
  moveTo(canvasComponent(), {120, 100});
  EXPECT_TRUE(ui::pumpUntil([&] { return !bottom->isRevealed(); }, 1500));
  // The field is a local of this test and the toolbar does not own it, so it is taken out before
  // it is destroyed.
  bottom->removeChildComponent(&field);
}

TEST_F(ToolbarPins, ResizingTheFrameHidesARevealedToolbarAtOnce) {
  openUnpinnedBottom();
  auto *bottom = frame->getBottomToolbar();
  bottom->showDynamicToolbar(false);
  ASSERT_TRUE(bottom->isRevealed());
  window().setSize(window().getWidth() + 30, window().getHeight());
  // Checked without pumping messages: the hide has to happen within the resize itself, not through
  // the 400 ms timer.
  EXPECT_FALSE(bottom->isRevealed());
  bottom->showDynamicToolbar(false);
  // The hold is set after the second reveal and before the second resize, so it is the only
  // difference from the case above.
  bottom->setHoldCount(1);
  window().setSize(window().getWidth() + 30, window().getHeight());
  EXPECT_TRUE(bottom->isRevealed()) << "held";
  bottom->setHoldCount(0);
}

TEST_F(ToolbarPins, InMode1ToolbarsAreAlwaysShownAndInMode0Hidden) {
  openUnpinnedBottom();
  auto *bottom = frame->getBottomToolbar();
  frame->setToolbarMode(1, false);
  // The mode is set first and the layout run after it, so the bounds read below belong to the new
  // mode.
  frame->layout(0);
  EXPECT_EQ(bottom->getBounds().getBottom(), frame->getHeight()) << "mode 1 shows it in its strip";
  // The toolbar is still unpinned, but in mode 1 it is on show already, so the edge must not count
  // as a place that reveals it. The function takes screen coordinates, hence the conversion.
  EXPECT_FALSE(bottom->isScreenPositionInActivationArea(canvasComponent().localPointToGlobal(nearBottomEdge(2))));
  frame->setToolbarMode(0, false);
  frame->layout(0);
  EXPECT_GE(bottom->getY(), frame->getHeight()) << "mode 0 keeps it outside";
  // No strip is taken off at the top or bottom, so the canvas has the frame's full height.
  EXPECT_EQ(canvasComponent().getHeight(), frame->getHeight());
}

}  // namespace
}  // namespace zel::test::frame
