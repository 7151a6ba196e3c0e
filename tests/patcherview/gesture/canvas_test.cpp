// Presses on empty canvas: a new object box by double click, sizing the
// patcher's open rectangle at its edges, and scrolling by hand or by
// dragging past the viewport.
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/patcherview/gesture/program_text.h"

#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"

namespace zel::test::gesture {
namespace {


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

// Where a double click placed each new object box, in the order made.
struct Placed {
  t_object *box;
  double x, y;
};

class NewBoxes : public Canvas {
 protected:
  void SetUp() override {
    Canvas::SetUp();
    text_ = std::make_unique<ProgramText>();
  }
  void TearDown() override {
    Canvas::TearDown();
    text_.reset();
  }
  std::vector<Placed> placed() {
    std::vector<Placed> out;
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) {
      if (object_classname(b) != gensym("newobj")) continue;
      double x = 0, y = 0;
      jbox_get_patching_position(b, &x, &y);
      out.push_back({b, x, y});
    }
    return out;
  }
  std::unique_ptr<ProgramText> text_;
};

TEST_F(NewBoxes, APlainDoubleClickPlacesAnObjectBoxAtThePointSnappedAndRounded) {
  box(500, 500, 40, 20);
  show();
  struct Case {
    const char *what;
    double grid;
    bool gridsnap, integer;
    double x, y;          // the press, in patcher units
    double wantx, wanty;  // where the box is made
  };
  // A grid of 2.5 leaves halves (203 -> 202.5) for the rounding to take
  // away from zero. Each press is clear of the boxes made before.
  const Case cases[] = {
      {"as pressed", 15, false, false, 203, 121, 203, 121},
      {"snapped to the grid of 15", 15, true, false, 203, 181, 210, 180},
      {"snapped to halves", 2.5, true, false, 203, 241, 202.5, 240},
      {"halves rounded away from zero", 2.5, true, true, 203, 301, 203, 300},
  };
  size_t made = 0;
  for (const Case &c : cases) {
    jpatcher_set_gridsize(patcher_, c.grid, c.grid);
    object_attr_setlong(patcher_, gensym("integercoordinates"), c.integer);
    object_attr_setlong(viewObject(), gensym("gridsnap"), c.gridsnap);
    forgetClicks();
    doubleClick(c.x, c.y);
    const auto boxes = placed();
    ASSERT_EQ(boxes.size(), ++made) << c.what;
    EXPECT_DOUBLE_EQ(boxes.back().x, c.wantx) << c.what;
    EXPECT_DOUBLE_EQ(boxes.back().y, c.wanty) << c.what;
    EXPECT_TRUE(editing(boxes.back().box)) << c.what;
  }
}

TEST_F(NewBoxes, ADoubleClickAtTheOriginPlacesTheBoxInTheMiddleOfTheVisibleCanvas) {
  box(500, 500, 40, 20);
  show();
  const auto area = canvas().getViewport()->getViewArea();
  doubleClick(0, 0);
  const auto boxes = placed();
  ASSERT_EQ(boxes.size(), 1u);
  // The position is written with two decimals.
  EXPECT_NEAR(boxes[0].x, area.getX() + area.getWidth() / 2.0, 0.005);
  EXPECT_NEAR(boxes[0].y, area.getY() + area.getHeight() / 2.0, 0.005);
}

TEST_F(NewBoxes, ADoubleClickWithAModifierOrAfterAPressOnABoxPlacesNothing) {
  box(40, 40, 60, 30);
  show();
  for (int m : {SHIFT, COMMAND, OPTION}) {
    doubleClick(300, 200, mods(m));
    forgetClicks();
  }
  EXPECT_TRUE(placed().empty()) << "a modifier was held";
  click(60, 55);
  click(300, 200);
  EXPECT_TRUE(placed().empty()) << "the first click was on a box";
  forgetClicks();
  doubleClick(300, 200);
  EXPECT_EQ(placed().size(), 1u) << "a plain double click afterwards still works";
}

TEST_F(NewBoxes, ASingleClickOrASlowSecondClickPlacesNothing) {
  show();
  click(300, 200);
  EXPECT_TRUE(placed().empty());
  forgetClicks();
  click(300, 200);
  EXPECT_TRUE(placed().empty());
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

// An owner of the view that lets the width be sized but not the height, as
// the owner of a device does.
t_class *widthOnlyOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("gswidthonlyowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, long *width, long *height) {
                      *width = 1;
                      *height = 0;
                    }),
                    "cansizeopenrect", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Canvas, WithoutHeightSizingTheRightEdgeSizesTheDeviceWidthNeverBelowFive) {
  patcher();
  const double r[4] = {10, 20, 400, 250};
  object_attr_setdouble_array(patcher_, gensym("openrect"), 4, r);
  object_attr_setfloat(patcher_, gensym("devicewidth"), 300);
  object_attr_setfloat(patcher_, gensym("deviceheight"), 200);
  show();
  auto *owner = static_cast<t_object *>(object_alloc(widthOnlyOwnerClass()));
  t_atom a;
  atom_setobj(&a, owner);
  ASSERT_EQ(object_attr_setvalueof(viewObject(), gensym("owner"), 1, &a), 0);
  move(301, 100);
  EXPECT_TRUE(content().getMouseCursor() == juce::MouseCursor(juce::MouseCursor::RightEdgeResizeCursor));
  move(150, 199);
  EXPECT_TRUE(content().getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor))
      << "the bottom edge may not be sized";
  press(301, 100);
  dragPath(301, 100, 341, 130, 4);
  release(341, 130);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(patcher_, gensym("devicewidth")), 340);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(patcher_, gensym("deviceheight")), 200);
  EXPECT_EQ(openRect(), (std::vector<double>{10, 20, 400, 250})) << "the open rectangle is left alone";
  EXPECT_EQ(undoName(), "Change Device Width");
  jpatchercontroller_undo(controller());
  EXPECT_DOUBLE_EQ(object_attr_getfloat(patcher_, gensym("devicewidth")), 300);
  EXPECT_EQ(undoName(), "") << "one step";
  forgetClicks();
  press(300, 100);
  dragPath(300, 100, 2, 100, 6);
  release(2, 100);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(patcher_, gensym("devicewidth")), 5);
  atom_setobj(&a, nullptr);
  object_attr_setvalueof(viewObject(), gensym("owner"), 1, &a);
  freeobject(owner);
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

// ---- a second input source

TEST_F(Canvas, ASecondInputSourceIsOnlyAnsweredWhileAPressIsTracked) {
  t_object *a = box(40, 40, 60, 30);
  box(300, 200, 60, 30);
  show();
  press(20, 20);
  // A touch on the other box and one dragged across empty canvas, while the
  // mouse press is tracked.
  touch(1, 320, 215, true);
  touch(1, 340, 230, true);
  touch(1, 340, 230, false);
  touch(2, 500, 400, true);
  touch(2, 250, 150, true);
  touch(2, 250, 150, false);
  EXPECT_TRUE(selectedBoxes().empty());
  juce::Rectangle<int> band;
  EXPECT_FALSE(canvas().getMarquee(band)) << "no marquee from the touch";
  EXPECT_TRUE(canvas().isMouseDown()) << "the mouse press is still tracked";
  EXPECT_EQ(heardCount("startdrag"), 1);
  EXPECT_EQ(heardCount("enddrag"), 0);
  dragPath(20, 20, 50, 50, 4);
  release(50, 50);
  EXPECT_EQ(selectedBoxes(), std::vector<t_object *>{a}) << "the mouse's marquee";
  EXPECT_FALSE(canvas().isMouseDown());
  EXPECT_EQ(heardCount("enddrag"), 1);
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

// The view position after every drag the content gets (the canvas has
// handled it by then): the moves and the automatic repeats.
struct ScrollRecorder : juce::MouseListener {
  explicit ScrollRecorder(PatcherComponent &c) : canvas(c) {}
  void mouseDrag(const juce::MouseEvent &) override { at.push_back(canvas.getViewport()->getViewPosition()); }
  PatcherComponent &canvas;
  std::vector<juce::Point<int>> at;
};

class AutoScroll : public Scrolling {
 protected:
  // Puts the window's top left corner at a screen point.
  void placeWindow(int x, int y) {
    canvas().getTopLevelComponent()->setTopLeftPosition(x, y);
    ui::pump(200);
  }
  juce::Point<int> viewportOrigin() { return canvas().getViewport()->localPointToGlobal(juce::Point<int>(0, 0)); }
  // Presses the real pointer at a screen point and moves it to another.
  void pressAndMove(juce::Point<int> from, juce::Point<int> to) {
    ui::xtestMoveTo(from.x, from.y);
    ui::pump(100);
    ui::xtestButton(1, true);
    ASSERT_TRUE(ui::pumpUntil([&] { return canvas().isMouseDown(); }, 5000));
    ui::xtestMoveTo(to.x, to.y);
  }
  void releasePointer() {
    ui::xtestButton(1, false);
    ui::pumpUntil([&] { return !canvas().isMouseDown(); }, 5000);
  }
};

TEST_F(AutoScroll, EachRepeatScrollsAtMostAHundredPastEveryEdge) {
  struct Case {
    const char *edge;
    juce::Point<int> window;  // the window's top left corner on the screen
    juce::Point<int> start;   // the view position before the drag
    juce::Point<int> step;    // the direction the view scrolls in
  };
  const Case cases[] = {
      {"right", {20, 100}, {0, 0}, {1, 0}},
      {"left", {1100, 100}, {2000, 0}, {-1, 0}},
      {"bottom", {20, 0}, {0, 0}, {0, 1}},
      {"top", {20, 700}, {0, 2000}, {0, -1}},
  };
  show();
  auto &vp = *canvas().getViewport();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.edge);
    placeWindow(c.window.x, c.window.y);
    vp.setViewPosition(c.start);
    ui::pump(200);
    ASSERT_EQ(at(), c.start);
    const auto o = viewportOrigin();
    const int W = vp.getMaximumVisibleWidth(), H = vp.getMaximumVisibleHeight();
    // 1000 beyond the edge, or as far as the screen goes; from 500 beyond
    // a repeat would scroll more than 100 without the limit.
    const juce::Point<int> inside(o.x + W / 2, o.y + 50);
    juce::Point<int> beyond = inside;
    if (c.step.x > 0) beyond.x = o.x + W + std::min(1000, 1919 - (o.x + W));
    if (c.step.x < 0) beyond.x = o.x - std::min(1000, o.x);
    if (c.step.y > 0) beyond.y = o.y + H + std::min(1000, 1079 - (o.y + H));
    if (c.step.y < 0) beyond.y = o.y - std::min(1000, o.y);
    const int past = std::max({beyond.x - (o.x + W), o.x - beyond.x, beyond.y - (o.y + H), o.y - beyond.y});
    ASSERT_GE(past, 500);
    ScrollRecorder rec(canvas());
    content().addMouseListener(&rec, true);
    pressAndMove(inside, beyond);
    ASSERT_TRUE(ui::pumpUntil(
        [&] {
          const auto moved = at() - c.start;
          return moved.x * c.step.x + moved.y * c.step.y >= 500;
        },
        10000));
    releasePointer();
    content().removeMouseListener(&rec);
    juce::Point<int> previous = c.start;
    int full = 0;
    for (const auto &p : rec.at) {
      const auto d = p - previous;
      EXPECT_LE(std::abs(d.x), 100) << p.toString();
      EXPECT_LE(std::abs(d.y), 100) << p.toString();
      EXPECT_EQ(d.x * c.step.y + d.y * c.step.x, 0) << "only along the edge's direction";
      full += (d.x * c.step.x + d.y * c.step.y) == 100;
      previous = p;
    }
    EXPECT_GE(full, 4) << "the repeats scroll by the whole 100";
  }
}

TEST_F(AutoScroll, APointExactlyOnTheLeftEdgeStartsTheRepeatWithoutMoving) {
  show();
  placeWindow(300, 100);
  const juce::Point<int> start(500, 500);
  canvas().getViewport()->setViewPosition(start);
  ui::pump(200);
  const auto o = viewportOrigin();
  DragCounter counter;
  content().addMouseListener(&counter, true);
  // One unit inside: no repeat.
  pressAndMove({o.x + 100, o.y + 100}, {o.x + 1, o.y + 100});
  ui::pumpUntil([&] { return counter.drags >= 1; }, 2000);
  ui::pump(300);
  const int inside = counter.drags;
  ui::pump(300);
  EXPECT_EQ(counter.drags, inside) << "no repeat one unit inside the edge";
  // Exactly on the edge: the drag repeats, and the view stays.
  ui::xtestMoveTo(o.x, o.y + 100);
  EXPECT_TRUE(ui::pumpUntil([&] { return counter.drags >= inside + 6; }, 5000)) << "repeats";
  releasePointer();
  content().removeMouseListener(&counter);
  EXPECT_EQ(at(), start);
}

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
