// The box-group edits of the controller: each one undoable, refusals that
// leave nothing on the stack, deleting a grouped box, and boxes whose
// removal dooms several groups.

#include <algorithm>
#include <string>
#include <vector>

#include "patcheredit/jpatchercontroller_boxes.h"
#include "tests/patcher/boxgroup_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/jboxgroup.h"

namespace {

using zel::test::EditTest;

// Initialising this constant registers the environment before main runs the tests, as googletest
// requires. The framework takes ownership of the pointer, so it is not deleted here.
const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

class GroupEdits : public EditTest {
 protected:
  // Makes boxes with ids "obj-1" to "obj-n" in a row, 60 units apart. The helpers below name them
  // by number alone.
  t_object *patcherWith(int n) {
    std::vector<std::string> cells;
    for (int i = 1; i <= n; ++i) cells.push_back(cell("obj-" + std::to_string(i), 60.0 * i, 10));
    return patcherOf(cells);
  }
  // The atoms hold box pointers, not ids. Undo and redo may remove a box and make another with the
  // same id, so build the atoms afresh rather than reuse them across such a step.
  static std::vector<t_atom> atomsOf(t_object *p, std::vector<int> ids) {
    std::vector<t_atom> out(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) atom_setobj(&out[i], boxOf(p, ("obj-" + std::to_string(ids[i])).c_str()));
    return out;
  }
  using Groups = zel::test::GroupIds;
  static Groups groupsOf(t_object *p) { return zel::test::boxGroupIds(p); }
  static long create(t_object *p, std::vector<int> ids) {
    std::vector<t_atom> a = atomsOf(p, ids);
    return jpatchercontroller_jboxgroup_create(ctl(p), (long)a.size(), a.data());
  }
  // The groups come back in an array that the caller has to release with sysmem_freeptr. The
  // groups themselves stay with the patcher.
  static std::vector<long> indices(t_object *p) {
    std::vector<long> out;
    long n = 0;
    t_atom *groups = nullptr;
    jboxgroup_groups_forpatcher(p, &n, &groups);
    for (long i = 0; i < n; ++i) out.push_back(jboxgroup_getindex(static_cast<t_object *>(atom_getobj(&groups[i]))));
    sysmem_freeptr(groups);
    return out;
  }
};

// After redo the undo count is 1 and the redo count 0: the step has moved back to the undo stack
// and was not recorded a second time.
TEST_F(GroupEdits, CreateIsOneUndoableStep) {
  t_object *p = patcherWith(3);
  ASSERT_EQ(create(p, {1, 3}), 0);
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-3"}}));
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "boxgroup_create");
  jpatchercontroller_undo(ctl(p));
  EXPECT_TRUE(groupsOf(p).empty());
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-3"}}));
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_EQ(redoCount(p), 0);
}

// Three refusals: a group of one box, removal of a box that has no group, and an append where none
// of the boxes is in a group. Each answers -1 and must also close whatever transaction it opened,
// or later edits would fall into it.
TEST_F(GroupEdits, TooFewOrRefusedRecordNothing) {
  t_object *p = patcherWith(3);
  EXPECT_EQ(create(p, {1}), -1);
  std::vector<t_atom> none = atomsOf(p, {2});
  // Removing a box that is in no group is refused by the groups.
  EXPECT_EQ(jpatchercontroller_jboxgroup_remove(ctl(p), 1, none.data()), -1);
  std::vector<t_atom> two = atomsOf(p, {1, 2});
  EXPECT_EQ(jpatchercontroller_jboxgroup_append(ctl(p), 2, two.data()), -1);
  EXPECT_EQ(undoCount(p), 0);
  EXPECT_EQ(jpatchercontroller_insidetransaction(ctl(p)), 0);
  EXPECT_TRUE(groupsOf(p).empty());
}

// Box 2 is already a member when 2 and 3 are appended. Undo may take out only box 3; taking out
// both would leave box 1 alone, and a group needs two.
TEST_F(GroupEdits, UndoOfAnAppendRemovesOnlyTheBoxesAdded) {
  t_object *p = patcherWith(4);
  ASSERT_EQ(create(p, {1, 2}), 0);
  std::vector<t_atom> a = atomsOf(p, {2, 3});
  ASSERT_EQ(jpatchercontroller_jboxgroup_append(ctl(p), 2, a.data()), 0);
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-2", "obj-3"}}));
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "boxgroup_append");
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-2"}}));
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-2", "obj-3"}}));
}

// Only the number of members is checked after undo, so the test does not demand that box 2 return
// to its former place in the group.
TEST_F(GroupEdits, UndoOfARemoveBringsBackTheFormerMembers) {
  t_object *p = patcherWith(3);
  ASSERT_EQ(create(p, {1, 2, 3}), 0);
  std::vector<t_atom> a = atomsOf(p, {2});
  ASSERT_EQ(jpatchercontroller_jboxgroup_remove(ctl(p), 1, a.data()), 0);
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-3"}}));
  jpatchercontroller_undo(ctl(p));
  ASSERT_EQ(groupsOf(p).size(), 1u);
  EXPECT_EQ(groupsOf(p)[0].size(), 3u);
}

// A group of two cannot survive losing one, so it goes along with the box. The count of 2 is the
// creation plus the removal: deleting the group adds no step of its own, and one undo restores
// both.
TEST_F(GroupEdits, DeletingAGroupedBoxDeletesTheGroupAndUndoBringsBothBack) {
  t_object *p = patcherWith(3);
  ASSERT_EQ(create(p, {1, 2}), 0);
  std::vector<t_atom> a = atomsOf(p, {1});
  jpatchercontroller_removeobjects(ctl(p), 1, a.data());
  EXPECT_EQ(boxOf(p, "obj-1"), nullptr);
  EXPECT_TRUE(groupsOf(p).empty());
  EXPECT_EQ(undoCount(p), 2);
  jpatchercontroller_undo(ctl(p));
  ASSERT_NE(boxOf(p, "obj-1"), nullptr);
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-2"}}));
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(boxOf(p, "obj-1"), nullptr);
  EXPECT_TRUE(groupsOf(p).empty());
}

// Two members are left, which is still enough for a group, so it shrinks where the group of two
// above was deleted.
TEST_F(GroupEdits, DeletingOneOfThreeShrinksTheGroup) {
  t_object *p = patcherWith(3);
  ASSERT_EQ(create(p, {1, 2, 3}), 0);
  std::vector<t_atom> a = atomsOf(p, {2});
  jpatchercontroller_removeobjects(ctl(p), 1, a.data());
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-3"}}));
  jpatchercontroller_undo(ctl(p));
  ASSERT_EQ(groupsOf(p).size(), 1u);
  EXPECT_EQ(groupsOf(p)[0].size(), 3u);
}

// Boxes 1 and 4 doom the first two groups, and the third moves from index 3 to 1. The boxes
// themselves are not removed by this call. The undo count of 4 is three creations and one wrapper,
// which brings back both groups at once.
TEST_F(GroupEdits, TwoDoomedGroupsGoInOneWrapperAndAreRenumbered) {
  t_object *p = patcherWith(7);
  ASSERT_EQ(create(p, {1, 2}), 0);
  ASSERT_EQ(create(p, {3, 4}), 0);
  ASSERT_EQ(create(p, {5, 6, 7}), 0);
  std::vector<t_atom> going = atomsOf(p, {1, 4});
  EXPECT_EQ(jpatchercontroller_freegroups_forboxes(ctl(p), 2, going.data()), 0);
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-5", "obj-6", "obj-7"}}));
  EXPECT_EQ(indices(p), (std::vector<long>{1}));
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "boxgroup_delete_wrapper");
  EXPECT_EQ(undoCount(p), 4);
  jpatchercontroller_undo(ctl(p));
  EXPECT_EQ(groupsOf(p).size(), 3u);
}

// Two creations and one removal make 3 steps, although the removal deletes two boxes and two
// groups.
TEST_F(GroupEdits, RemovingBoxesDoomingTwoGroupsIsOneUndoStep) {
  t_object *p = patcherWith(4);
  ASSERT_EQ(create(p, {1, 2}), 0);
  ASSERT_EQ(create(p, {3, 4}), 0);
  std::vector<t_atom> going = atomsOf(p, {2, 3});
  jpatchercontroller_removeobjects(ctl(p), 2, going.data());
  EXPECT_TRUE(groupsOf(p).empty());
  EXPECT_EQ(undoCount(p), 3);
  jpatchercontroller_undo(ctl(p));
  // The undo makes the groups again in reverse order.
  Groups back = groupsOf(p);
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, (Groups{{"obj-1", "obj-2"}, {"obj-3", "obj-4"}}));
}

// The group is made directly, behind the controller's back, so its creation has to be recorded
// separately. That works only inside an open transaction: the first call has none and answers -1.
TEST_F(GroupEdits, RecordedCreationOfLoggedGroups) {
  t_object *p = patcherWith(2);
  std::vector<t_atom> a = atomsOf(p, {1, 2});
  EXPECT_EQ(jpatchercontroller_jboxgroup_newcreateinvocations(ctl(p), 2, a.data()), -1);
  jpatchercontroller_begintransaction(ctl(p), "paste");
  ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, p, 2, a.data()), 0);
  EXPECT_EQ(jpatchercontroller_jboxgroup_newcreateinvocations(ctl(p), 2, a.data()), 0);
  jpatchercontroller_endtransaction(ctl(p));
  jpatchercontroller_undo(ctl(p));
  EXPECT_TRUE(groupsOf(p).empty());
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-2"}}));
}

// Groups made while the log is open are remembered, and processnewgroups turns them into one step.
// It has to run before the log is closed; the last call, made after that, answers 0 and records
// nothing.
TEST_F(GroupEdits, GroupsMadeByAPasteAreRecordedAsOneStep) {
  t_object *p = patcherWith(4);
  jboxgroup_beginlognewgroups();
  std::vector<t_atom> one = atomsOf(p, {1, 2}), two = atomsOf(p, {3, 4});
  ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, p, 2, one.data()), 0);
  ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, p, 2, two.data()), 0);
  EXPECT_EQ(jpatchercontroller_processnewgroups(ctl(p)), 0);
  jboxgroup_endlognewgroups();
  EXPECT_EQ(undoCount(p), 1);
  EXPECT_STREQ(jpatchercontroller_topundoname(ctl(p)), "boxgroup_create_wrapper");
  jpatchercontroller_undo(ctl(p));
  EXPECT_TRUE(groupsOf(p).empty());
  jpatchercontroller_redo(ctl(p));
  EXPECT_EQ(groupsOf(p).size(), 2u);
  // Nothing logged, nothing recorded.
  EXPECT_EQ(jpatchercontroller_processnewgroups(ctl(p)), 0);
  EXPECT_EQ(undoCount(p), 1);
}

}  // namespace
