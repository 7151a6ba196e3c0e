// The fill demo: the fill it shows, "angle" and "points", and the drags of
// its handles in edit mode, written back into "bgcolor" and told to the
// listeners, in a real patcher view.
#include <cmath>

#include "dataview/filldemo.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/ui_support.h"
#include "zel/style.h"

namespace zel::test::dataview {
namespace {

// Red to blue along the middle of the box. At 200 by 200 the line runs from (40, 100) to (160,
// 100), and proportion 0.5 puts the marker at (100, 100).
constexpr const char *kGradient =
    R"("bgcolor_dictionary":{"type":"gradient","color1":[1,0,0,1],"color2":[0,0,1,1],"pt1":[0.2,0.5],"pt2":[0.8,0.5],"proportion":0.5})";

// Tests drive the box with the mouse and then look at it from two sides: fillOf reads the
// "bgcolor" attribute that a drag must write back, while rec looks into the box's own working
// fields.
class FillDemo : public UiBoxesTest {
 protected:
  // The extra text is spliced into the box's JSON as further members, without a leading comma; an
  // empty string adds nothing.
  t_object *demo(bool edit, const std::string &extra = kGradient) {
    return box(std::string(R"({"zelclass":"filldemo","patching_rect":[20,20,200,200],"editmode":)") +
               (edit ? "1" : "0") + (extra.empty() ? "" : "," + extra) + "}");
  }
  // On failure the test is marked as failed but goes on with a zeroed fill.
  static t_fillspec fillOf(t_object *b) {
    t_fillspec fs{};
    EXPECT_EQ(object_attr_getfillspec(b, gensym("bgcolor"), &fs), KERR_NONE);
    return fs;
  }
  static t_filldemo *rec(t_object *b) { return reinterpret_cast<t_filldemo *>(b); }
  // Coordinates are box pixels. The stop halfway gives two mouse moves before the release, so a
  // drag is seen as a movement and not a single jump.
  void drag(BoxComponent &v, juce::Point<double> from, juce::Point<double> to) {
    ui::mouseDown(v, at(v, from.x, from.y));
    ui::mouseMove(v, at(v, (from.x + to.x) / 2, (from.y + to.y) / 2), juce::ModifierKeys::leftButtonModifier);
    ui::mouseMove(v, at(v, to.x, to.y), juce::ModifierKeys::leftButtonModifier);
    ui::mouseUp(v, at(v, to.x, to.y));
    settle();
  }
};

TEST_F(FillDemo, OutsideEditModeItOnlyShowsTheFill) {
  t_object *b = demo(false, R"("bgcolor":[0,0.5,0,1])");
  ASSERT_NE(b, nullptr);
  listen(b);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  const t_fillspec before = fillOf(b);
  ui::click(*v, at(*v, 100, 100));
  drag(*v, {10, 10}, {150, 150});
  EXPECT_TRUE(heard().empty());
  const t_fillspec after = fillOf(b);
  EXPECT_EQ(after.pt1.x, before.pt1.x);
  EXPECT_EQ(after.proportion, before.proportion);
  // Two opposite corners and the centre: plain green there, 0.5 becoming 128, means that no handle
  // was drawn on top.
  for (auto p : {juce::Point<int>(2, 2), juce::Point<int>(100, 100), juce::Point<int>(197, 197)})
    EXPECT_TRUE(near(pixel(*v, p.x, p.y), juce::Colour(0, 128, 0))) << "no handles over the fill at " << p.toString();
}

TEST_F(FillDemo, AngleAndPoints) {
  t_object *b = demo(true);
  ASSERT_NE(b, nullptr);
  object_attr_setfloat(b, gensym("angle"), 0);
  // Angle 0 sets the points on a level line through the centre, 0.45 to either side: 0.5 - 0.45 =
  // 0.05 and 0.5 + 0.45 = 0.95.
  EXPECT_NEAR(rec(b)->fill.pt1.x, 0.05, 1e-12);
  EXPECT_NEAR(rec(b)->fill.pt1.y, 0.5, 1e-12);
  EXPECT_NEAR(rec(b)->fill.pt2.x, 0.95, 1e-12);
  EXPECT_NEAR(rec(b)->fill.pt2.y, 0.5, 1e-12);
  EXPECT_NEAR(object_attr_getfloat(b, gensym("angle")), 0, 1e-9);
  object_attr_setfloat(b, gensym("angle"), 90);
  EXPECT_NEAR(object_attr_getfloat(b, gensym("angle")), 90, 1e-9);
  // y grows downwards, so a smaller y for the second point means up.
  EXPECT_LT(rec(b)->fill.pt2.y, rec(b)->fill.pt1.y) << "90 degrees points up";

  const double three[3] = {0.1, 0.1, 0.9};
  const t_pt was = rec(b)->fill.pt1;
  // Two points need four numbers; a shorter list is ignored as a whole, not applied in part.
  object_attr_setdouble_array(b, gensym("points"), 3, three);
  EXPECT_EQ(rec(b)->fill.pt1.x, was.x) << "three numbers change nothing";
  const double four[4] = {0.1, 0.2, 1.5, 0.7};
  object_attr_setdouble_array(b, gensym("points"), 4, four);
  const t_fillspec saved = fillOf(b);
  EXPECT_NEAR(saved.pt1.x, 0.1, 1e-6) << "written into the fill";
  EXPECT_NEAR(saved.pt2.x, 1.5, 1e-6);
  EXPECT_EQ(rec(b)->startoutside, 0);
  // The end's x of 1.5 lies beyond the box's range of 0 to 1, while the start at (0.1, 0.2) is
  // within it.
  EXPECT_EQ(rec(b)->endoutside, 1);
}

TEST_F(FillDemo, DraggingTheMarkerToTheStartSetsTheLeastProportion) {
  t_object *b = demo(true);
  ASSERT_NE(b, nullptr);
  listen(b);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  // The line runs from (40, 100) to (160, 100); the marker sits halfway.
  drag(*v, {100, 100}, {40, 100});
  // Target 2 is the marker, 1 the end point, and -1 means the press hit nothing.
  EXPECT_EQ(rec(b)->dragtarget, 2);
  // The start of the line corresponds to proportion 0, which is raised to the least value, 0.01.
  EXPECT_NEAR(fillOf(b).proportion, 0.01, 1e-6) << "not 0";
  ASSERT_FALSE(heard().empty());
  EXPECT_EQ(heard().front(), "drag_start");
  EXPECT_EQ(heard().back(), "drag_end");
  EXPECT_GE(heardCount("fill_dictionary_changed"), 2) << "every mouse change, the release too";
  // The marker now sits at 40 + 0.01 * 120 = 41.2, so a press at x 100 finds no handle.
  drag(*v, {100, 100}, {300, 100});
  EXPECT_EQ(rec(b)->dragtarget, -1) << "the marker moved away: nothing hit";
}

TEST_F(FillDemo, AProportionDragOnALineOfNoLengthIsIgnored) {
  t_object *b = demo(true);
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  listen(b);
  ui::mouseDown(*v, at(*v, 100, 100));
  ASSERT_EQ(rec(b)->dragtarget, 2);
  // Both points go to one place while the marker is held.
  const double same[4] = {0.5, 0.5, 0.5, 0.5};
  // With both points equal the line's length is 0, and projecting the mouse onto it would divide
  // by zero.
  object_attr_setdouble_array(b, gensym("points"), 4, same);
  ui::mouseMove(*v, at(*v, 20, 30), juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(*v, at(*v, 20, 30));
  settle();
  EXPECT_TRUE(std::isfinite(rec(b)->fill.proportion));
  EXPECT_NEAR(fillOf(b).proportion, 0.5, 1e-6);
  // Neither setting "points" nor the ignored moves may report a changed fill, yet the release
  // still ends the drag once.
  EXPECT_EQ(heardCount("fill_dictionary_changed"), 0);
  EXPECT_EQ(heardCount("drag_end"), 1);
}

TEST_F(FillDemo, AnEndDraggedOutOfTheBoxIsDrawnOnTheEdgeWithTheLightOutline) {
  t_object *b = demo(true);
  ASSERT_NE(b, nullptr);
  listen(b);
  t_object *pv = show();
  BoxComponent *v = boxView(pv, b);
  ASSERT_NE(v, nullptr);
  drag(*v, {160, 100}, {260, 160});
  EXPECT_EQ(rec(b)->dragtarget, 1);
  const t_fillspec fs = fillOf(b);
  // The end follows the mouse beyond the box without being clamped: 260 / 200 = 1.3 and 160 / 200
  // = 0.8.
  EXPECT_NEAR(fs.pt2.x, 1.3, 1e-6);
  EXPECT_NEAR(fs.pt2.y, 0.8, 1e-6);
  EXPECT_EQ(rec(b)->endoutside, 1);
  // The line from (0.2, 0.5) leaves through the right edge at y 0.5 + 0.3 * 0.8 / 1.1.
  const double edgeY = 0.5 + 0.3 * 0.8 / 1.1;
  // visibleend is read only after a repaint, so that it reflects the dragged end.
  jbox_redraw(b);
  settle();
  EXPECT_NEAR(rec(b)->visibleend.x, 1.0, 1e-9);
  EXPECT_NEAR(rec(b)->visibleend.y, edgeY, 1e-9);
  ui::saveSnapshotIfAsked(*v->getTopLevelComponent(), "filldemo_edge");
  // Left of the handle's centre: the white inside, then the light outline.
  const double cy = edgeY * 200;
  // The handle is centred on the edge at x 200, so 198 falls in its white inside and 195 on its
  // outline.
  EXPECT_TRUE(near(pixel(*v, 198, cy), juce::Colours::white, 12));
  EXPECT_TRUE(near(pixel(*v, 195, cy), juce::Colour(217, 217, 217), 12));
  // The start inside keeps the dark outline.
  EXPECT_TRUE(near(pixel(*v, 36, 100), juce::Colour(64, 64, 64), 12));
  EXPECT_EQ(heard().front(), "drag_start");
  EXPECT_EQ(heard().back(), "drag_end");
}

TEST_F(FillDemo, NoBoxWithoutADictionary) {
  // With no arguments there is no dictionary to build from, so creation must give null.
  EXPECT_EQ(object_new_typed(gensym("box"), gensym("filldemo"), 0, nullptr), nullptr);
}

}  // namespace
}  // namespace zel::test::dataview
