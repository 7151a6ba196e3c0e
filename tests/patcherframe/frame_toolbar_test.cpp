// The toolbar operations that hang on the frame: the toolbar id taken from
// the view, and hiding a revealed toolbar whose window is not in front.
#include "patcheredit/jpatchercontroller.h"
#include "tests/patcherframe/frame_testing.h"
#include "zel/jpatcher.h"
#include "zel/jpatchercontroller.h"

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

// While the patcher's controller has a transaction open, the items wait.
TEST_F(FrameToolbars, UpdateTimerRefreshesNoItemsInsideATransaction) {
  jpatcher_initclass();
  jpatchercontroller_initclass();
  gensym("#P")->s_thing = nullptr;
  t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(p, nullptr);
  t_object *controller = jpatcher_get_controller(p);
  ASSERT_NE(controller, nullptr);
  patcherForViews = p;
  makeFrame("patchereditor", true);
  frame->setBounds(0, 0, 600, 400);
  auto *left = frame->getLeftToolbar();
  showToolbar(left, true);
  jpatchercontroller_begintransaction(controller, "Move");
  ASSERT_EQ(jpatchercontroller_insidetransaction(controller), 1);
  int refreshes = left->getItemRefreshCount();
  left->updateTimer();
  EXPECT_EQ(left->getItemRefreshCount(), refreshes);
  jpatchercontroller_endtransaction(controller);
  refreshes = left->getItemRefreshCount();
  left->updateTimer();
  EXPECT_EQ(left->getItemRefreshCount(), refreshes + 1);
  TearDown();
  patcherForViews = nullptr;
  object_free(p);
  SetUp();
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
