// Snapping moved and resized boxes on a real canvas: to other boxes' edges
// and centres, beside a neighbour, to a cord made straight and to the grid,
// with the guides drawn where it snapped.
#include <cmath>
#include <limits>

#include "patcher/jpatcher_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/SizingHandle.h"
#include "tests/patcherview/feedback/feedback_testing.h"
#include "zel/jpatchline.h"
#include "zel/object_attr.h"

namespace zel::test::gesture {
namespace {

// Boxes and sizing handles are dragged through the real view, and the tests compare the resulting
// rectangles, cord ends and guides with worked-out positions. A typical drag ends a few units
// short of an alignment, so a box that did not snap fails by a visible amount. Cases that the
// mouse or the attribute setters can't produce write the value straight into the structure and
// call the listener's begin, snapBoxes and end in that order. Guides are read before the button is
// let go, as they belong to the running gesture. The table tests reuse one view for all their rows
// and therefore remove their boxes after each.
class Snapping : public FeedbackTest {
 protected:
  void SetUp() override {
    FeedbackTest::SetUp();
    // The expected positions beside a neighbour depend on this 2: a box right of an edge at 160
    // lands at 162, and a box 40 wide before an edge at 250 lands at 250 - 2 - 40 = 208.
    PatcherComponent::s_boxsnapmargin = 2;
  }
  SizingPatcherComponentListener &sizing() { return listener<SizingPatcherComponentListener>(); }
  // A guide's rectangle in canvas coordinates.
  static Rect guideRect(AlignmentGuideComponent *g) {
    Rect r{0, 0, 0, 0};
    // A missing guide gives an empty rectangle, since the table test asks for the rectangle before
    // it asserts that the guide exists.
    if (g) g->getBoundsCanvasRelative(r.x, r.y, r.w, r.h);
    return r;
  }
  // The pointer is borrowed from the canvas's own list, so use it at once and don't keep it. It is
  // null when the box shows no handle at that position.
  BoxSizingComponent *handleAt(t_object *b, int position) {
    for (auto &h : canvas().getBoxSizingComponents())
      if (h->getBoxComponent().getObject() == b && h->getPosition() == position) return h.get();
    return nullptr;
  }
  // Selects the box and drags its sizing handle by (dx, dy), the button
  // still down.
  void dragHandle(t_object *b, int position, double dx, double dy) {
    const auto c = centreOf(b);
    click(c.x, c.y);
    BoxSizingComponent *h = handleAt(b, position);
    // A failed ASSERT leaves only this helper, not the calling test, and it needs a function that
    // returns void.
    ASSERT_NE(h, nullptr);
    double x, y, w, hh;
    h->getBoundsCanvasRelative(x, y, w, hh);
    press(x + w / 2, y + hh / 2);
    dragPath(x + w / 2, y + hh / 2, x + w / 2 + dx, y + hh / 2 + dy, 4);
    // letGo takes no position, so the point where the mouse stopped is kept for the release.
    grabEnd_ = {x + w / 2 + dx, y + hh / 2 + dy};
  }
  // The start is the end at the outlet, and endOf gives the end at the inlet. A cord is vertical
  // when both have the same x.
  juce::Point<double> startOf(t_object *cord) {
    double x, y;
    jpatchline_get_startpoint(cord, &x, &y);
    return {x, y};
  }
  juce::Point<double> endOf(t_object *cord) {
    double x, y;
    jpatchline_get_endpoint(cord, &x, &y);
    return {x, y};
  }
};

// Each arrangement: the box dragged, the others, the drag, where the box
// lands and the guide drawn (vertical: x, top, bottom; horizontal: y, left,
// right).
TEST_F(Snapping, AMovedBoxSnapsToTheEdgesAndCentresOfItsNeighbours) {
  struct Guide {
    bool vertical;
    double at, from, to;
  };
  // In the first row the drag ends at x = 188 with the centre at 228, 2 from the neighbour's 230,
  // so the box goes to 190. Its guide runs from the neighbour's top at 40 to the box's own bottom
  // at 170. In the last row the top comes within 2 of an edge at 144 and must still stay at 142,
  // because that box is far off screen.
  const struct {
    const char *what;
    Rect moved;
    std::vector<Rect> others;
    double dx, dy;
    double wantX, wantY;
    std::vector<Guide> guides;
  } rows[] = {
      {"centres within 3 align; the centre wins over a left edge",
       {100, 150, 80, 20},
       {{200, 40, 60, 20}, {192, 300, 20, 20}},
       88,
       0,
       190,
       150,
       {{true, 230, 40, 170}}},
      {"a left edge near a neighbour's right edge lands the margin beside it",
       {250, 45, 40, 20},
       {{100, 40, 60, 20}},
       -89,
       0,
       162,
       45,
       {{true, 160, 40, 65}}},
      {"a top edge near a neighbour's bottom edge lands the margin below it",
       {105, 200, 40, 20},
       {{100, 40, 60, 20}},
       0,
       -139,
       105,
       62,
       {{false, 60, 100, 160}}},
      {"middles within 3 align along y too",
       {300, 100, 40, 20},
       {{100, 190, 60, 40}},
       0,
       98,
       300,
       200,
       {{false, 210, 100, 340}}},
      {"top edges within 3 align",
       {300, 100, 40, 20},
       {{100, 250, 60, 40}},
       0,
       148,
       300,
       250,
       {{false, 250, 100, 340}}},
      {"bottom edges within 3 align",
       {300, 100, 40, 20},
       {{100, 250, 60, 40}},
       0,
       172,
       300,
       270,
       {{false, 290, 100, 340}}},
      {"right edges within 3 align",
       {100, 150, 40, 20},
       {{300, 40, 60, 20}},
       222,
       0,
       320,
       150,
       {{true, 360, 40, 170}}},
      {"a right edge near a neighbour's left edge lands the margin before it",
       {100, 45, 40, 20},
       {{250, 40, 60, 20}},
       111,
       0,
       208,
       45,
       {{true, 250, 40, 65}}},
      {"a bottom edge near a neighbour's top edge lands the margin above it",
       {105, 100, 40, 20},
       {{100, 250, 60, 20}},
       0,
       131,
       105,
       228,
       {{false, 250, 100, 160}}},
      {"a box outside the visible canvas never attracts",
       {100, 150, 80, 20},
       {{3000, 144, 60, 20}},
       0,
       -8,
       100,
       142,
       {}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    t_object *moved = box(row.moved.x, row.moved.y, row.moved.w, row.moved.h);
    std::vector<t_object *> others;
    for (const auto &o : row.others) others.push_back(box(o.x, o.y, o.w, o.h));
    // The view is made once, with the first row's boxes already there; later rows add theirs to
    // the open view.
    if (!view_) show();
    setSnapping(true, false);
    ui::pump(20);
    grabAndDrag(moved, row.dx, row.dy);
    EXPECT_RECT(moved, row.wantX, row.wantY, row.moved.w, row.moved.h);
    auto *v = sizing().getVerticalGuide();
    auto *h = sizing().getHorizontalGuide();
    int wantV = 0, wantH = 0;
    for (const auto &g : row.guides) {
      const Rect r = guideRect(g.vertical ? v : h);
      ASSERT_NE(g.vertical ? v : h, nullptr);
      if (g.vertical) {
        ++wantV;
        EXPECT_DOUBLE_EQ(r.x, g.at);
        EXPECT_DOUBLE_EQ(r.y, g.from);
        EXPECT_DOUBLE_EQ(r.y + r.h, g.to);
      } else {
        ++wantH;
        EXPECT_DOUBLE_EQ(r.y, g.at);
        EXPECT_DOUBLE_EQ(r.x, g.from);
        EXPECT_DOUBLE_EQ(r.x + r.w, g.to);
      }
    }
    // This also catches a guide too many: a row that lists only a vertical one fails if a
    // horizontal one shows, and the row without guides allows neither.
    EXPECT_EQ(v != nullptr, wantV > 0);
    EXPECT_EQ(h != nullptr, wantH > 0);
    letGo();
    // The drag is undone while its box still exists, and only then is the box deleted.
    jpatchercontroller_undo(controller());
    jpatcher_deleteobj(patcher_, moved);
    for (t_object *o : others) jpatcher_deleteobj(patcher_, o);
    // The next row has to start with nothing selected, or its drag could take other boxes along.
    canvas().setSelectedBoxes(0, nullptr);
    ui::pump(20);
  }
}

TEST_F(Snapping, WithOnlyTheGridOnTheReferenceCornerLandsOnTheGridAndSizesStay) {
  t_object *a = box(100, 50, 40, 20);
  t_object *b = box(160, 90, 30, 25);
  const double grid[2] = {15, 15};
  object_attr_setdouble_array(patcher_, gensym("gridsize"), 2, grid);
  show();
  setSnapping(false, true);
  t_atom av[2];
  atom_setobj(&av[0], a);
  atom_setobj(&av[1], b);
  canvas().setSelectedBoxes(2, av);
  const auto c = centreOf(a);
  press(c.x, c.y);
  dragPath(c.x, c.y, c.x + 4, c.y - 3, 4);
  // 104, 47 goes to 105, 45; b follows by the same offset.
  EXPECT_RECT(a, 105, 45, 40, 20);
  // The offset of a is 5, -5, which takes b from 160, 90 to 165, 85. As 85 is no multiple of 15, b
  // clearly follows a and is not snapped on its own.
  EXPECT_RECT(b, 165, 85, 30, 25);
  release(c.x + 4, c.y - 3);
}

TEST_F(Snapping, AGridOfSizeZeroLeavesTheBoxWhereItIs) {
  t_object *a = box(100.3, 50.6, 40, 20);
  // The patcher's attribute refuses such a grid; a patcher holding one
  // anyway must not snap.
  zel::patcher::asPatcher(patcher_)->gridsize[0] = 0;
  zel::patcher::asPatcher(patcher_)->gridsize[1] = -3;
  show();
  setSnapping(false, true);
  t_atom av;
  atom_setobj(&av, a);
  // Calling the listener directly leaves the mouse out, so any change of the box could come only
  // from the snap.
  sizing().moveBoxBegin(&canvas(), true);
  sizing().snapBoxes(&canvas(), 1, &av, a, 19);
  sizing().moveBoxEnd(&canvas());
  const Rect r = rectOf(a);
  // A division by a grid size of 0 would leave an infinity or a NaN in the rectangle.
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
  EXPECT_RECT(a, 100.3, 50.6, 40, 20);
}

TEST_F(Snapping, ADraggedBoxSnapsSoItsCordIsVerticalWithAGuideAlongIt) {
  // The gap between the cord's ends sets the guide's inset.
  const struct {
    // The upper box ends at y = 60, so the gaps between the boxes are 140, 10 and 4: a full inset,
    // a smaller one and none.
    double belowY;
    double inset;
  } rows[] = {{200, 4}, {70, 1.5}, {64, 0}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.belowY);
    t_object *a = box(100, 40, 60, 20);
    // 5 units left of straight: out of reach until the drag.
    t_object *b = box(95, row.belowY, 60, 20);
    t_object *cord = connect(a, 0, b, 0);
    if (!view_) show();
    setSnapping(true, false);
    ui::pump(20);
    // The drag ends at x = 101, 1 right of straight, and the snap takes the box back to 100.
    grabAndDrag(b, 6, 0);
    EXPECT_DOUBLE_EQ(startOf(cord).x, endOf(cord).x) << "the cord is vertical";
    EXPECT_RECT(b, 100, row.belowY, 60, 20);
    auto *v = sizing().getVerticalGuide();
    ASSERT_NE(v, nullptr);
    const Rect g = guideRect(v);
    const auto s = startOf(cord), e = endOf(cord);
    // The guide runs 4 to the right of the cord, not on top of it, and is shortened by the inset
    // at both ends.
    EXPECT_DOUBLE_EQ(g.x, s.x + 4);
    EXPECT_DOUBLE_EQ(g.y, s.y + row.inset);
    EXPECT_DOUBLE_EQ(g.y + g.h, e.y - row.inset);
    letGo();
    jpatchercontroller_undo(controller());
    jpatcher_deleteobj(patcher_, b);
    jpatcher_deleteobj(patcher_, a);
    ui::pump(20);
  }
}

TEST_F(Snapping, ResizingByTheRightEdgeLandsTheJoinedInletOnItsCord) {
  t_object *src = box(190, 40, 30, 20);
  t_object *b = box(100, 200, 100, 20, 3, 1);
  t_object *cord = connect(src, 0, b, 2);
  show();
  setSnapping(true, false);
  // The outlet 3 units right of inlet 2.
  const double gap = startOf(cord).x - endOf(cord).x;
  const t_rect moved{190 - gap + 3, 40, 30, 20};
  jbox_set_rect_for_sym(src, gensym("patching_rect"), &moved);
  ui::pump(20);
  ASSERT_DOUBLE_EQ(startOf(cord).x - endOf(cord).x, 3);
  dragHandle(b, 4, 1, 0);  // the right edge: inlet 2 comes 2 short
  ASSERT_TRUE(canvas().isSizingBoxes());
  EXPECT_EQ(canvas().getSizingMode(), 3);
  EXPECT_NEAR(endOf(cord).x, startOf(cord).x, 1e-9) << "inlet 2 sits under the outlet";
  // The drag makes the box 101 wide and leaves inlet 2 two units short. The last of three inlets
  // moves by 2 / 2 of a change in width, so 2 more units are needed: 100 + 1 + 2 = 103. The middle
  // inlet would move by only half.
  EXPECT_DOUBLE_EQ(rectOf(b).w, 103) << "the width changed by d x 2 / 2";
  letGo();
}

TEST_F(Snapping, ACordIntoTheLastInletWhileTheLeftEdgeMovesIsLeftAlone) {
  t_object *src = box(190, 40, 30, 20);
  t_object *b = box(100, 200, 100, 20, 3, 1);
  t_object *cord = connect(src, 0, b, 2);
  show();
  setSnapping(true, false);
  const double gap = startOf(cord).x - endOf(cord).x;
  const t_rect moved{190 - gap + 1, 40, 30, 20};
  jbox_set_rect_for_sym(src, gensym("patching_rect"), &moved);
  ui::pump(20);
  // The last inlet goes with the right edge, which stays still here, so no change in width can
  // straighten the cord although the outlet is only 1 away. Its share of the change is 0, and
  // dividing by that would give the values the finite checks look for. The box just follows the
  // mouse: 100 - 5 = 95, 105 wide.
  dragHandle(b, 6, -5, 0);  // the left edge
  EXPECT_EQ(canvas().getSizingMode(), 7);
  const Rect r = rectOf(b);
  EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.w));
  EXPECT_DOUBLE_EQ(r.x, 95);
  EXPECT_DOUBLE_EQ(r.w, 105);
  letGo();
}

TEST_F(Snapping, EachSizingHandleMovesItsOwnEdges) {
  using S = SizingPatcherComponentListener;
  // Modes run clockwise from the top left corner, with corners even and sides odd. A corner
  // combines the flags of its two sides, and a mode outside 0 to 7, such as 8 or -1, moves no
  // edge.
  const struct {
    int mode, edges;
  } rows[] = {{0, S::EDGE_LEFT | S::EDGE_TOP},     {1, S::EDGE_TOP},   {2, S::EDGE_TOP | S::EDGE_RIGHT},
              {3, S::EDGE_RIGHT},                  {4, S::EDGE_RIGHT | S::EDGE_BOTTOM},
              {5, S::EDGE_BOTTOM},                 {6, S::EDGE_LEFT | S::EDGE_BOTTOM},
              {7, S::EDGE_LEFT},                   {8, 0},
              {9, 0},                              {-1, 0}};
  for (const auto &row : rows) EXPECT_EQ(S::edgesForSizingMode(row.mode), row.edges) << row.mode;
}

TEST_F(Snapping, AProportionalBoxResizedByACornerKeepsItsAspect) {
  t_object *square = box(100, 100, 40, 40);
  object_attr_setlong(square, gensym("growy"), 1);
  ASSERT_TRUE(jbox_get_growy(square));
  box(100, 250, 62, 20);  // its right edge at 162 catches the square's
  show();
  setSnapping(true, false);
  // The drag would give 60 x 60 with the right edge at 160. That edge snaps to 162, so the width
  // becomes 62 and the height has to follow to keep the box square.
  dragHandle(square, 4, 20, 20);
  const Rect r = rectOf(square);
  EXPECT_DOUBLE_EQ(r.x, 100);
  EXPECT_DOUBLE_EQ(r.y, 100);
  EXPECT_DOUBLE_EQ(r.w, 62) << "the right edge snapped";
  EXPECT_DOUBLE_EQ(r.h, 62) << "the height follows the larger change";
  letGo();
}

TEST_F(Snapping, AProportionalBoxWithoutHeightKeepsAFiniteWidth) {
  t_object *flat = box(100, 100, 40, 20);
  object_attr_setlong(flat, gensym("growy"), 1);
  box(300, 80, 20, 22);  // its bottom edge at 102 catches the box's at 100
  show();
  // The rectangle's setter keeps a height; a box read from elsewhere may
  // still hold none.
  reinterpret_cast<t_jbox *>(flat)->patching_rect[3] = 0;
  // This confirms that the direct write took effect; with any other height the case below would
  // not be tested.
  ASSERT_EQ(rectOf(flat).h, 0);
  setSnapping(true, false);
  t_atom av;
  atom_setobj(&av, flat);
  sizing().sizeBoxBegin(&canvas(), true);
  // Only the bottom edge is offered for snapping. It lies at 100, within reach of the neighbour's
  // at 102, so the height changes from 0, and an aspect worked out from that height would divide
  // by zero.
  sizing().snapBoxes(&canvas(), 1, &av, flat, SizingPatcherComponentListener::EDGE_BOTTOM);
  sizing().sizeBoxEnd(&canvas());
  const Rect r = rectOf(flat);
  EXPECT_TRUE(std::isfinite(r.w) && std::isfinite(r.h));
  EXPECT_DOUBLE_EQ(r.w, 40) << "grown in width only, and the width had no change";
}

TEST_F(Snapping, WholeCoordinatesRoundTheSnappedRectangle) {
  t_object *b = box(9.5, 20.5, 30.4, 15.5);
  box(10.5, 100, 20, 20);  // its left edge catches b's
  show();
  setSnapping(true, false);
  object_attr_setlong(patcher_, gensym("integercoordinates"), 1);
  t_atom av;
  atom_setobj(&av, b);
  sizing().moveBoxBegin(&canvas(), true);
  sizing().snapBoxes(&canvas(), 1, &av, b, 19);
  sizing().moveBoxEnd(&canvas());
  // The snap gives x = 10.5, and then each of the four numbers is rounded by itself, halves
  // upward: 11, 21, 30 and 16. Rounding the bottom edge instead would give 36 - 21 = 15 for the
  // height.
  EXPECT_RECT(b, 11, 21, 30, 16);
}

TEST_F(Snapping, InPresentationCordsDoNotAttractAndPresentationRectanglesAreUsed) {
  // In patching b is 1 unit off straight below a; in presentation b's
  // centre is 290 left of a's.
  t_object *a = box(100, 40, 60, 20, 1, 1, R"(,"presentation":1,"presentation_rect":[300,40,60,20])");
  t_object *b = box(101, 200, 60, 20, 1, 1, R"(,"presentation":1,"presentation_rect":[10,120,60,20])");
  connect(a, 0, b, 0);
  show();
  setSnapping(true, false);
  object_attr_setlong(viewObject(), gensym("presentation"), 1);
  ASSERT_TRUE(canvas().getPresentation());
  // b's presentation centre goes from 40 to 328, 2 short of a's at 330.
  const Rect pr = rectOf(b, "presentation_rect");
  const double cx = pr.x + pr.w / 2, cy = pr.y + pr.h / 2;
  // The box's view reaches its place in presentation only some time after the switch, and a click
  // before that would miss it.
  ASSERT_TRUE(ui::pumpUntil([&] { return viewOf(b)->getBounds().contains(px(cx, cy)); }, 5000));
  click(cx, cy);
  press(cx, cy);
  // The centre goes from 40 to 40 + 288 = 328, and the snap adds the last 2, so the left edge
  // lands at 330 - 30 = 300.
  dragPath(cx, cy, cx + 288, cy, 4);
  ASSERT_TRUE(canvas().isMovingBoxes());
  EXPECT_DOUBLE_EQ(rectOf(b, "presentation_rect").x, 300) << "centres aligned in presentation";
  // The patching rectangle must keep its 101. Had the cord attracted the box, it would have been
  // pulled to 100.
  EXPECT_RECT(b, 101, 200, 60, 20);
  release(cx + 288, cy);
}

}  // namespace
}  // namespace zel::test::gesture
