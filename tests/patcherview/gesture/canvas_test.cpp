// Presses on empty canvas: a new object box by double click, sizing the
// patcher's open rectangle at its edges, and scrolling by hand or by
// dragging past the viewport.
#include "tests/patcherview/gesture/gesture_testing.h"

#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/object_attr.h"

namespace zel::test::gesture {
namespace {

namespace nb = zel::patcherview::neighbours;

class Canvas : public GestureTest {
 protected:
  // JUCE counts a press into a multiple click up to 800 ms after an
  // earlier one; this wait makes the next press a first click.
  static void forgetClicks() { ui::pump(1000); }
  void doubleClick(double x, double y, juce::ModifierKeys m = {}) {
    click(x, y, m);
    click(x, y, m);
  }
  std::vector<double> openRect() {
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(patcher_, gensym("openrect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }
};

// ---- a new object box

TEST_F(Canvas, APlainDoubleClickPlacesAnObjectBoxAtThePointSnappedAndRounded) {
  box(500, 500, 40, 20);
  show();
  struct Case {
    const char *what;
    double grid;
    bool gridsnap, integer;
    double x, y;          // the press, in patcher units
    double wantx, wanty;  // where the box is asked for
  };
  // A grid of 2.5 leaves halves (203 -> 202.5) for the rounding to take
  // away from zero.
  const Case cases[] = {
      {"as pressed", 15, false, false, 203, 121, 203, 121},
      {"snapped to the grid of 15", 15, true, false, 203, 121, 210, 120},
      {"snapped to halves", 2.5, true, false, 203, 121, 202.5, 120},
      {"halves rounded away from zero", 2.5, true, true, 203, 121, 203, 120},
  };
  for (const Case &c : cases) {
    jpatcher_set_gridsize(patcher_, c.grid, c.grid);
    object_attr_setlong(patcher_, gensym("integercoordinates"), c.integer);
    object_attr_setlong(viewObject(), gensym("gridsnap"), c.gridsnap);
    forgetClicks();
    nb::inserttextobj_calls().clear();
    doubleClick(c.x, c.y);
    ASSERT_EQ(nb::inserttextobj_calls().size(), 1u) << c.what;
    EXPECT_DOUBLE_EQ(nb::inserttextobj_calls()[0].x, c.wantx) << c.what;
    EXPECT_DOUBLE_EQ(nb::inserttextobj_calls()[0].y, c.wanty) << c.what;
    EXPECT_EQ(nb::inserttextobj_calls()[0].view, viewObject()) << c.what;
  }
}

TEST_F(Canvas, ADoubleClickAtTheOriginPlacesTheBoxInTheMiddleOfTheVisibleCanvas) {
  box(500, 500, 40, 20);
  show();
  doubleClick(0, 0);
  ASSERT_EQ(nb::inserttextobj_calls().size(), 1u);
  const auto area = canvas().getViewport()->getViewArea();
  EXPECT_DOUBLE_EQ(nb::inserttextobj_calls()[0].x, area.getX() + area.getWidth() / 2.0);
  EXPECT_DOUBLE_EQ(nb::inserttextobj_calls()[0].y, area.getY() + area.getHeight() / 2.0);
}

TEST_F(Canvas, ADoubleClickWithAModifierOrAfterAPressOnABoxPlacesNothing) {
  box(40, 40, 60, 30);
  show();
  for (int m : {SHIFT, COMMAND, OPTION}) {
    doubleClick(300, 200, mods(m));
    forgetClicks();
  }
  EXPECT_TRUE(nb::inserttextobj_calls().empty()) << "a modifier was held";
  click(60, 55);
  click(300, 200);
  EXPECT_TRUE(nb::inserttextobj_calls().empty()) << "the first click was on a box";
  forgetClicks();
  doubleClick(300, 200);
  EXPECT_EQ(nb::inserttextobj_calls().size(), 1u) << "a plain double click afterwards still works";
}

TEST_F(Canvas, ASingleClickOrASlowSecondClickPlacesNothing) {
  show();
  click(300, 200);
  EXPECT_TRUE(nb::inserttextobj_calls().empty());
  forgetClicks();
  click(300, 200);
  EXPECT_TRUE(nb::inserttextobj_calls().empty());
}

// ---- the open rectangle

TEST_F(Canvas, DraggingTheRightEdgeOfTheOpenRectangleSizesItAsOneUndoStep) {
  patcher();
  const double r[4] = {10, 20, 300, 200};
  object_attr_setdouble_array(patcher_, gensym("openrect"), 4, r);
  show();
  press(301, 100);
  dragPath(301, 100, 341, 130, 4);
  release(341, 130);
  EXPECT_EQ(openRect(), (std::vector<double>{10, 20, 340, 200})) << "only the width follows the right edge";
  EXPECT_EQ(undoName(), "Change Initial Window Position");
  jpatchercontroller_undo(controller());
  EXPECT_EQ(openRect(), (std::vector<double>{10, 20, 300, 200}));
  EXPECT_EQ(undoName(), "");
}

TEST_F(Canvas, TheCornerSizesBothAndNeverBelowFive) {
  patcher();
  const double r[4] = {0, 0, 300, 200};
  object_attr_setdouble_array(patcher_, gensym("openrect"), 4, r);
  show();
  press(300, 200);
  dragPath(300, 200, 2, 2, 6);
  release(2, 2);
  EXPECT_EQ(openRect(), (std::vector<double>{0, 0, 5, 5}));
}

TEST_F(Canvas, APressFarFromTheEdgesIsAMarqueeNotASizing) {
  patcher();
  const double r[4] = {0, 0, 300, 200};
  object_attr_setdouble_array(patcher_, gensym("openrect"), 4, r);
  show();
  press(297, 100);
  dragPath(297, 100, 350, 150, 4);
  release(350, 150);
  EXPECT_EQ(openRect(), (std::vector<double>{0, 0, 300, 200}));
}

TEST_F(Canvas, HoveringTheEdgesShowsTheSizingCursors) {
  patcher();
  const double r[4] = {0, 0, 300, 200};
  object_attr_setdouble_array(patcher_, gensym("openrect"), 4, r);
  show();
  struct Case {
    double x, y;
    juce::MouseCursor::StandardCursorType cursor;
  };
  const Case cases[] = {
      {300, 200, juce::MouseCursor::BottomRightCornerResizeCursor},
      {301, 100, juce::MouseCursor::RightEdgeResizeCursor},
      {150, 199, juce::MouseCursor::BottomEdgeResizeCursor},
      {150, 100, juce::MouseCursor::NormalCursor},
      {301, 260, juce::MouseCursor::NormalCursor},
  };
  for (const Case &c : cases) {
    move(c.x, c.y);
    EXPECT_TRUE(content().getMouseCursor() == juce::MouseCursor(c.cursor)) << c.x << ", " << c.y;
  }
}

// ---- scrolling

class Scrolling : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    box(40, 40, 60, 30);
    // A far box makes the canvas larger than the window.
    box(3000, 3000, 60, 30);
  }
  juce::Point<int> at() { return canvas().getViewport()->getViewPosition(); }
};

TEST_F(Scrolling, AShiftCommandPressScrollsByHandLockedOrNot) {
  show();
  const juce::ModifierKeys held(LEFT | SHIFT | COMMAND);
  for (bool locked : {false, true}) {
    object_attr_setlong(viewObject(), gensym("locked"), locked);
    canvas().getViewport()->setViewPosition(200, 200);
    ui::pump(1000);
    const auto before = at();
    // The mouse goes 40 left and 50 up on the screen; the content scrolls
    // under it, so each point is the screen point in the moved content.
    const juce::Point<double> start(300, 300);
    press(start.x, start.y, held);
    for (int i = 1; i <= 4; ++i) {
      const auto moved = (at() - before).toDouble();
      drag(start.x - 10 * i + moved.x, start.y - 12.5 * i + moved.y, held);
    }
    const auto moved = (at() - before).toDouble();
    release(start.x - 40 + moved.x, start.y - 50 + moved.y, held.withoutMouseButtons());
    EXPECT_EQ(at(), before + juce::Point<int>(40, 50)) << "locked " << locked;
    EXPECT_TRUE(selectedBoxes().empty()) << "locked " << locked;
  }
}

// Counts the drags the content gets, the auto-repeats among them.
struct DragCounter : juce::MouseListener {
  void mouseDrag(const juce::MouseEvent &) override { ++drags; }
  int drags = 0;
};

TEST_F(Scrolling, ADragFarBeyondTheRightEdgeScrollsAHundredAtEachRepeat) {
  show();
  auto &vp = *canvas().getViewport();
  const auto origin = vp.localPointToGlobal(juce::Point<int>(0, 0));
  const int edge = origin.x + vp.getMaximumVisibleWidth();
  // 1000 beyond the edge, or as far as the screen goes; past 500 the step
  // is the whole 100.
  const int beyond = std::min(1000, 1919 - edge);
  ASSERT_GE(beyond, 500);
  DragCounter counter;
  content().addMouseListener(&counter, true);
  ui::xtestMoveTo(origin.x + 100, origin.y + 100);
  ui::pump(100);
  ui::xtestButton(1, true);
  ui::pump(100);
  ui::xtestMoveTo(edge + beyond, origin.y + 100);
  ASSERT_TRUE(ui::pumpUntil([&] { return at().x >= 300; }, 10000));
  ui::xtestButton(1, false);
  ui::pump(100);
  content().removeMouseListener(&counter);
  // The first drag inside the viewport scrolls nothing; each drag past the
  // edge (the move and every repeat) scrolls by 100.
  EXPECT_EQ(at().y, 0);
  EXPECT_EQ(at().x % 100, 0);
  EXPECT_LE(at().x, 100 * counter.drags);
  EXPECT_GE(at().x, 100 * (counter.drags - 2));
  const auto stopped = at();
  ui::pump(300);
  EXPECT_EQ(at(), stopped) << "no repeat after the release";
}

}  // namespace
}  // namespace zel::test::gesture
