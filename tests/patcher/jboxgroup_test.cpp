// Box groups in the patcher library: membership, what removing boxes does,
// the saved form written and read through the patcher's service table,
// groups copied with a set of boxes, ids renamed by a paste, and the log of
// new groups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/interfaces.h"
#include "patcher/jpatcher_load_internal.h"
#include "tests/patcher/boxgroup_testing.h"
#include "tests/patcher/patcher_testing.h"
#include "zel/jboxgroup.h"
#include "zel/jpatcher_document.h"
#include "zel/jsonreader.h"

namespace {

using zel::test::PatcherTest;

// Builds small patchers from JSON, groups their boxes through the exported group calls and
// compares the ids and codes that come back. A test normally starts with patcherWith, names boxes
// by number (1 is "obj-1") and reads the outcome with groupsOf. Boxes are looked up by id at each
// use, so a deleted or renamed box shows up as a changed answer. The service table is a member of
// the fixture, installed for the length of one test, since saving and loading groups depend on it.
class BoxGroups : public PatcherTest {
 protected:
  void SetUp() override {
    PatcherTest::SetUp();
    zelpatcher_set_interface(&table_);
  }
  void TearDown() override {
    // The base class tears down while the table is still installed. The table is then withdrawn
    // before the fixture, and table_ with it, is destroyed; otherwise the library would keep the
    // address of a dead object.
    PatcherTest::TearDown();
    zelpatcher_set_interface(nullptr);
  }
  // Gives the list without its brackets, so patcherWith and the paste fragment can both wrap it.
  // Box i sits at x = 20 * i: for n = 2 the rectangles are [20,10,40,20] and [40,10,40,20].
  static std::string boxes(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
      s += (i > 1 ? "," : "") + box("comment", "c", "obj-" + std::to_string(i),
                                    R"(,"patching_rect":[)" + std::to_string(20 * i) + ",10,40,20]");
    return s;
  }
  // The groups text is spliced in unquoted as the value of "boxgroups", so it must be a whole JSON
  // array. An empty string leaves the key out.
  t_object *patcherWith(int n, const std::string &groups = "") {
    return make(R"({"patcher":{"boxes":[)" + boxes(n) + "]" + (groups.empty() ? "" : ",\"boxgroups\":" + groups) +
                "}}");
  }
  static t_object *b(t_object *p, int i) { return jpatcher_getboxfromid(p, gensym(("obj-" + std::to_string(i)).c_str())); }
  // Keeps the order and any repeats of the ids. An id without a box becomes an object atom holding
  // null.
  static std::vector<t_atom> atomsOf(t_object *p, std::vector<int> ids) {
    std::vector<t_atom> out(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) atom_setobj(&out[i], b(p, ids[i]));
    return out;
  }
  static t_zel_err group(t_object *p, std::vector<int> ids) {
    std::vector<t_atom> a = atomsOf(p, ids);
    return jboxgroup_newforpatcherview(nullptr, p, (long)a.size(), a.data());
  }
  using Groups = zel::test::GroupIds;
  static Groups groupsOf(t_object *p) { return zel::test::boxGroupIds(p); }

  zelapp_zelpatcher_interface table_;
};

TEST_F(BoxGroups, WithoutAGroupABoxHasNone) {
  t_object *p = patcherWith(2);
  long n = 5;
  t_atom *atoms = nullptr;
  // The -1 alone says that no group was found; n and atoms are not looked at afterwards.
  EXPECT_EQ(jboxgroup_boxes_forbox(b(p, 1), &n, &atoms), -1);
  EXPECT_EQ(jboxgroup_boxisgrouped(b(p, 1)), 0);
  EXPECT_EQ(jboxgroup_boxes_forbox(nullptr, &n, &atoms), -1);
}

TEST_F(BoxGroups, ABoxAnswersTheLastGroupHoldingIt) {
  t_object *p = patcherWith(4);
  ASSERT_EQ(group(p, {1, 2}), 0);
  // obj-1 is now in two groups. The answer comes from the second, in the order given (3, 1, 4),
  // hence obj-3 at index 0 and obj-4 at index 2.
  ASSERT_EQ(group(p, {3, 1, 4}), 0);
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(jboxgroup_boxes_forbox(b(p, 1), &n, &atoms), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(atom_getobj(&atoms[0]), b(p, 3));
  EXPECT_EQ(atom_getobj(&atoms[2]), b(p, 4));
  // The atom array belongs to the caller, who releases it.
  sysmem_freeptr(atoms);
  // obj-2 is in the first group alone, so this also shows that the overlapping second group did
  // not replace the first.
  EXPECT_EQ(jboxgroup_boxisgrouped(b(p, 2)), 1);
}

TEST_F(BoxGroups, MakingAGroupNeedsAPatcherAndBoxes) {
  t_object *p = patcherWith(2);
  std::vector<t_atom> a = atomsOf(p, {1, 2});
  // An object atom with a null pointer: the count of 1 is acceptable, but it names no box.
  t_atom none;
  atom_setobj(&none, nullptr);
  EXPECT_EQ(jboxgroup_newforpatcherview(nullptr, nullptr, 2, a.data()), -1);
  EXPECT_EQ(jboxgroup_newforpatcherview(nullptr, p, 0, a.data()), -1);
  EXPECT_EQ(jboxgroup_newforpatcherview(nullptr, p, 1, &none), -1);
  EXPECT_TRUE(groupsOf(p).empty());
}

TEST_F(BoxGroups, AFreedBoxLeavesItsGroupWhichKeepsTheRest) {
  t_object *p = patcherWith(2);
  ASSERT_EQ(group(p, {1, 2}), 0);
  // Deleting a box leaves a group of one in place, unlike jboxgroup_removeboxes, which drops a
  // group that falls below two.
  jpatcher_deleteobj(p, b(p, 1));
  ASSERT_EQ(b(p, 1), nullptr);
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-2"}}));
}

TEST_F(BoxGroups, RemovingBelowTwoMembersDeletesTheGroup) {
  t_object *p = patcherWith(5);
  ASSERT_EQ(group(p, {1, 2, 3}), 0);
  ASSERT_EQ(group(p, {4, 5}), 0);
  // Taking obj-1 leaves its group with two members, so it stays. Taking obj-4 leaves obj-5 by
  // itself, so that group is the one doomed.
  std::vector<t_atom> going = atomsOf(p, {1, 4});
  t_linklist *doomed = nullptr;
  EXPECT_EQ(jboxgroup_wouldbedeleted(p, 2, going.data(), &doomed), 1);
  ASSERT_NE(doomed, nullptr);
  EXPECT_EQ(linklist_getsize(doomed), 1);
  // Frees the list but not the groups in it; they still belong to the patcher, and the call above
  // merely asked.
  linklist_chuck(doomed);
  long n = 0;
  t_atom *before = nullptr;
  // Two groups held them, so no former members are reported.
  EXPECT_EQ(jboxgroup_removeboxes(p, nullptr, 2, going.data(), &n, &before), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-2", "obj-3"}}));
  // obj-5 lost its group in the step above, so there is nothing to remove it from.
  std::vector<t_atom> outside = atomsOf(p, {5});
  EXPECT_EQ(jboxgroup_removeboxes(p, nullptr, 1, outside.data(), &n, &before), -1);
}

TEST_F(BoxGroups, AppendingGoesToTheOneGroupTheBoxesTouch) {
  t_object *p = patcherWith(5);
  ASSERT_EQ(group(p, {1, 2}), 0);
  ASSERT_EQ(group(p, {3, 4}), 0);
  long n = 0;
  t_atom *added = nullptr;
  // obj-2 and obj-3 belong to different groups, which leaves no single target. The call is refused
  // and both groups stay as they were.
  std::vector<t_atom> both = atomsOf(p, {2, 3, 5});
  EXPECT_EQ(jboxgroup_appendboxes(p, nullptr, 3, both.data(), &n, &added), -1);
  // obj-2 and obj-1 point to the first group and obj-5 is free. Members already present are
  // skipped, so obj-5 is the one box reported as added.
  std::vector<t_atom> one = atomsOf(p, {2, 5, 1});
  ASSERT_EQ(jboxgroup_appendboxes(p, nullptr, 3, one.data(), &n, &added), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getobj(&added[0]), b(p, 5));
  sysmem_freeptr(added);
  EXPECT_EQ(groupsOf(p), (Groups{{"obj-1", "obj-2", "obj-5"}, {"obj-3", "obj-4"}}));
  std::vector<t_atom> again = atomsOf(p, {1, 5});
  EXPECT_EQ(jboxgroup_appendboxes(p, nullptr, 2, again.data(), &n, &added), -1);
}

TEST_F(BoxGroups, SavedFormListsMemberIdsAndReadsBack) {
  t_object *p = patcherWith(3);
  // Grouped in reverse, so that member order can be told from box order in the saved form.
  ASSERT_EQ(group(p, {2, 1}), 0);
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(jpatcher_appendtodictionary(p, d), KERR_NONE);
  t_object *patcher = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &patcher), KERR_NONE);
  long n = 0;
  t_atom *entries = nullptr;
  // The arrays read here are not freed one by one; d goes after the last read from them.
  ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(patcher), gensym("boxgroups"), &n, &entries),
            KERR_NONE);
  ASSERT_EQ(n, 1);
  long m = 0;
  t_atom *ids = nullptr;
  ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(atom_getobj(&entries[0])), gensym("boxes"), &m, &ids),
            KERR_NONE);
  ASSERT_EQ(m, 2);
  EXPECT_EQ(atom_getsym(&ids[0]), gensym("obj-2"));
  EXPECT_EQ(atom_getsym(&ids[1]), gensym("obj-1"));
  freeobject(reinterpret_cast<t_object *>(d));

  t_handle h = nullptr;
  ASSERT_EQ(jpatcher_savetohandle(p, &h), KERR_NONE);
  // Copied by the handle's size, not up to a zero byte; the trailing zeros are then cut off before
  // the text is parsed again.
  std::string text(*h, (size_t)sysmem_handlesize(h));
  sysmem_freehandle(h);
  while (!text.empty() && text.back() == 0) text.pop_back();
  EXPECT_NE(text.find("\"boxgroups\""), std::string::npos);
  t_object *again = make(text);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(groupsOf(again), (Groups{{"obj-2", "obj-1"}}));
}

TEST_F(BoxGroups, NoGroupWritesNoKey) {
  t_object *p = patcherWith(2);
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(jboxgroup_appendtodictionary(p, d), KERR_NONE);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(BoxGroups, SavedEntriesRestoreInBothFormsSkippingUnknownAndRepeatedIds) {
  struct Case {
    const char *saved;
    Groups expected;
  };
  // Three boxes exist, so obj-8 and obj-9 are unknown. An entry may be a dictionary with "boxes"
  // or a bare array. An entry that yields no known box makes no group, and one of another kind,
  // such as the 7, is passed over without failing the load.
  const Case cases[] = {
      {R"([{"boxes":["obj-1","obj-2"]}])", {{"obj-1", "obj-2"}}},
      {R"([["obj-3","obj-1"]])", {{"obj-3", "obj-1"}}},
      {R"([{"boxes":["obj-1","obj-1","obj-2"]}])", {{"obj-1", "obj-2"}}},
      {R"([{"boxes":["obj-9","obj-2","obj-3"]}])", {{"obj-2", "obj-3"}}},
      {R"([{"boxes":["obj-8","obj-9"]},["obj-1","obj-3"]])", {{"obj-1", "obj-3"}}},
      {R"([{"boxes":[]},{"other":1},7])", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.saved);
    t_object *p = patcherWith(3, c.saved);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(groupsOf(p), c.expected);
  }
}

TEST_F(BoxGroups, PastedIdsFollowTheRenamingTable) {
  t_object *p = patcherWith(2);
  // The fragment uses the ids the patcher already has, which forces the paste to rename them.
  const std::string fragment = R"({"boxes":[)" + boxes(2) + R"(],"boxgroups":[{"boxes":["obj-1","obj-2"]}]})";
  t_jsonreader *reader = jsonreader_new();
  t_atom parsed;
  atom_setobj(&parsed, nullptr);
  ASSERT_EQ(jsonreader_parse(reader, fragment.c_str(), &parsed), KERR_NONE);
  freeobject(reinterpret_cast<t_object *>(reader));
  auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(&parsed));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(jpatcher_pastefromdictionary(p, d), 0);
  freeobject(reinterpret_cast<t_object *>(d));
  const Groups groups = groupsOf(p);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].size(), 2u);
  // The pasted boxes took new ids; the group holds them, not the old pair.
  EXPECT_NE(groups[0][0], "obj-1");
  EXPECT_NE(groups[0][1], "obj-2");
  EXPECT_NE(groups[0][0], groups[0][1]);
}

TEST_F(BoxGroups, AGroupIsCopiedOnlyWithAllItsBoxes) {
  t_object *p = patcherWith(4);
  ASSERT_EQ(group(p, {1, 2, 4}), 0);
  struct Case {
    std::vector<int> copied;
    long entries;
  };
  // The group is {1, 2, 4}. Without obj-4 it is left out; an extra box or another order makes no
  // difference.
  const Case cases[] = {{{1, 2, 3}, 0}, {{1, 2, 3, 4}, 1}, {{4, 2, 1}, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.copied.size());
    std::vector<t_atom> a = atomsOf(p, c.copied);
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(jboxgroup_groupstodictionary(p, d, (long)a.size(), a.data()), KERR_NONE);
    long n = 0;
    t_atom *entries = nullptr;
    // The code is not checked, because the key may rightly be missing; n then has to stay 0.
    dictionary_getatoms(d, gensym("boxgroups"), &n, &entries);
    EXPECT_EQ(n, c.entries);
    freeobject(reinterpret_cast<t_object *>(d));
  }
}

TEST_F(BoxGroups, TheLogHoldsTheGroupsMadeMeanwhile) {
  t_object *p = patcherWith(4);
  // Made before logging begins, so it must not be counted.
  ASSERT_EQ(group(p, {1, 2}), 0);
  jboxgroup_beginlognewgroups();
  EXPECT_EQ(jboxgroup_loggedgroupscount(), 0);
  ASSERT_EQ(group(p, {3, 4}), 0);
  EXPECT_EQ(jboxgroup_loggedgroupscount(), 1);
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(jboxgroup_boxes_forloggedgroup(0, &n, &atoms), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getobj(&atoms[0]), b(p, 3));
  sysmem_freeptr(atoms);
  EXPECT_EQ(jboxgroup_boxes_forloggedgroup(1, &n, &atoms), -1);
  jboxgroup_endlognewgroups();
  EXPECT_EQ(jboxgroup_loggedgroupscount(), 0);
}

TEST_F(BoxGroups, RenumberingFollowsTheList) {
  t_object *p = patcherWith(6);
  ASSERT_EQ(group(p, {1, 2}), 0);
  ASSERT_EQ(group(p, {3, 4}), 0);
  ASSERT_EQ(group(p, {5, 6}), 0);
  std::vector<t_atom> first = atomsOf(p, {1});
  // The first group falls to one member and is deleted. Both result pointers may be null when the
  // former members are not wanted.
  EXPECT_EQ(jboxgroup_removeboxes(p, nullptr, 1, first.data(), nullptr, nullptr), 0);
  jboxgroup_renumber(p);
  long n = 0;
  t_atom *groups = nullptr;
  ASSERT_EQ(jboxgroup_groups_forpatcher(p, &n, &groups), 0);
  ASSERT_EQ(n, 2);
  // Numbers start at 1 and follow the position in the list, so the two groups left answer 1 and 2,
  // not 2 and 3.
  EXPECT_EQ(jboxgroup_getindex(static_cast<t_object *>(atom_getobj(&groups[0]))), 1);
  EXPECT_EQ(jboxgroup_getindex(static_cast<t_object *>(atom_getobj(&groups[1]))), 2);
  sysmem_freeptr(groups);
}

}  // namespace
