// The model's notifications turned into view updates.
#include "patcher/jbox_internal.h"
#include "patcher/jpatchline_internal.h"
#include "tests/patcherview/canvas_testing.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/zelworkspace.h"

namespace zel::test::canvas {
namespace {

// Changes boxes, cords and view attributes in the model and checks that the canvas follows: the
// order and layer of views, visibility, badges, repainting and removal. Most tests make a patcher,
// open an unlocked view on it and then alter the model, looking views up by their model object.
// Others listen from the far side, through a client of the view or the log kept by the test boxes,
// to see what the canvas tells them.
class CanvasNotify : public CanvasTest {
 protected:
  void unlockedView(t_object *p) {
    view(p);
    setLong("locked", 0);
    settle();
  }
  // Gives the view's index among its parent's children. JUCE paints higher indexes later, so a
  // larger value means nearer to the front; two depths compare only within the same layer.
  int depth(t_object *box) { return viewOf(box)->getParentComponent()->getIndexOfChildComponent(viewOf(box)); }
};

// One box exists before the view opens and the other is added afterwards, so both ways of creating
// a box view have to respect the order.
TEST_F(CanvasNotify, ViewsStandInThePatchersOrder) {
  t_object *p = patcher();
  t_object *a = box(p, 10, 10, 40, 20);
  unlockedView(p);
  t_object *b = box(p, 20, 15, 40, 20);
  // A later box of the patcher's order is drawn over an earlier one.
  const bool bFirst = jpatcher_get_firstobject(p) == b;
  EXPECT_EQ(depth(b) < depth(a), bFirst);
  t_object *back = bFirst ? b : a;
  // The box at the back is the one brought forward, so the order really has to change; it ends as
  // the last child of its layer.
  jbox_bringtofront(back);
  EXPECT_EQ(depth(back), canvas().getBoxLayer()->getNumChildComponents() - 1);
}

TEST_F(CanvasNotify, BackgroundMovesTheViewAndASelectedBoxInAHiddenLayerIsDeselected) {
  t_object *p = patcher();
  t_object *a = box(p, 10, 10, 40, 20);
  t_object *b = box(p, 60, 10, 40, 20);
  unlockedView(p);
  jbox_setbackground(a, 1);
  EXPECT_EQ(viewOf(a)->getParentComponent(), canvas().getBackgroundLayer());
  EXPECT_EQ(viewOf(b)->getParentComponent(), canvas().getBoxLayer());
  select({b});
  // The layer is hidden before the selected box goes there, since a box that can no longer be seen
  // must not stay selected.
  canvas().getBackgroundLayer()->setVisible(false);
  jbox_setbackground(b, 1);
  EXPECT_EQ(viewOf(b)->getParentComponent(), canvas().getBackgroundLayer());
  EXPECT_FALSE(viewOf(b)->isSelected());
  // In the background layer the patcher's order holds too.
  const bool aFirst = jpatcher_get_firstobject(p) == a;
  EXPECT_EQ(depth(a) < depth(b), aFirst);
}

// The canvas takes ownership of the listener, so the count is kept in a variable of the test,
// which can still read it.
class CanvasCounting : public PatcherComponentListener {
 public:
  explicit CanvasCounting(int *ups) : ups_(ups) {}
  void mouseUpOverBox(PatcherComponent *) override { ++*ups_; }

 private:
  int *ups_;
};

TEST_F(CanvasNotify, FreeingABoxDuringAPressEndsItWithAReleaseAndNothingDangles) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  unlockedView(p);
  int ups = 0;
  canvas().addListener(std::make_unique<CanvasCounting>(&ups));
  BoxComponent *v = viewOf(a);
  ui::mouseDown(*v, v->getLocalBounds().getCentre());
  ui::pump(20);
  ASSERT_EQ(canvas().getPressedComponent(), v);
  // The box goes while the button is down. The canvas has to send the missing release itself,
  // exactly once, and drop its pressed view; v must not be used after this line.
  jpatcher_deleteobj(p, a);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(canvas().getPressedComponent(), nullptr);
  EXPECT_EQ(viewOf(a), nullptr);
  // The real release finds nothing left of the gesture.
  ui::mouseUp(canvas(), {70, 70});
  ui::pump(20);
  EXPECT_EQ(ups, 1);
}

// Normally a deleted box fades out, which keeps the animator busy. During a restore its view must
// disappear at once, without any animation.
TEST_F(CanvasNotify, FreeingDuringAWorkspaceRestoreRemovesTheViewAtOnce) {
  t_object *p = patcher();
  t_object *a = box(p, 40, 40, 60, 30);
  t_object *b = box(p, 140, 40, 60, 30);
  unlockedView(p);
  ASSERT_TRUE(ui::pumpUntil([&] { return viewOf(a)->hasBeenPainted() && viewOf(b)->hasBeenPainted(); }));
  auto &animator = juce::Desktop::getInstance().getAnimator();
  jpatcher_deleteobj(p, b);
  EXPECT_TRUE(animator.isAnimating());  // fading out through a proxy
  // The first fade has to finish here, or the later check would see it and not the effect of the
  // second deletion.
  settle();
  // The workspace store's own restore.
  zelworkspace_set_inside_restore(zelworkspace_getglobal(), 1);
  jpatcher_deleteobj(p, a);
  // The flag belongs to the global workspace, so it is cleared straight after the deletion it is
  // meant for.
  zelworkspace_set_inside_restore(zelworkspace_getglobal(), 0);
  EXPECT_FALSE(animator.isAnimating());
  EXPECT_TRUE(canvas().getBoxViews().empty());
  EXPECT_EQ(canvas().getBoxLayer()->getNumChildComponents(), 0);
}

// The cord is made while the view is in presentation and must start out invisible. After that two
// rules are checked: leaving presentation shows it, and the hidden flag counts only while the view
// is locked.
TEST_F(CanvasNotify, NewCordsStayHiddenInPresentationAndHiddenCordsInALockedView) {
  t_object *p = patcher();
  t_object *a = placeholder(p, 10, 10), *b = placeholder(p, 10, 100), *c = placeholder(p, 100, 100);
  view(p);
  setLong("locked", 0);
  setLong("presentation", 1);
  settle();
  t_object *cord = connect(p, a, b);
  ASSERT_NE(viewOfCord(cord), nullptr);
  EXPECT_FALSE(viewOfCord(cord)->isVisible());
  setLong("presentation", 0);
  setLong("locked", 1);
  settle();
  EXPECT_TRUE(viewOfCord(cord)->isVisible());
  jpatchline_set_hidden(cord, 1);
  EXPECT_FALSE(viewOfCord(cord)->isVisible());
  // This cord is made while the view is already locked, so hiding it takes effect at once and
  // unlocking brings it back.
  t_object *hidden = jpatcher_doconnectobj(p, a, 0, c, 0);
  jpatchline_set_hidden(hidden, 1);
  EXPECT_FALSE(viewOfCord(hidden)->isVisible());
  setLong("locked", 0);
  settle();
  EXPECT_TRUE(viewOfCord(hidden)->isVisible());
}

TEST_F(CanvasNotify, WatchedOrDisabledCordsShowABadge) {
  t_object *p = patcher();
  t_object *cord = connect(p, placeholder(p, 10, 10), placeholder(p, 10, 100));
  unlockedView(p);
  PatchlineComponent *v = viewOfCord(cord);
  ASSERT_EQ(v->getBadge(), nullptr);
  zel::patcher::setCordWiretap(cord, p);  // any object stands for the tap here
  // The cord's state is set before the notification, because the badge is judged by the state
  // found when the message arrives.
  jpatcher_linenotify(p, cord, gensym("addwiretap"));
  ASSERT_NE(v->getBadge(), nullptr);
  // The badge is a child of the tools layer and not of the cord's own view.
  EXPECT_EQ(v->getBadge()->getParentComponent(), canvas().getPatchingToolsLayer());
  zel::patcher::setCordWiretap(cord, nullptr);
  jpatcher_linenotify(p, cord, gensym("removewiretap"));
  EXPECT_EQ(v->getBadge(), nullptr);
  jpatchline_set_disabled(cord, 1);
  jpatcher_linenotify(p, cord, gensym("linechanged"));
  EXPECT_NE(v->getBadge(), nullptr);
  jpatchline_set_disabled(cord, 0);
  jpatcher_linenotify(p, cord, gensym("linechanged"));
  EXPECT_EQ(v->getBadge(), nullptr);
}

TEST_F(CanvasNotify, RedrawAndRedrawcontentsRepaintTheSameArea) {
  t_object *p = patcher();
  t_object *a = box(p, 10, 10, 60, 30);
  unlockedView(p);
  canvas().boxnotify_redraw(a);
  const auto one = viewOf(a)->getLastRepaintArea();
  canvas().boxnotify_redrawcontents(a);
  EXPECT_EQ(viewOf(a)->getLastRepaintArea(), one);
  // Two empty areas would also be equal, so the area must not be empty for the comparison to
  // count.
  EXPECT_FALSE(one.isEmpty());
}

TEST_F(CanvasNotify, BoxObjectsHearOfTheViewAndOfEveryScreenMove) {
  t_object *p = patcher();
  box(p, 10, 10, 60, 30);
  unlockedView(p);
  std::vector<std::string> told;
  for (auto &line : boxLog())
    if (line != "boxscreenrectchanged") told.push_back(line);
  EXPECT_EQ(told, (std::vector<std::string>{"newpatcherview", "patcherview_vis"}));
  attachClient();
  box(p, 100, 10, 60, 30);
  EXPECT_EQ(heardCount("boxnotify_newobject"), 1);
  boxLog().clear();
  // The window moves; the box does not.
  window_->setTopLeftPosition(window_->getX() + 30, window_->getY() + 20);
  // Two boxes are present by now, so one notification for each makes at least 2.
  ui::pump(20);
  EXPECT_GE(std::count(boxLog().begin(), boxLog().end(), "boxscreenrectchanged"), 2);
  boxLog().clear();
  // The second move shows that the boxes are told again and not just the first time.
  window_->setTopLeftPosition(window_->getX() + 30, window_->getY() + 20);
  ui::pump(20);
  EXPECT_GE(std::count(boxLog().begin(), boxLog().end(), "boxscreenrectchanged"), 2);
}

// The client is attached before the view is locked, so it hears the whole change, with "startdrag"
// ahead of "enddrag".
TEST_F(CanvasNotify, ModeChangesAreBracketedForClients) {
  unlockedView(patcher());
  attachClient();
  setLong("locked", 1);
  ASSERT_GE(heard_.size(), 2u);
  const auto start = std::find(heard_.begin(), heard_.end(), "startdrag");
  const auto end = std::find(heard_.begin(), heard_.end(), "enddrag");
  EXPECT_NE(start, heard_.end());
  EXPECT_LT(start, end);
}

// The box and the cord belong to another patcher, so this canvas has no views for them. The
// messages are sent straight to the view by name; each must pass without effect and without
// creating a view.
TEST_F(CanvasNotify, ObjectsWithoutAViewAreIgnored) {
  t_object *p = patcher();
  unlockedView(p);
  t_object *other = patcher();
  t_object *stranger = box(other, 10, 10, 40, 20);
  t_object *cord = connect(other, placeholder(other, 0, 0), placeholder(other, 0, 50));
  for (const char *m : {"hidden", "zorder", "background", "free", "redraw", "presentation", "grabfocus", "opaque"})
    object_method(&view_->ob, gensym("boxnotify"), gensym(m), stranger);
  for (const char *m : {"hidden", "free", "linechanged", "addwiretap", "pulsate", "watchpoint_gotmessage"})
    object_method(&view_->ob, gensym("linenotify"), gensym(m), cord);
  EXPECT_TRUE(canvas().getBoxViews().empty());
  EXPECT_TRUE(canvas().getCordViews().empty());
}

}  // namespace
}  // namespace zel::test::canvas
