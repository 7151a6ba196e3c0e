// Box groups on the canvas: what a click and a double click select, the
// group's frame and its handles, and the frames fading when the view locks.
#include "tests/patcherview/gesture/gesture_testing.h"
#include "patcherview/BoxGroupComponent.h"
#include "zel/jboxgroup.h"

namespace zel::test::gesture {
namespace {

using Sel = std::vector<t_object *>;

// The fixture groups boxes in the patcher and looks up the component that draws a group's frame in
// the view, so tests can compare selection, handles, parent layer and visibility. Each test makes
// its boxes, calls group(), and only then show(), because the view picks up the groups that exist
// when it is made. Clicks go in at patcher points, and lookups by frame() need a live view.
class CanvasGroups : public GestureTest {
 protected:
  // Groups the boxes in the patcher (before the view exists, so the view
  // shows the groups it finds when made).
  void group(Sel boxes) {
    std::vector<t_atom> a(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&a[i], boxes[i]);
    ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, patcher_, (long)a.size(), a.data()), 0);
  }
  // Looks the frame up afresh on each call, by the group's position in the patcher's list. An
  // index past the end gives null, so tests assert on the result before using it.
  BoxGroupComponent *frame(int index = 0) {
    long n = 0;
    t_atom *groups = nullptr;
    jboxgroup_groups_forpatcher(patcher_, &n, &groups);
    void *f = index < n ? jboxgroup_frame_forview(static_cast<t_object *>(atom_getobj(&groups[index])), viewObject())
                        : nullptr;
    // Frees only the array of atoms; the group objects it pointed to stay in the patcher.
    sysmem_freeptr(groups);
    return static_cast<BoxGroupComponent *>(f);
  }
  void doubleClick(double x, double y) {
    click(x, y);
    click(x, y);
  }
  static bool animating() { return juce::Desktop::getInstance().getAnimator().isAnimating(); }
  // Stops after 100 rounds of 20 ms, about two seconds, so a fade that never ends fails a later
  // check instead of hanging the test.
  void pumpAnimations() {
    for (int i = 0; i < 100 && animating(); ++i) ui::pump(20);
  }
};

TEST_F(CanvasGroups, ClickingAGroupedBoxSelectsTheWholeGroup) {
  t_object *a = box(40, 40, 60, 30), *b = box(200, 40, 60, 30), *c = box(40, 150, 60, 30);
  group({a, b});
  show();
  click(60, 55);
  EXPECT_EQ(sorted(selectedBoxes()), sorted({a, b}));
  // Lets the double-click time run out, so that the next click counts as a single one.
  ui::pump(500);
  click(60, 165);
  EXPECT_EQ(selectedBoxes(), Sel{c});
}

TEST_F(CanvasGroups, ADoubleClickTakesOneMemberAloneAndAClickOnAnotherTakesThatOneAlone) {
  t_object *a = box(40, 40, 60, 30), *b = box(200, 40, 60, 30);
  group({a, b});
  show();
  // The point (60, 55) lies in a, which spans 40 to 100 across and 40 to 70 down.
  doubleClick(60, 55);
  EXPECT_EQ(selectedBoxes(), Sel{a});
  ASSERT_EQ(canvas().getGroupIndividualSelection(), viewOf(a));
  ui::pump(500);
  click(220, 55);
  EXPECT_EQ(selectedBoxes(), Sel{b});
  EXPECT_EQ(canvas().getGroupIndividualSelection(), viewOf(b));
}

TEST_F(CanvasGroups, ASelectedGroupShowsHandlesUnlessOneMemberIsAlone) {
  t_object *a = box(40, 40, 60, 30), *b = box(200, 40, 60, 30);
  group({a, b});
  show();
  ASSERT_NE(frame(), nullptr);
  EXPECT_FALSE(frame()->isSelected());
  // The frame surrounds both boxes.
  const auto bounds = frame()->getBoundsInParent();
  EXPECT_TRUE(bounds.contains(viewOf(a)->getBoundsInParent().getCentre()));
  EXPECT_TRUE(bounds.contains(viewOf(b)->getBoundsInParent().getCentre()));
  click(60, 55);
  EXPECT_TRUE(frame()->isSelected());
  EXPECT_TRUE(frame()->getHandlesShown());
  EXPECT_EQ(frame()->getParentComponent(), canvas().getHideWhenDraggingLayer());
  ui::pump(500);
  doubleClick(60, 55);
  EXPECT_TRUE(frame()->isSelected());
  EXPECT_FALSE(frame()->getHandlesShown());
  ui::pump(500);
  // Empty canvas: the boxes end at x 260 and y 70, so this click clears the selection.
  click(300, 250);
  EXPECT_FALSE(frame()->isSelected());
  EXPECT_EQ(frame()->getParentComponent(), canvas().getToolsLayer());
}

TEST_F(CanvasGroups, LockingFadesEveryFrameOutAndUnlockingShowsThemAgain) {
  t_object *a = box(40, 40, 60, 30), *b = box(200, 40, 60, 30);
  t_object *c = box(40, 150, 60, 30), *d = box(200, 150, 60, 30);
  group({a, b});
  group({c, d});
  show();
  pumpAnimations();
  ASSERT_NE(frame(0), nullptr);
  ASSERT_NE(frame(1), nullptr);
  EXPECT_TRUE(frame(0)->isShowing());
  EXPECT_TRUE(frame(1)->isShowing());
  object_attr_setlong(viewObject(), gensym("locked"), 1);
  // Checked before the message loop runs again, while the fade has had no time to finish.
  EXPECT_TRUE(animating()) << "the frames fade";
  // The frame itself stops showing at once, even though the animation is still running.
  EXPECT_FALSE(frame(0)->isShowing());
  pumpAnimations();
  EXPECT_FALSE(animating());
  // Out of the canvas but not deleted: frame() still finds it, and unlocking shows it again.
  EXPECT_EQ(frame(0)->getParentComponent(), nullptr);
  EXPECT_EQ(frame(1)->getParentComponent(), nullptr);
  object_attr_setlong(viewObject(), gensym("locked"), 0);
  pumpAnimations();
  EXPECT_TRUE(frame(0)->isShowing());
  EXPECT_TRUE(frame(1)->isShowing());
}

TEST_F(CanvasGroups, FreeingTheViewEndsItsFrames) {
  t_object *a = box(40, 40, 60, 30), *b = box(200, 40, 60, 30);
  group({a, b});
  show();
  ASSERT_NE(frame(), nullptr);
  // Kept because viewObject() goes through view_, which is null after the view is freed, while the
  // last lookup still needs the view's address.
  t_object *v = viewObject();
  long n = 0;
  t_atom *groups = nullptr;
  jboxgroup_groups_forpatcher(patcher_, &n, &groups);
  t_object *g = static_cast<t_object *>(atom_getobj(&groups[0]));
  sysmem_freeptr(groups);
  freeobject(v);
  view_ = nullptr;
  EXPECT_EQ(jboxgroup_frame_forview(g, v), nullptr);
  // The group lives on, with both members.
  long m = 0;
  t_atom *members = nullptr;
  ASSERT_EQ(jboxgroup_boxes_forbox(a, &m, &members), 0);
  EXPECT_EQ(m, 2);
  sysmem_freeptr(members);
}

}  // namespace
}  // namespace zel::test::gesture
