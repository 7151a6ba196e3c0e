// Layout and conversions of the frame: toolbar modes, thicknesses, bars,
// the drawer, the order of the parts and kiosk mode.
#include "tests/patcherframe/frame_testing.h"

namespace zel::test::frame {
namespace {

using Toolbar = PatcherToolbarComponent;

// Checks the sums behind the frame's layout: how toolbar mode, pinning, bars and drawer turn a
// canvas rectangle into a frame rectangle and back. A shown toolbar takes a strip of 34, each bar
// 26, and the drawer its width plus 3 for the divider. Most tests set the frame's bounds directly
// and call layout, without a window; the edge drag and kiosk tests need one. Where a table changes
// the setup, TearDown and SetUp give each row a new frame.
class FrameLayout : public FrameTest {
 protected:
  void allToolbars(bool pinned) {
    for (Toolbar *t : {frame->getBottomToolbar(), frame->getTopToolbar(), frame->getLeftToolbar(),
                       frame->getRightToolbar()})
      showToolbar(t, pinned);
  }
  void showMessageBar() {
    frame->getMessageBarContainer()->setShown(true, 0);
    settle();
  }
};

// The numbers are what the frame adds around the canvas: a strip on each side, bars as height
// above it, and extra as width on the right for divider and drawer.
struct ConversionRow {
  const char *name;
  int mode;
  bool pinned, find, message, drawer;
  int left, top, right, bottom, bars, extra;
};

TEST_F(FrameLayout, ConversionsAddTheStripsAndGiveTheCanvasBack) {
  // In the row "pinnable, pinned, all" the canvas (100, 120, 640, 480) gives x 100 - 34 = 66, y
  // 120 - 34 - 52 = 34, width 640 + 68 + 203 = 911 and height 480 + 34 + 52 + 34 = 600. Unpinned
  // toolbars keep their strips in mode 1 and lose them in mode 2. In both modes the find bar then
  // overlaps the canvas, so only the message bar's 26 counts.
  const ConversionRow rows[] = {
      {"off", 0, true, false, false, false, 0, 0, 0, 0, 0, 0},
      {"off with both bars", 0, true, true, true, false, 0, 0, 0, 0, 52, 0},
      {"fixed, pinned, find", 1, true, true, false, false, 34, 34, 34, 34, 26, 0},
      {"fixed, unpinned: find overlaps", 1, false, true, true, true, 34, 34, 34, 34, 26, 203},
      {"pinnable, pinned, all", 2, true, true, true, true, 34, 34, 34, 34, 52, 203},
      {"pinnable, unpinned, bars", 2, false, true, true, false, 0, 0, 0, 0, 26, 0},
      {"pinnable, unpinned, drawer", 2, false, false, false, true, 0, 0, 0, 0, 0, 203},
      {"fixed, pinned, drawer", 1, true, false, false, true, 34, 34, 34, 34, 0, 203},
  };
  for (const ConversionRow &row : rows) {
    SCOPED_TRACE(row.name);
    // Mode 2 is granted only to some toolbar ids; "other" would fall back to 1 and spoil those
    // rows.
    makeFrame(row.mode == 2 ? "patchereditor" : "other", false, 200);
    frame->setBounds(0, 0, 900, 700);
    allToolbars(row.pinned);
    frame->setToolbarMode(row.mode, false);
    if (row.find) frame->setFindVisible(true, true);
    if (row.message) showMessageBar();
    if (row.drawer) {
      frame->openDrawer(nullptr);
      // The conversion has to count the open drawer in full, without waiting for an animation.
      frame->cancelCurrentWindowAnimation();
    }
    const juce::Rectangle<int> c(100, 120, 640, 480);
    const juce::Rectangle<int> f = frame->getBoundsForPatcherComponentBounds(c);
    EXPECT_EQ(f, juce::Rectangle<int>(100 - row.left, 120 - row.top - row.bars,
                                      640 + row.left + row.right + row.extra,
                                      480 + row.top + row.bars + row.bottom));
    // The way back must give the same canvas exactly, or it would creep with every round trip.
    EXPECT_EQ(frame->getPatcherComponentBoundsForPatcherFrameComponentBounds(f), c);
    TearDown();
    SetUp();
  }
}

TEST_F(FrameLayout, LeftAndBottomToolbarsWidenTheFrameLeftAndDown) {
  makeFrame("other");
  showToolbar(frame->getLeftToolbar());
  showToolbar(frame->getBottomToolbar());
  frame->setToolbarMode(1, false);
  // The left strip moves x to 66 and widens to 674; the bottom strip adds 34 to the height and
  // leaves y alone.
  EXPECT_EQ(frame->getBoundsForPatcherComponentBounds({100, 100, 640, 480}),
            juce::Rectangle<int>(66, 100, 674, 514));
}

TEST_F(FrameLayout, DraggingTheWindowEdgeStopsTheCanvasAtItsMinimum) {
  makeFrame("other", true);
  showToolbar(frame->getTopToolbar());
  showToolbar(frame->getBottomToolbar());
  showWindow({200, 200, 500, 400});
  PatcherBoundsConstrainer &k = window().getPatcherConstrainer();
  // These limits are for the canvas, not the window: the least window height is 150 + 68 = 218.
  k.setSizeLimits(120, 150, 32768, 32768);
  const juce::Rectangle<int> before = window().getBounds();
  // Asks for a height of 100 by pulling the top edge down. The flags name the top as the dragged
  // edge, so the correction has to move the top and leave the bottom.
  juce::Rectangle<int> proposed = before.withTop(before.getBottom() - 100);
  k.checkBounds(proposed, before, {}, true, false, false, false);
  EXPECT_EQ(proposed.getBottom(), before.getBottom());
  EXPECT_EQ(proposed.getHeight(), 150 + 2 * 34) << "the canvas stops at 150, the toolbars keep their strips";
}

struct ModeRow {
  const char *toolbarid;
  int asked, expected;
};

// Only asking for 2 depends on the id: other ids, the empty one too, get 1 instead. Modes 0 and 1
// are taken as asked.
TEST_F(FrameLayout, PinnableModeOnlyForTheEditorToolbars) {
  const ModeRow rows[] = {{"patchereditor", 2, 2}, {"treloeditor9", 2, 2}, {"snapshots", 2, 1},
                          {"", 2, 1},              {"patchereditor", 0, 0}, {"patchereditor", 1, 1}};
  for (const ModeRow &row : rows) {
    SCOPED_TRACE(std::string(row.toolbarid) + " " + std::to_string(row.asked));
    makeFrame(row.toolbarid);
    frame->setToolbarMode(row.asked, false);
    EXPECT_EQ(frame->getToolbarMode(), row.expected);
    TearDown();
    SetUp();
  }
}

TEST_F(FrameLayout, TheViewsToolbarVisibilityChoosesTheStartingMode) {
  makeFrame("patchereditor", true);
  EXPECT_EQ(frame->getToolbarMode(), 2);
  TearDown();
  SetUp();
  // The same id as above, so the second argument alone makes the difference between 2 and 0.
  makeFrame("patchereditor", false);
  EXPECT_EQ(frame->getToolbarMode(), 0);
}

TEST_F(FrameLayout, UnpinnedToolbarsInPinnableModeLeaveTheWholeFrameToTheCanvas) {
  makeFrame("patchereditor", true, 200);
  allToolbars(false);
  frame->setBounds(0, 0, 800, 600);
  EXPECT_EQ(canvas->getBounds(), juce::Rectangle<int>(0, 0, 800, 600));
  showMessageBar();
  frame->layout(0);
  EXPECT_EQ(canvas->getBounds(), juce::Rectangle<int>(0, 26, 800, 574));
  frame->openDrawer(nullptr);
  frame->cancelCurrentWindowAnimation();
  // Sets the size again after the opening, so that the numbers rest on 800: canvas 597, divider 3,
  // drawer 200.
  frame->setBounds(0, 0, 800, 600);
  EXPECT_EQ(canvas->getBounds(), juce::Rectangle<int>(0, 26, 800 - 3 - 200, 574));
  EXPECT_EQ(frame->getDrawer()->getBounds(), juce::Rectangle<int>(600, 0, 200, 600));
  EXPECT_EQ(frame->getDivider()->getBounds(), juce::Rectangle<int>(597, 0, 3, 600));
}

TEST_F(FrameLayout, AnUnpinnedTopToolbarLetsTheFindBarOverlapButNotTheMessageBar) {
  makeFrame("patchereditor", true);
  frame->setBounds(0, 0, 800, 600);
  showToolbar(frame->getTopToolbar(), false);
  frame->setFindVisible(true, true);
  settle();
  EXPECT_EQ(canvas->getY(), 0) << "the find bar slides in over the canvas";
  EXPECT_EQ(frame->getFindBarContainer()->getBounds().getY(), 0);
  showMessageBar();
  frame->layout(0);
  EXPECT_EQ(canvas->getY(), 26) << "the message bar pushes the canvas down";

  // Pinning makes the find bar count as well: 34 for the toolbar and 26 for each bar put the
  // canvas at 86.
  frame->getTopToolbar()->setPinned(true);
  frame->layout(0);
  EXPECT_EQ(canvas->getY(), 34 + 26 + 26);
}

TEST_F(FrameLayout, FocusContainerOrderPutsTheToolbarsInFrontOfTheBars) {
  makeFrame();
  auto *fc = frame->getFocusContainer();
  std::vector<juce::Component *> frontToBack;
  // JUCE paints the last child in front, so the list is read from the end.
  for (int i = fc->getNumChildComponents(); --i >= 0;) frontToBack.push_back(fc->getChildComponent(i));
  // The top toolbar must come before both bars, because they hide behind it, and the canvas comes
  // last so that whatever overlaps it stays visible.
  const std::vector<juce::Component *> expected = {frame->getBottomToolbar(), frame->getTopToolbar(),
                                                   frame->getFindBarContainer(), frame->getMessageBarContainer(),
                                                   frame->getRightToolbar(), frame->getLeftToolbar(),
                                                   canvas.get()};
  EXPECT_EQ(frontToBack, expected);
  EXPECT_EQ(frame->getFocusContainer()->getParentComponent(), frame.get());
  EXPECT_EQ(frame->getBottomToolbar()->getProgressComponent()->getColourName(), "toolbar_active_unique");
  EXPECT_EQ(frame->getTopToolbar()->getProgressComponent(), nullptr);
}

TEST_F(FrameLayout, KioskModeTakesTheToolbarsAndTheDrawerAway) {
  makeFrame("other", true, 200);
  showToolbar(frame->getTopToolbar());
  showToolbar(frame->getLeftToolbar());
  showWindow({300, 300, 500, 400});
  frame->openDrawer(nullptr);
  settle();
  ASSERT_TRUE(frame->getDrawer()->isVisible());

  // The drawer stays open as far as the frame is concerned and is only hidden: it shows again
  // below without another openDrawer.
  juce::Desktop::getInstance().setKioskModeComponent(&window(), false);
  ui::pumpUntil([this] { return frame->getDivider() && !frame->getDivider()->isVisible(); });
  frame->layout(0);
  EXPECT_FALSE(frame->getDrawer()->isVisible());
  EXPECT_FALSE(frame->getDivider()->isVisible());
  EXPECT_EQ(canvas->getBounds(), frame->getLocalBounds()) << "no toolbar takes space";

  // The Desktop is shared by all tests in the process, so kiosk mode has to end here.
  juce::Desktop::getInstance().setKioskModeComponent(nullptr, false);
  settle();
  frame->layout(0);
  EXPECT_TRUE(frame->getDrawer()->isVisible());
  EXPECT_TRUE(frame->getDivider()->isVisible());
  EXPECT_EQ(canvas->getPosition(), juce::Point<int>(34, 34));
}

}  // namespace
}  // namespace zel::test::frame
