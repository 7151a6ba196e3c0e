/*
 * Checks the linked lists of folders behind the search, start-up and help paths: how a build walks
 * a tree, what removal takes along, and how named folders reach the right list. Most tests build
 * into the fixture's own lists, which start empty, and compare ids or whole elements with the
 * expected order. An element knows the folder its build began with (root) and the one directly
 * above it (parent), and the removal tests rest on these two. Tests of the search path use the
 * global list, whose removals are also reported to the file database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"
#include "zel/sysmem.h"

namespace {

using zel::files::g_path_pathlist_search;
using zel::test::listIds;

// A copy of one list element's four values, so that a test can compare a whole list with a
// literal.
struct Element {
  short path, root, parent, subfolders;
  bool operator==(const Element &o) const {
    return path == o.path && root == o.root && parent == o.parent && subfolders == o.subfolders;
  }
};

// Lets a failing comparison print the values of an element instead of its raw bytes.
std::ostream &operator<<(std::ostream &out, const Element &e) {
  return out << "{" << e.path << " root " << e.root << " parent " << e.parent << " sub "
             << e.subfolders << "}";
}

std::vector<Element> elements(const t_pathlink *list) {
  std::vector<Element> out;
  for (; list; list = list->pl_next)
    out.push_back({list->pl_path, list->pl_root, list->pl_parent, list->pl_subfolders});
  return out;
}

// Gives tests one shared tree below "top" and two lists of their own, for comparing two kinds of
// removal on equal lists.
class PathLists : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    // top/{b, A, c/d, .hidden, node_modules, pkg.zlo, file}
    for (const char *f : {"top/b", "top/A", "top/c/d", "top/.hidden/x", "top/node_modules/m",
                          "top/pkg.zlo/Contents"})
      mkdirs(f);
    touch("top/file");
  }
  // Frees the lists while the base is still up. An empty list is fine here, since most tests leave
  // at least one of the two unused.
  void TearDown() override {
    for (t_pathlink **l : {&list_, &other_}) zel::files::pathlink_freelist(l);
    PathWorld::TearDown();
  }
  t_pathlink *list_ = nullptr;
  t_pathlink *other_ = nullptr;
};

TEST_F(PathLists, ARecursiveBuildWalksSubFoldersInNameOrder) {
  const short top = id("top");
  ASSERT_EQ(path_build(&list_, top, 1), 0);
  // Of these, d is the one whose root and parent differ: the build began at top, but d lies
  // directly in c. The starting folder has itself as root and 0 as parent.
  const short A = id("top/A"), b = id("top/b"), c = id("top/c"), d = id("top/c/d");
  // Hidden folders, "node_modules" and packages stay out; names sort
  // ignoring case.
  EXPECT_EQ(elements(list_), (std::vector<Element>{
                                 {top, top, 0, 1}, {A, top, top, 1}, {b, top, top, 1},
                                 {c, top, top, 1}, {d, top, c, 1}}));
}

TEST_F(PathLists, ANonRecursiveBuildAddsTheFolderAlone) {
  const short top = id("top");
  ASSERT_EQ(path_build(&list_, top, 0), 0);
  EXPECT_EQ(elements(list_), (std::vector<Element>{{top, top, 0, 0}}));
  EXPECT_EQ(path_build(&list_, 0, 1), 0);  // id 0 adds nothing
  EXPECT_EQ(listIds(list_).size(), 1u);
}

TEST_F(PathLists, BuildingAgainAddsOnlyWhatIsNew) {
  const short top = id("top");
  ASSERT_EQ(path_build(&list_, top, 1), 0);
  // top and its sub-folders are listed by now, yet the second build still has to walk them to
  // reach the new folder.
  mkdirs("top/e");
  ASSERT_EQ(path_build(&list_, top, 1), 0);
  const std::vector<short> ids = listIds(list_);
  EXPECT_EQ(ids, (std::vector<short>{top, id("top/A"), id("top/b"), id("top/c"), id("top/c/d"),
                                     id("top/e")}));
}

TEST_F(PathLists, ABuildStopsAtFoldersAnEarlierBuildCovered) {
  const short top = id("top"), c = id("top/c"), d = id("top/c/d");
  // Building c first gives c and d the root c. The build from top then leaves both as they are
  // instead of listing them again below top.
  ASSERT_EQ(path_build(&list_, c, 1), 0);
  ASSERT_EQ(path_build(&list_, top, 1), 0);
  EXPECT_EQ(elements(list_), (std::vector<Element>{{c, c, 0, 1}, {d, c, c, 1}, {top, top, 0, 1},
                                                   {id("top/A"), top, top, 1},
                                                   {id("top/b"), top, top, 1}}));
  // A and b leave with top because they belong to it. c and d name c as their root, so they stay.
  path_removefromlist(&list_, top);
  EXPECT_EQ(listIds(list_), (std::vector<short>{c, d}));
}

TEST_F(PathLists, LinkLoopsEndTheWalk) {
  // The link leads from top/c back to top. Without a check for folders already visited the walk
  // would go round without end.
  link(real("top"), "top/c/back");
  const short top = id("top");
  ASSERT_EQ(path_build(&list_, top, 1), 0);
  // The five are top, A, b, c and c/d; the link adds no element.
  EXPECT_EQ(listIds(list_).size(), 5u);
}

TEST_F(PathLists, ALinkIsFollowedOnceAndNeverOutOfTheListedFolder) {
  // outside/{o1, o2}: a small tree beside the listed one; "/" stands for
  // the whole file system.
  mkdirs("outside/o1");
  mkdirs("outside/o2");
  struct Case {
    const char *name;
    std::vector<std::pair<std::string, std::string>> links;  // target (real), link (relative)
    std::vector<std::string> added;                         // beyond top, A, b, c, c/d
  };
  const std::vector<Case> cases = {
      {"a link out of the folder", {{real("outside"), "top/b/out"}}, {}},
      {"a link to the root", {{"/", "top/A/root"}}, {}},
      {"a link out through a link", {{real("outside"), "top/c/d/deep"}, {"/", "top/c/up"}}, {}},
      {"two links to one folder inside", {{real("top/c"), "top/A/toc"}, {real("top/c"), "top/b/toc"}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto &l : c.links) link(l.first, l.second);
    // Starts each case with an empty list, since folders left from the case before would be
    // skipped by the build and hide a wrong result.
    zel::files::pathlink_freelist(&list_);
    const short top = id("top");
    ASSERT_EQ(path_build(&list_, top, 1), 0);
    std::vector<short> expected = {top, id("top/A"), id("top/b"), id("top/c"), id("top/c/d")};
    for (const std::string &rel : c.added) expected.push_back(id(rel.c_str()));
    std::vector<short> got = listIds(list_);
    // A link may lead to a folder before its own turn in name order, as top/A/toc does for c, so
    // membership is compared and not order.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // Removes the link and not its target, so that the next case starts from the plain tree.
    for (const auto &l : c.links) std::remove(real(l.second).c_str());
  }
}

TEST_F(PathLists, RemovingChildrenWithAndWithoutTheirDescendants) {
  const short top = id("top");
  ASSERT_EQ(path_build(&list_, top, 1), 0);
  ASSERT_EQ(path_build(&other_, top, 1), 0);
  // With 0 the direct children A, b and c go. The parent of d is c and not top, so d is left.
  path_removechildren(&list_, top, 0);
  EXPECT_EQ(listIds(list_), (std::vector<short>{top, id("top/c/d")}));  // the grandchild stays
  path_removechildren(&other_, top, 1);
  EXPECT_EQ(listIds(other_), (std::vector<short>{top}));
}

TEST_F(PathLists, RemovingOneFolder) {
  const short top = id("top"), c = id("top/c");
  ASSERT_EQ(path_build(&list_, top, 1), 0);
  // With 0 just c goes, and d stays listed although its parent no longer is.
  path_remove(&list_, c, 0);
  EXPECT_EQ(listIds(list_), (std::vector<short>{top, id("top/A"), id("top/b"), id("top/c/d")}));
  ASSERT_EQ(path_build(&other_, top, 1), 0);
  // With 1 everything below c goes as well, here d.
  path_remove(&other_, c, 1);
  EXPECT_EQ(listIds(other_), (std::vector<short>{top, id("top/A"), id("top/b")}));
  path_remove(&other_, -999, 1);  // not in the list: nothing happens
  EXPECT_EQ(listIds(other_).size(), 3u);
}

TEST_F(PathLists, ARecursiveBuildFromAVolumeRootIsRefused) {
  zel::test::TestConsole console;
  short root = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname("/", &root, name), 0);
  // A refused build must leave the list untouched, and the null check after it confirms that not
  // even the root was added.
  EXPECT_EQ(path_build(&list_, root, 1), -1);
  EXPECT_EQ(list_, nullptr);
  const auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(lines[0].text, "cannot build search path from root directory");
  EXPECT_EQ(path_build(&list_, root, 0), 0);  // the root alone is fine
  EXPECT_EQ(listIds(list_), (std::vector<short>{root}));
}

TEST_F(PathLists, AppendKeepsEachFolderOnce) {
  // Both elements have the same path and differ in the sub-folder flag. The path alone decides
  // what counts as a duplicate, so the second is turned down.
  t_pathlink *first = zel::files::pathlink_new(-7, -7, 0, 0);
  t_pathlink *second = zel::files::pathlink_new(-7, -7, 0, 1);
  t_pathlink *existing = nullptr;
  EXPECT_EQ(pathlink_append(&list_, first, &existing), 1);
  EXPECT_EQ(pathlink_append(&list_, second, &existing), 0);
  EXPECT_EQ(existing, first);
  // The list did not take the second element, so it is still the caller's to free. The first
  // belongs to list_ now and goes in TearDown.
  sysmem_freeptr(second);
}

// Counts what the search path tells the file database.
class CountingDatabase : public zel::DefaultZeldbInterface {
 public:
  // Keeps the ids in the order of the calls, so a test can check the order as well as the number.
  void zeldb_removefolder(short path) override { removed.push_back(path); }
  std::vector<short> removed;
};

TEST_F(PathLists, SearchPathRemovalsReachTheFileDatabase) {
  CountingDatabase db;
  set_zeldb_interface(&db);
  const short top = id("top"), other = id("top/c");
  ASSERT_EQ(path_addpath(top, 1, 0), 0);
  ASSERT_EQ(path_build(&list_, other, 1), 0);
  path_remove(&list_, other, 1);  // not the search path: the database hears nothing
  EXPECT_TRUE(db.removed.empty());
  path_removepath(top);
  // One call is expected for each folder that goes, sub-folders included, in list order.
  EXPECT_EQ(db.removed, (std::vector<short>{top, id("top/A"), id("top/b"), id("top/c"), id("top/c/d")}));
  EXPECT_EQ(g_path_pathlist_search, nullptr);
  // db lives on this stack frame, so it must be unhooked before the test returns.
  set_zeldb_interface(nullptr);
}

TEST_F(PathLists, NamedFoldersGoToTheListOfTheirKind) {
  mkdirs("help");
  ASSERT_EQ(path_addnamed(0, text("top/c").c_str(), 0), 0);
  ASSERT_EQ(path_addnamed(1, text("top").c_str(), 1), 0);
  ASSERT_EQ(path_addnamed(3, text("help").c_str(), 0), 0);
  EXPECT_EQ(path_addnamed(2, text("help").c_str(), 0), 0);  // other kinds do nothing
  EXPECT_EQ(path_addnamed(1, text("top/file").c_str(), 0), -1);  // a file is no folder
  EXPECT_EQ(path_addnamed(1, text("nothere").c_str(), 0), -1);
  EXPECT_EQ(listIds(zel::files::g_path_pathlist_startup), (std::vector<short>{id("top/c")}));
  EXPECT_EQ(listIds(zel::files::g_path_pathlist_help), (std::vector<short>{id("help")}));
  // The recursive add of top brings top, A, b, c and c/d. That c is also on the start-up list
  // makes no difference, as the lists are separate.
  EXPECT_EQ(listIds(g_path_pathlist_search).size(), 5u);
  // Kind 7 was not used for adding, yet the call clears the search list, so removal does not
  // depend on kind 1.
  ASSERT_EQ(path_removenamed(7, text("top").c_str()), 0);
  EXPECT_EQ(g_path_pathlist_search, nullptr);
}

TEST_F(PathLists, FindingASearchFolderByItsName) {
  mkdirs("other/c");
  const short top = id("top"), c = id("top/c"), otherc = id("other/c");
  // "other" is added first, so its c comes before the c of top when no key narrows the search.
  ASSERT_EQ(path_addpath(id("other"), 1, 0), 0);
  ASSERT_EQ(path_addpath(top, 1, 0), 0);
  short found = 0;
  ASSERT_EQ(path_nameinpath("c", 0, &found), 0);
  EXPECT_EQ(found, otherc);  // the first in list order
  ASSERT_EQ(path_nameinpath("c", top, &found), 0);
  EXPECT_EQ(found, c);  // only the key and its children
  EXPECT_EQ(path_nameinpath("C", 0, &found), -1);  // names compare with case
  EXPECT_EQ(path_nameinpath("d", top, &found), -1);  // a grandchild of the key
  EXPECT_EQ(path_nameinpath("", 0, &found), -1);
}

TEST_F(PathLists, FilteredFolders) {
  EXPECT_EQ(path_folder_filtered_by_name(".git"), 1);
  EXPECT_EQ(path_folder_filtered_by_name("node_modules"), 1);
  // The whole name has to match; a name that merely begins with node_modules passes.
  EXPECT_EQ(path_folder_filtered_by_name("node_modules2"), 0);
  EXPECT_EQ(path_folder_filtered(id("top/.hidden")), 1);
  EXPECT_EQ(path_folder_filtered(id("top/c")), 0);
}

TEST_F(PathLists, EachdoCallsTheStepForEverySubFolder) {
  std::vector<short> seen;
  // The step is a plain function pointer and cannot capture, so it reaches the vector through a
  // static pointer that is set again on each run.
  static std::vector<short> *sink;
  sink = &seen;
  const t_pathlink_step step = [](t_pathlink **, void *folder, short, short parent) -> long {
    sink->push_back(parent);
    return static_cast<zel::files::PathObject *>(folder) != nullptr;
  };
  const short top = id("top");
  ASSERT_EQ(path_eachdo(top, step, &list_, top), 0);
  // The parents come in walk order: A, b and c lie in top, and d lies in c. The starting folder
  // itself gets no call.
  EXPECT_EQ(seen, (std::vector<short>{top, top, top, id("top/c")}));
  // An id that names no folder fails.
  EXPECT_EQ(path_eachdo(-999, step, &list_, top), -1);
}

}  // namespace
