// Where duplicates go: the remembered distance the previous copies were
// moved by, its limit to the visible canvas, and what the canvas tells the
// patcher and the controller.
#include "patcher/jpatcher_load_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcherview/DuplicateOffset.h"
#include "tests/patcherview/canvas_testing.h"

namespace zel::test::canvas {
namespace {

// Checks the duplicate offset first as plain arithmetic and then on a live canvas.
// duplicateOffsetFor gives the difference between the copies' present span and the remembered one,
// or refuses it. The fixture checks the same difference through rememberDuplicateSpan and
// applyDuplicateOffset: a span has to be remembered before one can be applied, and a selection
// change in between drops it. The last test covers the visible rectangle, which the table passes
// in by hand.
TEST(DuplicateOffset, RepeatsTheDistanceTheCopiesWereMovedWithinTheVisibleRectangle) {
  const t_rect visible{0, 0, 400, 300};
  struct Row {
    const char *what;
    t_rect span, last;
    bool constrain;
    bool used;
    double dx, dy;
  };
  // The offset is span minus last, and with the limit on, span plus offset must stay inside the
  // visible rectangle. At x 300 with last x 10 the offset is 290, so the next copies would start
  // at 590 on a canvas 400 wide. From (5, 5) with last (20, 30) it is (-15, -25), which would land
  // at (-10, -20).
  const Row rows[] = {
      {"nothing remembered", {25, 25, 50, 20}, {0, 0, 0, 0}, false, false, 0, 0},
      {"copies left where they were made", {25, 25, 50, 20}, {10, 10, 50, 20}, false, true, 15, 15},
      {"copies moved 40 right", {50, 10, 50, 20}, {10, 10, 50, 20}, true, true, 40, 0},
      {"would leave the visible canvas", {300, 10, 50, 20}, {10, 10, 50, 20}, true, false, 0, 0},
      {"off the canvas without the limit", {300, 10, 50, 20}, {10, 10, 50, 20}, false, true, 290, 0},
      {"moved up and left", {5, 5, 50, 20}, {20, 30, 50, 20}, true, false, 0, 0},
      {"moved up and left, inside", {60, 60, 50, 20}, {80, 70, 50, 20}, true, true, -20, -10},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    double dx = 0, dy = 0;
    EXPECT_EQ(duplicateOffsetFor(r.span, r.last, r.constrain, &visible, dx, dy), r.used);
    EXPECT_EQ(dx, r.dx);
    EXPECT_EQ(dy, r.dy);
  }
  // Asking for the limit without giving a rectangle refuses the offset, even for a plain move 40
  // to the right.
  double dx = 0, dy = 0;
  EXPECT_FALSE(duplicateOffsetFor({50, 10, 50, 20}, {10, 10, 50, 20}, true, nullptr, dx, dy));
}

class DuplicatePlacement : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    jpatchercontroller_initclass();
    p_ = patcher();
    a_ = box(p_, 40, 40, 60, 30);
    view(p_);
    setLong("locked", 0);
    settle();
  }
  t_object *controller() { return jpatcher_get_controller(p_); }
  t_object *p_, *a_;
};

TEST_F(DuplicatePlacement, TheRememberedDistanceGoesToThePatcherAndSwitchesTheControllersOffsetOff) {
  EXPECT_FALSE(canvas().applyDuplicateOffset({40, 40, 60, 30})) << "nothing duplicated yet";
  EXPECT_EQ(jpatchercontroller_disableoffset(controller(), 0), 0);
  canvas().rememberDuplicateSpan({40, 40, 60, 30});
  ASSERT_TRUE(canvas().applyDuplicateOffset({80, 55, 60, 30}));
  double xy[2] = {0, 0};
  jpatcher_getoffset(p_, xy);
  EXPECT_EQ(xy[0], 40);
  EXPECT_EQ(xy[1], 15);
  EXPECT_EQ(jpatchercontroller_disableoffset(controller(), 0), 1);
}

TEST_F(DuplicatePlacement, ASelectionChangeForgetsTheDistance) {
  canvas().rememberDuplicateSpan({40, 40, 60, 30});
  select({a_});
  EXPECT_FALSE(canvas().applyDuplicateOffset({80, 40, 60, 30}));
  EXPECT_EQ(jpatchercontroller_disableoffset(controller(), 0), 0);
}

TEST_F(DuplicatePlacement, TheVisibleRectangleIsWhatTheViewportShowsInPatcherUnits) {
  const auto area = canvas().getViewport()->getViewArea();
  ASSERT_GT(area.getWidth(), 0);
  const t_rect at1 = canvas().visibleCanvasRect();
  EXPECT_NEAR(at1.width, area.getWidth(), 1);
  EXPECT_NEAR(at1.height, area.getHeight(), 1);
  ASSERT_TRUE(canvas().ZoomTo(2));
  settle();
  // The view area is read again after the zoom, then halved: at zoom 2 a patcher unit covers two
  // pixels.
  const auto zoomed = canvas().getViewport()->getViewArea();
  const t_rect at2 = canvas().visibleCanvasRect();
  EXPECT_NEAR(at2.width, zoomed.getWidth() / 2.0, 1);
  EXPECT_NEAR(at2.height, zoomed.getHeight() / 2.0, 1);
}

}  // namespace
}  // namespace zel::test::canvas
