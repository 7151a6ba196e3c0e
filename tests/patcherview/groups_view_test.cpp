// Box groups through a real view: the boxes a paste made become a group
// (or join the one group the selection touches), as one undoable step, and
// a group moved in the model moves its frame.
#include "patcher/jpatcher_load_internal.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "patcherview/BoxGroupComponent.h"
#include "tests/patcherview/canvas_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/jboxgroup.h"

namespace zel::test::canvas {
namespace {

// Puts boxes in a patcher, shows it in an unlocked view, and checks the groups through the model's
// own queries and the controller's undo names. Grouping new boxes rests on two things together:
// the log of new objects, opened before the boxes are made and closed after the grouping call, and
// the view's selection. show() comes before any grouping because the grouping functions take the
// view. SetUp makes a fresh patcher for each test.
class GroupsInAView : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    jpatchercontroller_initclass();
    p_ = patcher();
  }
  void show() {
    view(p_);
    setLong("locked", 0);
    settle();
  }
  // The query hands over the atom array, so it is freed here; n stays 0 unless the query sets it.
  long groupCount() {
    long n = 0;
    t_atom *groups = nullptr;
    jboxgroup_groups_forpatcher(p_, &n, &groups);
    sysmem_freeptr(groups);
    return n;
  }
  // The count includes the box itself, so a member of a group of two answers 2. A box in no group
  // gives 0.
  long membersOf(t_object *box) {
    long n = 0;
    t_atom *members = nullptr;
    if (jboxgroup_boxes_forbox(box, &n, &members) != 0) return 0;
    sysmem_freeptr(members);
    return n;
  }
  t_object *controller() { return jpatcher_get_controller(p_); }
  t_object *p_;
};

TEST_F(GroupsInAView, PastedBoxesBecomeOneGroupInOneUndoStep) {
  // This box is made before the log opens and is not selected, so it stays out: the group below
  // has two members, not three.
  box(p_, 10, 10, 40, 20);
  show();
  jpatcher_beginlognewobjects(p_);
  t_object *a = box(p_, 100, 10, 40, 20), *b = box(p_, 100, 60, 40, 20);
  select({a, b});
  EXPECT_EQ(patcherview_newgroup_fromnewobjects(&view_->ob), 0);
  jpatcher_endlognewobjects(p_);
  EXPECT_EQ(groupCount(), 1);
  EXPECT_EQ(membersOf(a), 2);
  EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "boxgroup_create");
  jpatchercontroller_undo(controller());
  EXPECT_EQ(groupCount(), 0);
}

TEST_F(GroupsInAView, OneNewBoxMakesNoGroup) {
  show();
  jpatcher_beginlognewobjects(p_);
  t_object *a = box(p_, 100, 10, 40, 20);
  select({a});
  EXPECT_EQ(patcherview_newgroup_fromnewobjects(&view_->ob), -1);
  jpatcher_endlognewobjects(p_);
  EXPECT_EQ(groupCount(), 0);
}

TEST_F(GroupsInAView, NewBoxesSelectedWithAGroupJoinIt) {
  t_object *a = box(p_, 10, 10, 40, 20), *b = box(p_, 10, 60, 40, 20);
  show();
  // The group exists before the log opens, which leaves c as the one new box. It joins the
  // selected group, so the patcher still has 1 group and c counts 3 members.
  t_atom members[2] = {obj(a), obj(b)};
  ASSERT_EQ(jboxgroup_newforpatcherview(&view_->ob, p_, 2, members), 0);
  jpatcher_beginlognewobjects(p_);
  t_object *c = box(p_, 100, 10, 40, 20);
  select({a, b, c});
  EXPECT_EQ(patcherview_newgroup_fromnewobjects(&view_->ob), 0);
  jpatcher_endlognewobjects(p_);
  EXPECT_EQ(groupCount(), 1);
  EXPECT_EQ(membersOf(c), 3);
  EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "boxgroup_append");
}

TEST_F(GroupsInAView, AMovedMemberMovesTheFrame) {
  t_object *a = box(p_, 10, 10, 40, 20), *b = box(p_, 100, 10, 40, 20);
  show();
  t_atom members[2] = {obj(a), obj(b)};
  ASSERT_EQ(jboxgroup_newforpatcherview(&view_->ob, p_, 2, members), 0);
  long n = 0;
  t_atom *groups = nullptr;
  ASSERT_EQ(jboxgroup_groups_forpatcher(p_, &n, &groups), 0);
  auto *frame = static_cast<BoxGroupComponent *>(
      jboxgroup_frame_forview(static_cast<t_object *>(atom_getobj(&groups[0])), &view_->ob));
  sysmem_freeptr(groups);
  ASSERT_NE(frame, nullptr);
  // The frame runs from a's left edge at 10 to b's right edge at 140, so 130. Once b starts at 200
  // its right edge is 240 and the width 230.
  EXPECT_EQ(frame->getSpan().width, 130);
  const t_rect moved{200, 10, 40, 20};
  jbox_set_patching_rect(b, &moved);
  settle();
  EXPECT_EQ(frame->getSpan().width, 230);
}

// A file pasted as a group (as a dropped snippet is): every box it makes
// forms one new group, and one undo takes the boxes and the group away.
TEST_F(GroupsInAView, AFilePastedAsAGroupIsOneGroupAndOneStep) {
  t_object *mine = box(p_, 10, 10, 40, 20);
  show();
  zel::test::TempFolder folder;
  ASSERT_TRUE(folder.write("two.zelpat", R"({"patcher":{"boxes":[)"
                                         R"({"box":{"zelclass":"cvbox","id":"s-1","patching_rect":[0,0,40,20]}},)"
                                         R"({"box":{"zelclass":"cvbox","id":"s-2","patching_rect":[0,50,40,20]}}]}})"));
  // The controller has the view only while the paste runs; it is taken away again before the
  // results are checked.
  jpatchercontroller_setpatcherview(controller(), &view_->ob);
  jpatchercontroller_dopastefileat(controller(), folder.file("two.zelpat").c_str(), nullptr, 1, 200, 100);
  jpatchercontroller_setpatcherview(controller(), nullptr);
  settle();
  ASSERT_EQ(jpatcher_get_count(p_), 3);
  EXPECT_EQ(groupCount(), 1);
  for (t_object *b = jpatcher_get_firstobject(p_); b; b = jbox_get_nextobject(b))
    EXPECT_EQ(membersOf(b), b == mine ? 0 : 2);
  EXPECT_EQ(jpatchercontroller_insidetransaction(controller()), 0);
  jpatchercontroller_undo(controller());
  EXPECT_EQ(jpatcher_get_count(p_), 1);
  EXPECT_EQ(groupCount(), 0);
}

}  // namespace
}  // namespace zel::test::canvas
