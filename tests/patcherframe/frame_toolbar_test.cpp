// The toolbar operations that hang on the frame: the toolbar id taken from
// the view, and hiding a revealed toolbar whose window is not in front.
#include "tests/patcherframe/frame_testing.h"

namespace zel::test::frame {
namespace {

class FrameToolbars : public FrameTest {};

TEST_F(FrameToolbars, ToolbarChangedTakesTheViewsToolbarId) {
  makeFrame("patchereditor", true);
  auto *top = frame->getTopToolbar();
  EXPECT_EQ(top->getToolbarId(), gensym("patchereditor")) << "the constructor reads it";
  view->toolbarid = gensym("snapshots");
  top->toolbarChanged();
  EXPECT_EQ(top->getToolbarId(), gensym("snapshots"));
}

struct HideRow {
  const char *name;
  int mode;
  bool pinned;
  int hold;
  bool hides;
};

TEST_F(FrameToolbars, UpdateTimerHidesARevealedToolbarOutsideAnActiveWindow) {
  const HideRow rows[] = {
      {"pinnable, unpinned", 2, false, 0, true},
      {"pinnable, unpinned, held", 2, false, 1, false},
      {"pinnable, pinned", 2, true, 0, false},
      {"fixed, unpinned", 1, false, 0, false},
      {"off", 0, true, 0, true},
  };
  for (const HideRow &row : rows) {
    SCOPED_TRACE(row.name);
    makeFrame("patchereditor", true);
    frame->setBounds(0, 0, 600, 400);
    frame->setToolbarMode(row.mode, false);
    auto *left = frame->getLeftToolbar();
    showToolbar(left, row.pinned);
    left->setRevealed(true);
    left->setHoldCount(row.hold);
    const int refreshes = left->getItemRefreshCount();
    left->updateTimer();
    EXPECT_EQ(left->getItemRefreshCount(), refreshes + 1) << "no window in front: the items are refreshed";
    EXPECT_EQ(left->isRevealed(), !row.hides);
    if (row.hides) {
      EXPECT_EQ(juce::Desktop::getInstance().getAnimator().getComponentDestination(left),
                left->getBoundsForDynamicLayout());
      EXPECT_LE(left->getBoundsForDynamicLayout().getRight(), frame->getBoundsForPatcherAndVisibleBars().getX());
    }
    TearDown();
    SetUp();
  }
}

TEST_F(FrameToolbars, InAnActiveWindowUpdateTimerLeavesTheToolbar) {
  makeFrame("patchereditor", true);
  showWindow({300, 200, 500, 400});
  ASSERT_TRUE(ui::pumpUntil([this] { return window().isActiveWindow(); }, 10000));
  auto *left = frame->getLeftToolbar();
  showToolbar(left, false);
  left->setRevealed(true);
  const int refreshes = left->getItemRefreshCount();
  left->updateTimer();
  EXPECT_TRUE(left->isRevealed());
  EXPECT_EQ(left->getItemRefreshCount(), refreshes);
}

}  // namespace
}  // namespace zel::test::frame
