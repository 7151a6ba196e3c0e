// Moving and resizing boxes with the mouse on a real canvas: the rectangles
// the boxes end with, the cords' mid points, and one undo step per press.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "patcher/jbox_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/SizingHandle.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "uikit/clue_testing.h"
#include "zel/jpatchline.h"

namespace zel::test::gesture {
namespace {


// Plain copy of a box rectangle in patcher units, so a test can compare and print single fields
// after the box itself has moved on.
struct Rect {
  double x, y, w, h;
};

// Takes the attribute's name so that one helper serves both the patching and the presentation
// rectangle. The array starts at zero, so a read that writes nothing gives a 0 by 0 rectangle, not
// stray memory.
Rect rectOf(t_object *b, const char *attr = "patching_rect") {
  double r[4] = {0, 0, 0, 0};
  jbox_getrect(b, gensym(attr), r);
  return {r[0], r[1], r[2], r[3]};
}

// Reads the rectangle once and checks all four numbers from that one read. As a macro it reports a
// failure at the line of the calling test, and the do/while wrapper makes it one statement, so it
// also works under an unbraced if. A mismatch doesn't stop the test.
#define EXPECT_RECT(b, X, Y, W, H)                   \
  do {                                               \
    const Rect r_ = rectOf(b);                       \
    EXPECT_DOUBLE_EQ(r_.x, X) << "x";                \
    EXPECT_DOUBLE_EQ(r_.y, Y) << "y";                \
    EXPECT_DOUBLE_EQ(r_.w, W) << "width";            \
    EXPECT_DOUBLE_EQ(r_.h, H) << "height";           \
  } while (0)

// Gives the corners as a flat list of x, y, x, y, so two corners come back as four numbers. With a
// null pointer passed in, the attribute call allocates the atoms and the caller owns them, hence
// the sysmem_freeptr once they are copied out.
std::vector<double> midpointsOf(t_object *cord) {
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(cord, gensym("midpoints"), &n, &av);
  std::vector<double> out;
  for (long i = 0; i < n; ++i) out.push_back(atom_getfloat(av + i));
  sysmem_freeptr(av);
  return out;
}

// Takes the same flat x, y list that midpointsOf returns: {50, 150, 60, 160} is two corners, (50,
// 150) and (60, 160).
void setMidpoints(t_object *cord, std::vector<double> v) {
  std::vector<t_atom> av(v.size());
  for (size_t i = 0; i < v.size(); ++i) atom_setfloat(&av[i], v[i]);
  object_attr_setvalueof(cord, gensym("midpoints"), (long)av.size(), av.data());
}

// Adds the measurements that move and resize tests share to the gesture fixture: where an inlet or
// a handle is, and how many undo steps a gesture left. The helpers read the live canvas and
// controller, so most need show() to have run first.
class MoveTest : public GestureTest {
 protected:
  // Makes the box resizable in both directions and returns it, so the call can wrap box() in one
  // expression. The check catches an attribute that didn't take, which would otherwise surface
  // later as a puzzling size.
  t_object *growing(t_object *b) {
    object_attr_setlong(b, gensym("growboth"), 1);
    EXPECT_TRUE(jbox_get_growboth(b));
    return b;
  }
  // The centre of inlet 0 from the box's top-left corner.
  juce::Point<double> inletOffset(t_object *b) {
    double r[4] = {0, 0, 0, 0};
    jbox_ioplacement(b, viewObject(), 0, r, nullptr, 0);
    return {r[0] + r[2] / 2, r[1] + r[3] / 2};
  }
  // Counts the steps by undoing until nothing is left, then redoes just as many, so the document
  // ends where it was and a test can still undo afterwards. Because it really replays the history,
  // object pointers to things that an undo removes should be fetched again after the call.
  long undoDepth() {
    long n = 0;
    // Undo everything, counting, then redo it all back.
    while (jpatchercontroller_canundo(controller())) {
      jpatchercontroller_undo(controller());
      ++n;
    }
    for (long i = 0; i < n; ++i) jpatchercontroller_redo(controller());
    return n;
  }
  // Positions run clockwise from the top-left corner: 0 top left, 2 top right, 4 bottom right, 6
  // bottom left. The canvas owns the handle, so look it up again after a change of selection
  // instead of keeping the pointer. The result is null when the box has no such handle at the
  // moment.
  BoxSizingComponent *handleAt(t_object *b, int position) {
    for (auto &h : canvas().getBoxSizingComponents())
      if (h->getBoxComponent().getObject() == b && h->getPosition() == position) return h.get();
    return nullptr;
  }
  // The handle's centre in patcher coordinates.
  juce::Point<double> handleCentre(BoxSizingComponent *h) {
    // For handle 4 of a box at 100, 50 sized 80 by 20, the bounds start at 175.5, 65.5 and are 8
    // wide, so the centre is 179.5, 69.5, right on the border line.
    double x, y, w, hh;
    h->getBoundsCanvasRelative(x, y, w, hh);
    return {x + w / 2, y + hh / 2};
  }
};

TEST_F(MoveTest, ShiftDragKeepsToOneAxisUnlessBothOffsetsAreLarge) {
  // Next to a travel of 30, an offset of 4 or 6 is dropped and the box stays on its axis, while 12
  // is large enough for both to count. The last row checks that the sign of the travel makes no
  // difference.
  const struct {
    double dx, dy, wantX, wantY;
  } rows[] = {{30, 6, 130, 100}, {30, 12, 130, 112}, {4, 30, 100, 130}, {-30, -6, 70, 100}};
  t_object *b = box(100, 100, 40, 20);
  show();
  for (const auto &row : rows) {
    const t_rect start{100, 100, 40, 20};
    // Each row starts from the same place, since the row before has left the box somewhere else
    // and the wanted positions are absolute.
    jbox_set_rect_for_sym(b, gensym("patching_rect"), &start);
    // The row before leaves the box selected. Clearing that lets each Shift press meet an
    // unselected box, as the first one does.
    canvas().getSelectedBoxSet().deselectAll();
    press(110, 110, mods(LEFT | SHIFT));
    dragPath(110, 110, 110 + row.dx, 110 + row.dy, 3, mods(LEFT | SHIFT));
    release(110 + row.dx, 110 + row.dy, mods(SHIFT));
    EXPECT_RECT(b, row.wantX, row.wantY, 40, 20);
  }
}

TEST_F(MoveTest, ADragIsOneUndoStepNamedAfterTheBoxes) {
  t_object *a = box(100, 100, 40, 20);
  t_object *b = box(200, 100, 40, 20);
  show();
  click(110, 110);
  press(110, 110);
  // Five drag events must still fold into a single undo step, and only the selected box may follow
  // them.
  dragPath(110, 110, 140, 125, 5);
  release(140, 125);
  EXPECT_RECT(a, 130, 115, 40, 20);
  EXPECT_RECT(b, 200, 100, 40, 20);
  EXPECT_EQ(undoName(), "Move box");
  // undoDepth() has redone the move by the time it returns, so the undo below has exactly that one
  // step to take back.
  EXPECT_EQ(undoDepth(), 1);
  jpatchercontroller_undo(controller());
  EXPECT_RECT(a, 100, 100, 40, 20);

  // Two selected boxes: "boxes".
  click(110, 110);
  // The undo has put the first box back at 100, 100, which is why the same click points hit again.
  // Shift adds the second box to the selection, and a press on either one then moves both.
  click(210, 110, mods(SHIFT));
  ASSERT_EQ(selectedBoxes().size(), 2u);
  press(210, 110);
  dragPath(210, 110, 220, 110, 2);
  release(220, 110);
  EXPECT_EQ(undoName(), "Move boxes");
  EXPECT_RECT(a, 110, 100, 40, 20);
  EXPECT_RECT(b, 210, 100, 40, 20);
  // No start property outlives the gesture.
  for (t_object *o : {a, b}) {
    // The start rectangle of a move is kept as properties on each box's view. One left behind
    // could be taken for the start of a later gesture.
    auto &p = viewOf(o)->getProperties();
    EXPECT_FALSE(p.contains(PatcherComponent::PROP_START_X));
    EXPECT_FALSE(p.contains(PatcherComponent::PROP_START_HEIGHT));
  }
}

TEST_F(MoveTest, AtDoubleZoomMovesLandOnHalfUnitsOrWholeOnesWithIntegerCoordinates) {
  // The 15 pixels are 7.5 units at zoom 2, so the box goes from 100 to 107.5. With
  // integercoordinates on, that half unit is rounded up and the box ends at 108.
  const struct {
    long integer;
    double want;
  } rows[] = {{0, 107.5}, {1, 108}};
  t_object *b = box(100, 100, 40, 20);
  show();
  canvas().ZoomTo(2.0);
  for (const auto &row : rows) {
    const t_rect start{100, 100, 40, 20};
    jbox_set_rect_for_sym(b, gensym("patching_rect"), &start);
    object_attr_setlong(patcher_, gensym("integercoordinates"), row.integer);
    t_atom a;
    atom_setobj(&a, b);
    // The move is driven by direct calls here, because an offset of 7.3 units can be given
    // exactly, without going through mouse positions.
    canvas().setSelectedBoxes(1, &a);
    // 7.3 units are 14.6 pixels: the box lands on the whole pixel 15.
    canvas().beginMoveSelectedBoxes(true);
    canvas().moveBoxes(7.3, 7.3);
    canvas().endMoveBoxes(false);
    EXPECT_DOUBLE_EQ(rectOf(b).x, row.want) << row.integer;
    EXPECT_DOUBLE_EQ(rectOf(b).y, row.want) << row.integer;
  }
}

TEST_F(MoveTest, MidPointsOfCordsBetweenMovedBoxesMoveOncePerStep) {
  t_object *a = box(100, 100, 40, 20);
  t_object *b = box(100, 200, 40, 20);
  t_object *c = box(300, 200, 40, 20);
  t_object *inside = connect(a, 0, b, 0);
  t_object *across = connect(a, 0, c, 0);
  // Both ends of this cord move, while only one end of the other does. The pair tells apart
  // corners that should travel with the boxes and corners that should stay.
  setMidpoints(inside, {50, 150, 60, 160});
  setMidpoints(across, {200, 150});
  show();
  click(110, 110);
  click(110, 210, mods(SHIFT));
  ASSERT_EQ(selectedBoxes().size(), 2u);
  press(110, 110);
  dragPath(110, 110, 130, 120, 4);
  release(130, 120);
  ui::saveSnapshotIfAsked(canvas(), "move_after_drag");
  // Lets a person look at the window after the drag (never set in CI).
  if (const char *hold = std::getenv("ZEL_UI_HOLD_MS")) ui::pump(std::atoi(hold));
  // The travel is (20, 10), so 50, 150 becomes 70, 160. Had each of the two moved boxes shifted
  // the cord, the corner would have ended at 90, 170.
  EXPECT_EQ(midpointsOf(inside), (std::vector<double>{70, 160, 80, 170}));
  EXPECT_EQ(midpointsOf(across), (std::vector<double>{200, 150}));
  EXPECT_EQ(undoDepth(), 1);
  jpatchercontroller_undo(controller());
  EXPECT_EQ(midpointsOf(inside), (std::vector<double>{50, 150, 60, 160}));
  EXPECT_RECT(a, 100, 100, 40, 20);
}

TEST_F(MoveTest, InPresentationOnlyThePresentationRectangleMoves) {
  // The two rectangles lie far apart on purpose: the points used below hit the box only where
  // presentation mode puts it.
  t_object *b = box(100, 100, 40, 20, 1, 1, R"(,"presentation":1,"presentation_rect":[300,50,40,20])");
  show();
  object_attr_setlong(viewObject(), gensym("presentation"), 1);
  // The view takes up its new place some time after the mode is switched, so the test runs the
  // message loop until the box is under the click point. Clicking sooner could land on empty
  // canvas.
  ASSERT_TRUE(ui::pumpUntil([&] { return viewOf(b)->getBounds().contains(px(310, 60)); }, 5000));
  click(310, 60);
  press(310, 60);
  dragPath(310, 60, 330, 70, 2);
  release(330, 70);
  const Rect p = rectOf(b, "presentation_rect");
  EXPECT_DOUBLE_EQ(p.x, 320);
  EXPECT_DOUBLE_EQ(p.y, 60);
  // The patching rectangle must not have followed, although both belong to the same box.
  EXPECT_RECT(b, 100, 100, 40, 20);
}

TEST_F(MoveTest, BoxesMovedOutOfSightAreScrolledIntoView) {
  box(100, 100, 40, 20);
  show();
  const auto before = canvas().getFramedViewPosition();
  click(110, 110);
  canvas().beginMoveSelectedBoxes(true);
  // The box ends with its right edge at 100 + 3000 + 40 = 3140 and its bottom edge at 100 + 2000 +
  // 20 = 2120. The limits below are one unit less, which leaves room for rounding.
  canvas().moveBoxes(3000, 2000);
  canvas().endMoveBoxes(false);
  t_rect visible{};
  // Scrolling may go on after the move has ended, so the visible area is polled while messages
  // run. The rectangle is declared outside the lambda so that a failure can print the last value
  // seen.
  EXPECT_TRUE(ui::pumpUntil([&] {
    zel::patcherview::patcherview_visiblecanvasrect(view_, &visible);
    return visible.x + visible.width >= 3139 && visible.y + visible.height >= 2119;
  }, 8000)) << visible.x << " " << visible.y << " " << visible.width << " " << visible.height;
  EXPECT_NE(canvas().getFramedViewPosition(), before);
}

TEST_F(MoveTest, ACancelledMoveLeavesNoUndoEntryAndPutsTheBoxBack) {
  t_object *b = box(100, 100, 40, 20);
  show();
  click(110, 110);
  canvas().beginMoveSelectedBoxes(true);
  canvas().moveBoxes(25, 5);
  // The box follows during the gesture, not just at its end. Checking this first shows that the
  // cancel really has something to put back.
  EXPECT_RECT(b, 125, 105, 40, 20);
  // True cancels the move and false keeps it. A cancel must also close the transaction that the
  // begin opened, or later edits would join it.
  canvas().endMoveBoxes(true);
  EXPECT_RECT(b, 100, 100, 40, 20);
  EXPECT_FALSE(jpatchercontroller_canundo(controller()));
  EXPECT_FALSE(jpatchercontroller_insidetransaction(controller()));
  EXPECT_FALSE(canvas().isTransactionOpen());
}

TEST_F(MoveTest, ABeginDuringAMoveEndsThatMoveAndStartsTheNewOne) {
  t_object *a = box(100, 100, 40, 20);
  t_object *b = box(200, 100, 40, 20);
  show();
  t_atom one, two;
  atom_setobj(&one, a);
  atom_setobj(&two, b);
  // The first move is never ended by the test itself; the second begin has to do that.
  canvas().beginMoveBoxes(1, &one, "Move", true);
  canvas().moveBoxes(10, 0);
  canvas().beginMoveBoxes(1, &two, "Move", true);
  EXPECT_TRUE(canvas().isMovingBoxes());
  EXPECT_FALSE(viewOf(a)->getProperties().contains(PatcherComponent::PROP_START_X));
  // Only the second box may take this offset. The first stays at 110, where its own move was kept,
  // and each move forms its own undo step, two in all.
  canvas().moveBoxes(5, 0);
  canvas().endMoveBoxes(false);
  EXPECT_RECT(a, 110, 100, 40, 20);
  EXPECT_RECT(b, 205, 100, 40, 20);
  EXPECT_EQ(undoDepth(), 2);
  EXPECT_FALSE(jpatchercontroller_insidetransaction(controller()));
}

TEST_F(MoveTest, AnOptionClickWithoutTravelLeavesNoUndoEntry) {
  t_object *b = box(100, 100, 40, 20);
  show();
  click(110, 110);
  // Whether the toolkit reports so short a travel as a drag depends on
  // time; either way nothing may remain.
  press(110, 110, mods(LEFT | OPTION));
  // Two units of travel in all: short enough to count as a click, yet perhaps reported as a drag.
  // The checks below must hold in both cases.
  drag(111, 111, mods(LEFT | OPTION));
  drag(112, 112, mods(LEFT | OPTION));
  release(112, 112, mods(OPTION));
  EXPECT_FALSE(jpatchercontroller_canundo(controller()));
  EXPECT_FALSE(jpatchercontroller_insidetransaction(controller()));
  EXPECT_RECT(b, 100, 100, 40, 20);

  // Being first in the patcher's list with nothing after it means the original is the only box
  // left.
  EXPECT_EQ(jpatcher_get_firstobject(patcher_), b);
  EXPECT_EQ(jbox_get_nextobject(b), nullptr) << "the copy went again";
}

TEST_F(MoveTest, AnOptionDragDuplicatesInPlaceAndMovesTheCopiesWithBothRectanglesAsOneStep) {
  t_object *a = box(100, 100, 40, 20);
  t_object *b = box(100, 200, 40, 20);
  connect(a, 0, b, 0);
  show();
  press(110, 110);
  release(110, 110);
  press(110, 210, mods(LEFT | SHIFT));
  release(110, 210, mods(SHIFT));
  ASSERT_EQ(selectedBoxes().size(), 2u);
  // Option at the press asks for copies. The drag then carries the copies, which become the
  // selection, while the originals stay under the starting point.
  press(110, 110, mods(LEFT | OPTION));
  dragPath(110, 110, 140, 110, 3, mods(LEFT | OPTION));
  release(140, 110, mods(OPTION));
  settle();
  // The originals stay; the selected copies moved, in both rectangles.
  EXPECT_RECT(a, 100, 100, 40, 20);
  EXPECT_RECT(b, 100, 200, 40, 20);
  const auto copies = selectedBoxes();
  ASSERT_EQ(copies.size(), 2u);
  // The copies are told from the originals by pointer, since their order in the selection isn't
  // relied on. All of the 30 units of travel must show in both rectangles, so the copies don't sit
  // apart in the two modes.
  for (t_object *c : copies) {
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    const Rect r = rectOf(c), p = rectOf(c, "presentation_rect");
    EXPECT_DOUBLE_EQ(r.x, 130);
    EXPECT_DOUBLE_EQ(p.x, 130);
    EXPECT_DOUBLE_EQ(p.y, r.y);
  }
  EXPECT_EQ(cords().size(), 2u) << "the cord between the copies is copied too";
  // One step: the move went into the duplicate's transaction.
  EXPECT_EQ(undoDepth(), 1);
  // The step carries the name of the duplication. The name of a plain move would mean that the
  // move had opened a step of its own.
  EXPECT_NE(undoName(), "Move boxes");
  jpatchercontroller_undo(controller());
  settle();
  EXPECT_EQ(cords().size(), 1u);
  int boxes = 0;
  // The boxes are counted in the patcher's own list, so a copy that the undo left behind
  // unselected is still found.
  for (t_object *o = jpatcher_get_firstobject(patcher_); o; o = jbox_get_nextobject(o)) ++boxes;
  EXPECT_EQ(boxes, 2);
}

// An Option-drag copies as Edit > Duplicate does: one copy of each box, and
// the copied cord keeps its colour and its mid point.
TEST_F(MoveTest, AnOptionDragKeepsTheCordsFormatting) {
  t_object *a = box(100, 100, 40, 20);
  t_object *b = box(100, 200, 40, 20);
  connect(a, 0, b, 0);
  ASSERT_EQ(cords().size(), 1u);
  t_object *original = cords().front();
  const t_jrgba colour{0.9, 0.1, 0.2, 1};
  ASSERT_EQ(jpatchline_set_color(original, &colour), KERR_NONE);
  // A trail is passed as atoms, two for each corner, so these two values are one mid point. The
  // count checked at the end is in points, hence 1 and not 2.
  t_atom trail[2];
  atom_setfloat(trail, 300);
  atom_setfloat(trail + 1, 150);
  jpatchline_settrail(original, 2, trail);
  show();
  press(110, 110);
  release(110, 110);
  press(110, 210, mods(LEFT | SHIFT));
  release(110, 210, mods(SHIFT));
  press(110, 110, mods(LEFT | OPTION));
  dragPath(110, 110, 140, 110, 3, mods(LEFT | OPTION));
  release(140, 110, mods(OPTION));
  settle();
  int boxes = 0;
  for (t_object *o = jpatcher_get_firstobject(patcher_); o; o = jbox_get_nextobject(o)) ++boxes;
  // Two originals and two copies. A box copied twice would make the count higher.
  EXPECT_EQ(boxes, 4) << "one copy of each box";
  const auto all = cords();
  ASSERT_EQ(all.size(), 2u);
  // The order of the cords isn't assumed. With exactly two of them, asserted just above, the one
  // that isn't the original must be the copy.
  t_object *copy = all[0] == original ? all[1] : all[0];
  t_jrgba seen{0, 0, 0, 0};
  jpatchline_get_color(copy, &seen);
  EXPECT_NEAR(seen.red, 0.9, 1e-6);
  EXPECT_NEAR(seen.green, 0.1, 1e-6);
  EXPECT_EQ(jpatchline_get_nummidpoints(copy), 1);
}

TEST_F(MoveTest, ABoxThatGoesDuringAMoveLeavesTheRestOfTheGestureWhole) {
  t_object *a = box(100, 100, 40, 20);
  t_object *b = box(200, 100, 40, 20);
  show();
  t_atom two[2];
  atom_setobj(&two[0], a);
  atom_setobj(&two[1], b);
  canvas().setSelectedBoxes(2, two);
  canvas().beginMoveSelectedBoxes(true);
  canvas().moveBoxes(10, 5);
  // From here on this pointer refers to a freed object and may serve only to look up its view. The
  // message loop then runs so that the canvas can drop that view before the next step of the move.
  freeobject(b);
  ui::pump(20);
  ASSERT_EQ(viewOf(b), nullptr);
  // Offsets count from the start of the move, not from the step before: 10 and then 20 leave the
  // box at 120, not at 130.
  canvas().moveBoxes(20, 5);
  canvas().endMoveBoxes(false);
  EXPECT_RECT(a, 120, 105, 40, 20);
  EXPECT_FALSE(viewOf(a)->getProperties().contains(PatcherComponent::PROP_START_X));
  EXPECT_FALSE(viewOf(a)->getProperties().contains(PatcherComponent::PROP_START_FONTSIZE));
  EXPECT_FALSE(jpatchercontroller_insidetransaction(controller()));
  EXPECT_TRUE(jpatchercontroller_canundo(controller()));
}

// ---- resizing through the handles

TEST_F(MoveTest, HandlesSitOnTheBorderLineWithTheirCursors) {
  t_object *b = growing(box(100, 50, 80, 20));
  show();
  click(140, 60);
  t_jboxdrawparams params{};
  jbox_getdrawparams(b, viewObject(), &params);
  // The positions below depend on this thickness. The middle of a 1 unit border lies 0.5 inside
  // the box, and a handle reaches 4 to each side of it: 100 + 0.5 - 4 = 96.5 on the left, 180 -
  // 0.5 - 4 = 175.5 on the right.
  ASSERT_DOUBLE_EQ(params.d_borderthickness, 1);
  const struct {
    int position;
    double x, y;
    juce::MouseCursor::StandardCursorType cursor;
  } rows[] = {{0, 96.5, 46.5, juce::MouseCursor::BottomRightCornerResizeCursor},
              {2, 175.5, 46.5, juce::MouseCursor::BottomLeftCornerResizeCursor},
              {4, 175.5, 65.5, juce::MouseCursor::BottomRightCornerResizeCursor},
              {6, 96.5, 65.5, juce::MouseCursor::BottomLeftCornerResizeCursor}};
  for (const auto &row : rows) {
    BoxSizingComponent *h = handleAt(b, row.position);
    ASSERT_NE(h, nullptr) << row.position;
    double x, y, w, hh;
    h->getBoundsCanvasRelative(x, y, w, hh);
    EXPECT_DOUBLE_EQ(x, row.x) << row.position;
    EXPECT_DOUBLE_EQ(y, row.y) << row.position;
    EXPECT_DOUBLE_EQ(w, 8);
    EXPECT_TRUE(h->getMouseCursor() == row.cursor) << row.position;
  }
  // A tiny zoom keeps handles 2 pixels wide.
  canvas().ZoomTo(0.2);
  ui::pump(20);
  double x, y, w, hh;
  handleAt(b, 0)->getBoundsCanvasRelative(x, y, w, hh);
  // Ten units at zoom 0.2 are the 2 pixels. The usual 8 units would be only 1.6 pixels there.
  EXPECT_DOUBLE_EQ(w, 10);
}

TEST_F(MoveTest, AHandleIsWhiteAtPointSevenWithAnOutlineOpaqueOnlyInPresentation) {
  t_object *b = growing(box(100, 50, 80, 20, 1, 1, R"(,"presentation":1,"presentation_rect":[100,50,80,20])"));
  show();
  const struct {
    bool presentation;
    int position;
  } rows[] = {{false, 0}, {true, 0}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.presentation ? "presentation" : "patching");
    // The box has the same rectangle in both modes, so only the look of the handle differs between
    // the rows.
    object_attr_setlong(viewObject(), gensym("presentation"), row.presentation ? 1 : 0);
    ui::pump(50);
    t_atom sel;
    atom_setobj(&sel, b);
    canvas().setSelectedBoxes(1, &sel);
    BoxSizingComponent *h = handleAt(b, row.position);
    ASSERT_NE(h, nullptr);
    // The sample points depend on this size: pixel 4 lies in the middle of the handle and column 0
    // on its outline.
    ASSERT_EQ(h->getWidth(), 8);
    const juce::Image img = ui::snapshot(*h);
    // Inside: white at 0.7.
    const juce::Colour inside = img.getPixelAt(4, 4);
    // 0.7 of 255 is 178.5; the margin allows for rounding in the drawing.
    EXPECT_NEAR(inside.getAlpha(), 178, 3);
    EXPECT_GE(inside.getRed(), 250);
    // The outline: black, opaque in presentation, half transparent else.
    const juce::Colour edge = img.getPixelAt(0, 4);
    if (row.presentation) {
      EXPECT_EQ(edge.getAlpha(), 255);
      EXPECT_LT(edge.getRed(), 10);
    } else {
      EXPECT_LT(edge.getAlpha(), 200);
      EXPECT_GT(edge.getAlpha(), 140);
    }
    // Drops the handles made in this mode, so the next row looks at ones created after the switch.
    canvas().setSelectedBoxes(0, nullptr);
  }
}

// The grow message goes to the Clue window itself.
TEST_F(MoveTest, EnteringAHandleWithLayoutBubblesShowsTheGrowMessage) {
  namespace clue = zel::uikit::links;
  clue::setClueMessage(gensym("jpatcher"), gensym("growbox"), gensym("Resize"), gensym("Drag to resize"));
  growing(box(100, 50, 80, 20));
  show();
  click(140, 60);
  // The click may have brought up a message of its own. Clearing it makes sure that what is read
  // below comes from entering the handle.
  clue::jclue_clear();
  preferences_setlong("layoutbubbles", 1);
  BoxSizingComponent *h = handleAt(jpatcher_get_firstobject(patcher_), 4);
  ASSERT_NE(h, nullptr);
  const auto c = handleCentre(h);
  move(c.x, c.y);
  EXPECT_EQ(clue::clueShown(), std::make_pair(std::string("Resize"), std::string("Drag to resize")));
  // Leaving the handle must empty the message again, so the pointer goes to a spot away from the
  // box.
  move(20, 20);
  EXPECT_EQ(clue::clueShown(), std::make_pair(std::string(), std::string()));
  // The preference isn't part of the patcher, so it would carry over into other tests if it stayed
  // on.
  preferences_setlong("layoutbubbles", 0);
}

TEST_F(MoveTest, EachHandleMovesOnlyItsEdgesInOneUndoStep) {
  // Every drag goes 10 right and 10 down. At handle 0 that moves the left and top edges, giving
  // 110, 60 and a size of 70 by 10; at handle 4 it moves the right and bottom edges, giving 90 by
  // 30 with the origin unchanged.
  const struct {
    int position;
    Rect want;
  } rows[] = {{0, {110, 60, 70, 10}}, {2, {100, 60, 90, 10}}, {4, {100, 50, 90, 30}}, {6, {110, 50, 70, 30}}};
  t_object *b = growing(box(100, 50, 80, 20));
  show();
  for (const auto &row : rows) {
    const t_rect start{100, 50, 80, 20};
    jbox_set_rect_for_sym(b, gensym("patching_rect"), &start);
    // Lets the view catch up with the rectangle just set, so that the click and the handle's place
    // match the model.
    ui::pump(10);
    click(140, 60);
    BoxSizingComponent *h = handleAt(b, row.position);
    ASSERT_NE(h, nullptr);
    const auto c = handleCentre(h);
    press(c.x, c.y);
    dragPath(c.x, c.y, c.x + 10, c.y + 10, 2);
    EXPECT_TRUE(canvas().isSizingBoxes());
    release(c.x + 10, c.y + 10);
    const Rect r = rectOf(b);
    EXPECT_DOUBLE_EQ(r.x, row.want.x) << row.position;
    EXPECT_DOUBLE_EQ(r.y, row.want.y) << row.position;
    EXPECT_DOUBLE_EQ(r.w, row.want.w) << row.position;
    EXPECT_DOUBLE_EQ(r.h, row.want.h) << row.position;
    EXPECT_EQ(undoName(), "sizebox");
    jpatchercontroller_undo(controller());
    EXPECT_RECT(b, 100, 50, 80, 20);
  }
}

TEST_F(MoveTest, ANoGrowBoxKeepsItsSizeAndAWidthFixedBoxKeepsItsAspect) {
  t_object *grows = growing(box(100, 50, 80, 20));
  t_object *fixed = box(100, 150, 40, 20);
  t_object *square = box(300, 50, 20, 20);
  object_attr_setlong(square, gensym("growy"), 1);
  ASSERT_TRUE(jbox_get_growy(square));
  // The flag is written straight into the box's structure, and the assertion after it confirms
  // that the getter sees it.
  reinterpret_cast<t_jbox *>(fixed)->nogrow = 1;
  ASSERT_TRUE(jbox_get_nogrow(fixed));
  show();
  t_atom av[3];
  atom_setobj(&av[0], grows);
  atom_setobj(&av[1], fixed);
  atom_setobj(&av[2], square);
  canvas().setSelectedBoxes(3, av);
  BoxSizingComponent *h = handleAt(grows, 4);
  ASSERT_NE(h, nullptr);
  const auto c = handleCentre(h);
  // One handle resizes the whole selection. Each box applies the same drag under its own rules:
  // the first grows by 20 and 4, the second not at all, and the third keeps its square shape.
  press(c.x, c.y);
  dragPath(c.x, c.y, c.x + 20, c.y + 4, 2);
  release(c.x + 20, c.y + 4);
  EXPECT_RECT(grows, 100, 50, 100, 24);
  EXPECT_RECT(fixed, 100, 150, 40, 20);
  // Its width may not change on its own, so the aspect holds.
  const Rect s = rectOf(square);
  EXPECT_DOUBLE_EQ(s.w, s.h);
  EXPECT_GT(s.w, 20);
  // The name tells one box from several: "sizebox" for a single one, "sizeboxes" here, even though
  // one of the three kept its size.
  EXPECT_EQ(undoName(), "sizeboxes");
  EXPECT_EQ(undoDepth(), 1);
}

TEST_F(MoveTest, ShiftResizingATextOnlyBoxScalesItsFontUntilShiftIsReleased) {
  // Neither "growy" nor "growboth": the height follows the text, measured
  // by the application's text fields.
  register_zelcore_interface();
  t_object *b = fontBox(100, 50, 80, 20, 12, true);
  ASSERT_DOUBLE_EQ(jbox_get_fontsize(b), 12);
  ASSERT_NE(jbox_get_textfield(b), nullptr);
  show();
  const Rect start = rectOf(b);
  ASSERT_GT(start.h, 0) << "the text sets the height";
  t_atom sel;
  atom_setobj(&sel, b);
  canvas().setSelectedBoxes(1, &sel);
  BoxSizingComponent *h = handleAt(b, 4);
  ASSERT_NE(h, nullptr);
  const auto c = handleCentre(h);
  press(c.x, c.y, mods(LEFT | SHIFT));
  dragPath(c.x, c.y, c.x + 40, c.y, 3, mods(LEFT | SHIFT));
  EXPECT_DOUBLE_EQ(rectOf(b).w, 120);
  // The font grows with the height the aspect gives (on whole pixels),
  // however many steps the drag took.
  const double scaled = 12 * std::round(start.h * 1.5) / start.h;
  // The width goes from 80 to 120, a factor of 1.5. A start height of 20 would give 30 and a font
  // of 18; a height of 21 gives 31.5, rounded to 32, and a font of 12 * 32 / 21. Scaling from the
  // previous step instead of from the press would compound this with each drag event.
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(b), scaled);
  // Shift let go during the same drag: the font size of the press again.
  dragPath(c.x + 40, c.y, c.x + 30, c.y, 2, mods(LEFT));
  // Without Shift only the width follows the pointer, 80 + 30 = 110, and the height returns to
  // what the text needs at the original font size.
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(b), 12);
  EXPECT_DOUBLE_EQ(rectOf(b).w, 110);
  EXPECT_DOUBLE_EQ(rectOf(b).h, start.h);
  // Shift again, then the release: one step records rectangle and font.
  dragPath(c.x + 30, c.y, c.x + 40, c.y, 2, mods(LEFT | SHIFT));
  release(c.x + 40, c.y, mods(SHIFT));
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(b), scaled);
  EXPECT_EQ(undoName(), "sizebox");
  EXPECT_EQ(undoDepth(), 1);
  // A single undo must restore both. If the font were recorded apart from the rectangle, one of
  // the two checks below would fail.
  jpatchercontroller_undo(controller());
  EXPECT_RECT(b, start.x, start.y, start.w, start.h);
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(b), 12);
}

TEST_F(MoveTest, ASizeTheBoxRefusesKeepsTheFixedEdge) {
  t_object *b = growing(box(100, 50, 80, 40));
  t_atom min[2];
  atom_setfloat(&min[0], 60);
  atom_setfloat(&min[1], 30);
  // The minimum is an attribute of the patching_size attribute, not of the box, so it is set by
  // naming both.
  ASSERT_EQ(object_attr_attr_setvalueof(b, gensym("patching_size"), gensym("min"), 2, min), KERR_NONE);
  show();
  click(140, 60);
  BoxSizingComponent *h = handleAt(b, 0);
  ASSERT_NE(h, nullptr);
  const auto c = handleCentre(h);
  press(c.x, c.y);
  // The drag asks for 30 by 10, below the minimum of 60 by 30. The right edge stays at 180 and the
  // bottom edge at 90, so the corner stops at 180 - 60 = 120 and 90 - 30 = 60. Moving the origin
  // by the full drag would push the box along instead.
  dragPath(c.x, c.y, c.x + 50, c.y + 30, 3);
  release(c.x + 50, c.y + 30);
  // The left and top edges stop where the minimum size puts them; the right
  // and bottom edges stay.
  EXPECT_RECT(b, 120, 60, 60, 30);
}

TEST_F(MoveTest, TheAspectRuleFollowsTheDiagonalAndCentresEdges) {
  const t_rect s{0, 0, 100, 50};
  // The start is twice as wide as high. With the right edge at 200 the height becomes 100, spread
  // evenly around the old middle at 25, hence -25 to 75. At a corner the larger demand wins: for
  // 110 by 100 the width alone would ask for a height of 55, so the 100 leads and the width
  // becomes 200.
  const struct {
    int mode;
    double l, t, r, b;
    double wl, wt, wr, wb;
  } rows[] = {
      // Right edge: the height follows the width, centred.
      {3, 0, 0, 200, 50, 0, -25, 200, 75},
      // Bottom edge: the width follows the height, centred.
      {5, 0, 0, 100, 100, -50, 0, 150, 100},
      // Bottom-right corner dragged far down: the height leads.
      {4, 0, 0, 110, 100, 0, 0, 200, 100},
      // ... dragged far right: the width leads.
      {4, 0, 0, 300, 60, 0, 0, 300, 150},
      // Top-left corner dragged up: the height leads.
      {0, -10, -50, 100, 50, -100, -50, 100, 50},
      // Inside the frame: nothing changes.
      {8, 1, 2, 3, 4, 1, 2, 3, 4},
  };
  for (const auto &row : rows) {
    // The edges are passed by reference and changed in place, so each row works on its own copies.
    double l = row.l, t = row.t, r = row.r, b = row.b;
    PatcherComponent::constrainAspectRatio(row.mode, l, t, r, b, s);
    EXPECT_DOUBLE_EQ(l, row.wl) << row.mode;
    EXPECT_DOUBLE_EQ(t, row.wt) << row.mode;
    EXPECT_DOUBLE_EQ(r, row.wr) << row.mode;
    EXPECT_DOUBLE_EQ(b, row.wb) << row.mode;
  }
}

TEST_F(MoveTest, WhileResizingOnlyThePressedHandleShows) {
  t_object *b = growing(box(100, 50, 80, 20));
  show();
  click(140, 60);
  BoxSizingComponent *h = handleAt(b, 4);
  ASSERT_NE(h, nullptr);
  const auto c = handleCentre(h);
  press(c.x, c.y);
  drag(c.x + 5, c.y + 5);
  // Checked between press and release, as the hiding lasts only for the gesture.
  for (auto &other : canvas().getBoxSizingComponents())
    EXPECT_EQ(other->isVisible(), other.get() == handleAt(b, 4)) << other->getPosition();
  release(c.x + 5, c.y + 5);
  // The handles come back after the release, without a new selection.
  for (auto &other : canvas().getBoxSizingComponents()) EXPECT_TRUE(other->isVisible());
}

// ---- a box dropped into a cord

TEST_F(MoveTest, AShiftDraggedBoxDropsIntoACordKeepingItsCornersAndColour) {
  t_object *a = box(100, 50, 40, 20);
  t_object *b = box(100, 300, 40, 20);
  t_object *loose = box(400, 400, 40, 20);
  t_object *cord = connect(a, 0, b, 0);
  // Corners at y 100 and 250; the second segment runs down x = 200.
  setMidpoints(cord, {200, 100, 200, 250});
  const t_jrgba red{1, 0, 0, 1};
  object_attr_setcolor(cord, gensym("patchlinecolor"), &red);
  show();
  click(410, 410);
  const auto in = inletOffset(loose);
  press(410, 410, mods(LEFT | SHIFT));
  // Drag so that the inlet's centre lands on x = 200, y = 175.
  const double tx = 200 - in.x + 10, ty = 175 - in.y + 10;
  // The press is 10 units inside the box's corner, which is why 10 is added to each target
  // coordinate. Both offsets are far above the small travel that Shift would suppress, so the box
  // moves freely on both axes.
  dragPath(410, 410, tx, ty, 4, mods(LEFT | SHIFT));
  ASSERT_NE(canvas().getDragoverCord(), nullptr);
  // The highlights mark the four ports that the release will join: the box's own inlet and outlet,
  // the outlet where the cord starts and the inlet where it ends. The 0 is a port index, not a
  // false value.
  EXPECT_EQ(viewOf(loose)->getHilitedInlet(), 0);
  EXPECT_EQ(viewOf(loose)->getHilitedOutlet(), 0);
  EXPECT_EQ(viewOf(a)->getHilitedOutlet(), 0);
  EXPECT_EQ(viewOf(b)->getHilitedInlet(), 0);
  release(tx, ty, mods(SHIFT));
  const auto all = cords();
  ASSERT_EQ(all.size(), 2u);
  t_object *first = nullptr, *second = nullptr;
  // The new cords are identified by the boxes at their ends, because their order in the list isn't
  // part of the rule.
  for (t_object *c : all) {
    if (jpatchline_get_box1(c) == a && jpatchline_get_box2(c) == loose) first = c;
    if (jpatchline_get_box1(c) == loose && jpatchline_get_box2(c) == b) second = c;
  }
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Split at the segment under the box.
  // (A corner next to an end may be aligned with it by the model.)
  const auto m1 = midpointsOf(first), m2 = midpointsOf(second);
  // The box lands at y = 175, between the corners at 100 and 250. The upper corner therefore goes
  // to the first cord and the lower one to the second, each as one x, y pair.
  ASSERT_EQ(m1.size(), 2u);
  ASSERT_EQ(m2.size(), 2u);
  EXPECT_NEAR(m1[0], 200, 1);
  EXPECT_NEAR(m1[1], 100, 1);
  EXPECT_NEAR(m2[0], 200, 1);
  EXPECT_NEAR(m2[1], 250, 1);
  t_jrgba got{};
  object_attr_getcolor(first, gensym("patchlinecolor"), &got);
  EXPECT_DOUBLE_EQ(got.red, 1);
  EXPECT_DOUBLE_EQ(got.green, 0);
  // One undo takes back the insertion and the move.
  EXPECT_EQ(undoDepth(), 1);
  jpatchercontroller_undo(controller());
  settle();
  EXPECT_EQ(cords().size(), 1u);
  EXPECT_RECT(loose, 400, 400, 40, 20);
}

TEST_F(MoveTest, AConnectedBoxOrOneWithoutAnInletOrOutletIsNeverDroppedIntoACord) {
  // The first row is the control: it shows that this drag does reach the cord. Without it the
  // other rows would pass even if the box missed the cord altogether.
  const struct {
    const char *what;
    int inlets, outlets;
    bool connected, inserted;
  } rows[] = {{"free, the control", 1, 1, false, true},
              {"connected", 1, 1, true, false},
              {"no outlet", 1, 0, false, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    if (client_) {
      // Takes down the row before in order of dependence: the listening client is detached while
      // the view still exists, then the view goes, and the patcher last. Each pointer is cleared
      // so that nothing here is freed twice.
      object_detach_byptr(client_, view_);
      client_->heard = nullptr;
      freeobject(&client_->ob);
      client_ = nullptr;
    }
    if (view_) freeobject(&view_->ob);
    view_ = nullptr;
    if (patcher_) freeobject(patcher_);
    patcher_ = nullptr;
    t_object *a = box(100, 50, 40, 20);
    t_object *b = box(100, 300, 40, 20);
    t_object *loose = box(400, 400, 40, 20, row.inlets, row.outlets);
    connect(a, 0, b, 0);
    // The partner box lies well away from the cord under test, so it affects only whether the
    // dragged box counts as connected.
    if (row.connected) connect(loose, 0, box(500, 500, 40, 20), 0);
    show();
    click(410, 410);
    ASSERT_EQ(selectedBoxes(), std::vector<t_object *>{loose});
    // Where a box's inlet 0 lands on the straight cord below a's outlet.
    const auto in = inletOffset(a);
    const double tx = ioCentre(a, 0, true).x - in.x + 10, ty = 175 - in.y + 10;
    press(410, 410, mods(LEFT | SHIFT));
    dragPath(410, 410, tx, ty, 4, mods(LEFT | SHIFT));
    EXPECT_EQ(canvas().getDragoverCord() != nullptr, row.inserted);
    release(tx, ty, mods(SHIFT));
    settle();
    // The connected row starts with two cords, the one under test and its own, so a refused drop
    // leaves 2 there and 1 elsewhere. An accepted drop splits one cord into two. In the connected
    // row the count must therefore stay, not grow to 3.
    const size_t before = row.connected ? 2u : 1u;
    EXPECT_EQ(cords().size(), row.inserted ? 2u : before);
  }
}

TEST_F(MoveTest, ABoxDraggedOverOneThatAnswersFeedbackGetsABadgeUntilTheRelease) {
  dropTargetBox(200, 100, 80, 60);
  t_object *moving = box(50, 110, 40, 20);
  show();
  // The badge is found by its component ID, which is built from the address of the moving box.
  // This must match the form that the canvas gives it.
  const juce::String id = juce::String::formatted("%p_dofbadge", moving);
  // Searches afresh at every call, because the badge comes and goes during the gesture and an old
  // pointer could outlive it.
  auto badge = [&]() -> juce::Component * {
    for (auto *c : canvas().getPatchingToolsLayer()->getChildren())
      if (c->getComponentID() == id) return c;
    return nullptr;
  };
  click(60, 120);
  press(60, 120);
  // This brings the box to x 90 to 130, still short of the target's left edge at 200.
  dragPath(60, 120, 100, 120, 2);
  EXPECT_EQ(badge(), nullptr) << "not over the target yet";
  // The total travel from the press is 170 and 10, so the box sits at 220, 120, inside the
  // target's 200 to 280 by 100 to 160. Its top-right corner is then at 260, 120.
  dragPath(100, 120, 230, 130, 4);
  juce::Component *shown = badge();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  // At the moving box's top-right corner.
  const auto corner = px(220 + 40, 120);
  // The badge is centred on the corner in pixels, so the patcher point is converted first and a
  // margin of 2 absorbs rounding.
  EXPECT_NEAR(shown->getBounds().getCentreX(), corner.x, 2);
  EXPECT_NEAR(shown->getBounds().getCentreY(), corner.y, 2);
  release(230, 130);
  EXPECT_EQ(badge(), nullptr) << "the badge goes at the end";
}

}  // namespace
}  // namespace zel::test::gesture
