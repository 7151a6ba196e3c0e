// Where a point lies on a box or a patcher, asked with the view of a real
// window: inlet grab margins at two zooms, cord priority, the frame around
// selected boxes, presentation, boxes that ignore clicks, grid rounding.
#include "patcher/jbox_internal.h"
#include "patcheredit/jbox_hittest.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "zel/jpatcher_lines.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"

namespace zel::test::gesture {
namespace {

class HitTest : public GestureTest {
 protected:
  void TearDown() override {
    preferences_setlong("prioritizepatchlines", 0);
    GestureTest::TearDown();
  }
  long area(t_object *b, double x, double y, long mods = 0, long *index = nullptr) {
    long a = -1, i = -1;
    jbox_hittest(b, viewObject(), mods, &a, &i, x, y);
    if (index) *index = i;
    return a;
  }
  // An inlet's (outlet's) rectangle in patcher coordinates.
  t_rect inletRect(t_object *b, long i, bool outlet = false) {
    double r[4] = {0, 0, 0, 0};
    jbox_ioplacement(b, viewObject(), i, r, nullptr, outlet ? 1 : 0);
    t_rect br{};
    jbox_get_rect_for_view(b, viewObject(), &br);
    return {br.x + r[0], br.y + r[1], r[2], r[3]};
  }
  void select(t_object *b) {
    t_atom a;
    atom_setobj(&a, b);
    canvas().setSelectedBoxes(1, &a);
  }
};

TEST_F(HitTest, TheInletGrabMarginIsFourByThreeAtZoomOneAndThreeByTwoAtZoomTwo) {
  t_object *b = box(100, 100, 120, 30, 3, 1);
  show();
  const struct {
    double zoom, width, height;
  } rows[] = {{1, 4, 3}, {2, 3, 2}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.zoom);
    object_attr_setfloat(viewObject(), gensym("zoomfactor"), row.zoom);
    ui::pump(20);
    const t_rect r = inletRect(b, 1);
    const double midY = r.y + r.height / 2;
    long index = -1;
    // The middle inlet: half the margin to its left is still the inlet.
    EXPECT_EQ(area(b, r.x - row.width / 2 + 0.01, midY, 0, &index), 2);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(area(b, r.x - row.width / 2 - 0.01, midY), 7);
    EXPECT_EQ(area(b, r.x + r.width + row.width / 2 - 0.01, midY), 2);
    EXPECT_EQ(area(b, r.x + r.width + row.width / 2 + 0.01, midY), 7);
    // Above the box the margin reaches half its height.
    select(b);
    EXPECT_EQ(area(b, r.x + 1, r.y - row.height / 2 + 0.01), 2);
    EXPECT_NE(area(b, r.x + 1, r.y - row.height / 2 - 0.01), 2);
    canvas().getSelectedBoxSet().deselectAll();
  }
}

TEST_F(HitTest, CordPriorityCutsTheInletAtTheBoxTopAndOptionReversesIt) {
  t_object *b = box(100, 100, 120, 30, 2, 1);
  show();
  const t_rect r = inletRect(b, 0);
  const double x = r.x + 2, above = 99.5;
  const struct {
    long prefer;
    long mods;
    bool inlet;
  } rows[] = {{0, 0, true}, {1, 0, false}, {1, 8, true}, {0, 8, false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.prefer << " " << row.mods);
    preferences_setlong("prioritizepatchlines", row.prefer);
    EXPECT_EQ(area(b, x, above, row.mods) == 2, row.inlet);
    // Inside the box the inlet is hit either way.
    EXPECT_EQ(area(b, x, 100.5, row.mods), 2);
  }
}

TEST_F(HitTest, ASelectedBoxAnswersItsFrameThreeUnitsOutsideAndSixWithAutoLock) {
  t_object *b = box(100, 100, 120, 30, 1, 1);
  show();
  const double y = 115;  // mid height, clear of inlets and outlets
  const struct {
    const char *what;
    bool selected, autolock;
    double reach;
  } rows[] = {{"unselected", false, false, 0}, {"selected", true, false, 3}, {"selected, auto-lock", true, true, 6}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    object_attr_setlong(viewObject(), gensym("autolockunselected"), row.autolock);
    canvas().getSelectedBoxSet().deselectAll();
    if (row.selected) select(b);
    ui::pump(10);
    EXPECT_EQ(area(b, 100 - row.reach + 0.05, y), 7);
    EXPECT_EQ(area(b, 100 - row.reach - 0.05, y), 0);
    EXPECT_EQ(area(b, 220 + row.reach - 0.05, y), 7);
    EXPECT_EQ(area(b, 220 + row.reach + 0.05, y), 0);
  }
  // Inside, an auto-locked box with a click method is its object's.
  EXPECT_EQ(area(b, 160, y), 1);
  object_attr_setlong(viewObject(), gensym("autolockunselected"), 0);
  EXPECT_EQ(area(b, 160, y), 7);
}

TEST_F(HitTest, InPresentationNoInletOrOutletIsHit) {
  t_object *b = box(100, 100, 120, 30, 3, 3, R"(,"presentation":1,"presentation_rect":[100,100,120,30])");
  show();
  const t_rect in = inletRect(b, 1), out = inletRect(b, 1, true);
  const double inX = in.x + in.width / 2, outX = out.x + out.width / 2;
  ASSERT_EQ(area(b, inX, 101), 2);
  ASSERT_EQ(area(b, outX, 129), 3);
  object_attr_setlong(viewObject(), gensym("presentation"), 1);
  ui::pump(20);
  EXPECT_EQ(area(b, inX, 101), 7);
  EXPECT_EQ(area(b, outX, 129), 7);
  object_attr_setlong(viewObject(), gensym("locked"), 1);
  EXPECT_EQ(area(b, outX, 129), 1) << "operated in a locked view";
}

// A box taken out of the presentation is placed by a presentation view at
// its patching rectangle, and the rectangle for the view, the box's view,
// the hit test and the nearest inlet all read that one place.
TEST_F(HitTest, APresentationViewPlacesEveryBoxAtTheRectangleItShows) {
  t_object *outside = box(100, 100, 120, 30, 1, 1, R"(,"presentation":1,"presentation_rect":[300,300,60,20])");
  t_object *inside = box(100, 200, 120, 30, 1, 1, R"(,"presentation":1,"presentation_rect":[400,50,120,30])");
  object_attr_setlong(outside, gensym("presentation"), 0);
  show();
  object_attr_setlong(viewObject(), gensym("presentation"), 1);
  ui::pump(20);
  const struct {
    const char *name;
    t_object *box;
    t_rect shown, elsewhere;
  } rows[] = {{"outside", outside, {100, 100, 120, 30}, {300, 300, 60, 20}},  // where it once was
              {"inside", inside, {400, 50, 120, 30}, {100, 200, 120, 30}}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    t_rect got{};
    ASSERT_EQ(jbox_get_rect_for_view(r.box, viewObject(), &got), KERR_NONE);
    EXPECT_EQ(std::vector<double>({got.x, got.y, got.width, got.height}),
              std::vector<double>({r.shown.x, r.shown.y, r.shown.width, r.shown.height}));
    ASSERT_NE(viewOf(r.box), nullptr);
    const t_rect drawn = viewOf(r.box)->getBoxRect();
    EXPECT_EQ(std::vector<double>({drawn.x, drawn.y, drawn.width, drawn.height}),
              std::vector<double>({r.shown.x, r.shown.y, r.shown.width, r.shown.height}));
    EXPECT_NE(area(r.box, r.shown.x + r.shown.width / 2, r.shown.y + r.shown.height / 2), 0);
    EXPECT_EQ(area(r.box, r.elsewhere.x + r.elsewhere.width / 2, r.elsewhere.y + r.elsewhere.height / 2), 0);
    t_atom candidates[2];
    atom_setobj(candidates, outside);
    atom_setobj(candidates + 1, inside);
    t_object *near = nullptr;
    long index = -1;
    ASSERT_EQ(jpatcher_nearestinlet(patcher_, viewObject(), 2, candidates, &near, &index, r.shown.x + 4, r.shown.y + 1),
              KERR_NONE);
    EXPECT_EQ(near, r.box) << "the inlet is found where the box is shown";
  }
}

TEST_F(HitTest, ThePatcherTestSkipsABoxThatIgnoresClicksEvenOnTop) {
  box(100, 100, 120, 30);
  box(110, 105, 120, 30);
  show();
  // The patcher's list runs from the back-most box to the front-most.
  t_object *back = jpatcher_get_firstobject(patcher_), *front = jpatcher_get_lastobject(patcher_);
  ASSERT_NE(back, front);
  long kind = -1, index = -1;
  t_object *hit = nullptr;
  EXPECT_EQ(jpatcher_hittest(patcher_, viewObject(), &kind, &hit, &index, 150, 115), 2);
  EXPECT_EQ(hit, front);
  EXPECT_EQ(kind, 7);
  object_attr_setlong(front, gensym("ignoreclick"), 1);
  jpatcher_hittest(patcher_, viewObject(), &kind, &hit, &index, 150, 115);
  EXPECT_EQ(hit, back);
  EXPECT_EQ(kind, 7);
  // Far from every box nothing is hit.
  jpatcher_hittest(patcher_, viewObject(), &kind, &hit, &index, 600, 600);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(jpatcher_hittest(patcher_, nullptr, &kind, &hit, &index, 150, 115), -1);
  EXPECT_EQ(hit, nullptr);
}

TEST_F(HitTest, GridRoundingTakesHalvesAwayFromZero) {
  patcher();
  jpatcher_set_gridsize(patcher_, 15, 15);
  const struct {
    double in, out;
  } rows[] = {{7, 0}, {7.5, 15}, {8, 15}, {-8, -15}, {-7, 0}, {22.5, 30}};
  for (const auto &row : rows) {
    double x = row.in, y = row.in;
    jpatcher_snappointtogrid(patcher_, &x, &y);
    EXPECT_DOUBLE_EQ(x, row.out) << row.in;
    EXPECT_DOUBLE_EQ(y, row.out) << row.in;
  }
  double x = 8;
  jpatcher_snappointtogrid(patcher_, &x, nullptr);
  EXPECT_DOUBLE_EQ(x, 15);
}

}  // namespace
}  // namespace zel::test::gesture
