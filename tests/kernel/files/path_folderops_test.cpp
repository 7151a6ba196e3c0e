/*
 * Checks making, copying, merging, moving and deleting whole folders, and a few platform helpers
 * that work on path ids. The copy and move tests share the source tree of makeSource() and compare
 * the outcome with the sorted relative paths from tree(), so one list comparison shows both lost
 * items and items that shouldn't be there. The target of a copy or move is given as a parent id
 * plus a name, and the id of the resulting folder comes back through an output argument.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"
#include "zel/fileutil.h"
#include "zel/path_file.h"
#include "zel/symbol.h"

namespace fs = std::filesystem;
using zel::files::g_path_pathlist_search;

namespace {

class PathFolderOps : public zel::test::PathWorld {
 protected:
  // Every item below a folder of the world, as relative paths, sorted.
  std::vector<std::string> tree(const std::string &rel) const {
    std::vector<std::string> out;
    // With the error code the walk doesn't throw on a missing folder but gives an empty list, just
    // as for an empty one. Links are listed but not entered.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(real(rel), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      out.push_back(fs::relative(it->path(), real(rel)).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string contents(const std::string &rel) const {
    std::ifstream in(real(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // src: a, b.txt, sub/c, sub/deeper/d, skipme/e
  void makeSource() {
    touch("src/a", "A");
    touch("src/b.txt", "B");
    touch("src/sub/c", "C");
    touch("src/sub/deeper/d", "D");
    touch("src/skipme/e", "E");
  }

  static bool contains(const t_pathlink *list, short path) {
    for (; list; list = list->pl_next)
      if (list->pl_path == path) return true;
    return false;
  }
};

using Items = std::vector<std::string>;

// Has to stay in the byte order that tree() sorts into, and to change together with makeSource().
const Items kWholeSource = {"a", "b.txt", "skipme", "skipme/e", "sub", "sub/c", "sub/deeper", "sub/deeper/d"};

}  // namespace

TEST_F(PathFolderOps, CreateFolderGivesItsId) {
  mkdirs("p");
  short p = id("p"), made = 0, again = 0;
  ASSERT_EQ(path_docreatefolder(p, "new", &made, 0), 0);
  EXPECT_TRUE(fs::is_directory(real("p/new")));
  EXPECT_EQ(made, id("p/new"));
  touch("p/new/keep");
  // Asking for a folder that exists succeeds with the same id and keeps its contents; a file of
  // that name, tried below, is an error.
  ASSERT_EQ(path_docreatefolder(p, "new", &again, 0), 0);
  EXPECT_EQ(again, made);
  EXPECT_TRUE(exists("p/new/keep"));
  touch("p/file");
  EXPECT_EQ(path_docreatefolder(p, "file", &made, 0), -1);
  EXPECT_EQ(path_docreatefolder(-3000, "x", &made, 0), -1);
}

TEST_F(PathFolderOps, CreateNewFolderEmptiesAnExistingOne) {
  touch("p/old/f1");
  touch("p/old/inner/f2");
  // The ids are taken while the folders exist, because the last checks look for them in the search
  // path after the deletion.
  short p = id("p"), old = id("p/old"), inner = id("p/old/inner");
  path_addpath(old, 1, 0);
  // Without this check the last one would also pass if the sub-folder had never been on the search
  // path.
  ASSERT_TRUE(contains(g_path_pathlist_search, inner));
  short made = 0;
  ASSERT_EQ(path_createnewfolder(p, "old", &made), 0);
  // tree() is empty for a missing folder as well, so this line is what shows that the folder was
  // made again.
  EXPECT_TRUE(fs::is_directory(real("p/old")));
  EXPECT_EQ(tree("p/old"), Items{});
  EXPECT_EQ(pathname(made), text("p/old"));
  // The deleted folder and its sub-folders left the search path.
  EXPECT_FALSE(contains(g_path_pathlist_search, old));
  EXPECT_FALSE(contains(g_path_pathlist_search, inner));
}

TEST_F(PathFolderOps, RecursiveCopyTakesTheWholeTreeLessSkippedNames) {
  makeSource();
  mkdirs("dst");
  t_atom skip[2];
  skip[0].a_type = atomtype_sym;
  skip[0].a_w.w_sym = gensym("skipme");
  // A number in the skip list has no effect: the copy succeeds and leaves out just skipme,
  // together with the file inside it.
  skip[1].a_type = atomtype_long;
  skip[1].a_w.w_long = 3;
  short made = 0;
  ASSERT_EQ(path_do_copyfolder(id("src"), id("dst"), "copy", 1, &made, 0, 2, skip), 0);
  EXPECT_EQ(tree("dst/copy"), (Items{"a", "b.txt", "sub", "sub/c", "sub/deeper", "sub/deeper/d"}));
  EXPECT_EQ(made, id("dst/copy"));
  EXPECT_EQ(path_copyfolder(id("src"), id("dst"), "whole", 1, &made), 0);
  EXPECT_EQ(tree("dst/whole"), kWholeSource);
}

TEST_F(PathFolderOps, CopyingOntoAFolderReplacesItEntirely) {
  makeSource();
  touch("dst/copy/stale", "old");
  short made = 0;
  ASSERT_EQ(path_copyfolder(id("src"), id("dst"), "copy", 1, &made), 0);
  EXPECT_EQ(tree("dst/copy"), kWholeSource);
  EXPECT_EQ(contents("dst/copy/sub/deeper/d"), "D");
}

TEST_F(PathFolderOps, CopyWithoutRecursionTakesFilesOnly) {
  makeSource();
  mkdirs("dst");
  short made = 0;
  ASSERT_EQ(path_copyfolder(id("src"), id("dst"), "flat", 0, &made), 0);
  EXPECT_EQ(tree("dst/flat"), (Items{"a", "b.txt"}));
}

TEST_F(PathFolderOps, MergeKeepsWhatIsThere) {
  makeSource();
  touch("dst/m/own", "mine");
  touch("dst/m/a", "replaced");
  short made = 0;
  ASSERT_EQ(path_mergefolder(id("src"), id("dst"), "m", 1, &made), 0);
  Items expected = kWholeSource;
  // "own" belongs between "b.txt" and "skipme", so appending it breaks the order and the list is
  // sorted again.
  expected.push_back("own");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tree("dst/m"), expected);
  EXPECT_EQ(contents("dst/m/own"), "mine");
  EXPECT_EQ(contents("dst/m/a"), "A");
}

TEST_F(PathFolderOps, ListingCopySkipsNamedFiles) {
  makeSource();
  mkdirs("dst");
  t_atom skip;
  skip.a_type = atomtype_sym;
  skip.a_w.w_sym = gensym("b.txt");
  short made = 0;
  ASSERT_EQ(path_do_copyfolder(id("src"), id("dst"), "m", 1, &made, 1, 1, &skip), 0);
  EXPECT_EQ(tree("dst/m"), (Items{"a", "skipme", "skipme/e", "sub", "sub/c", "sub/deeper", "sub/deeper/d"}));
}

// A copy into the folder itself ends, and does not copy its own copy.
TEST_F(PathFolderOps, CopyIntoItselfEnds) {
  makeSource();
  short made = 0;
  // The target src/sub/again lies inside the source, so a walk that picked it up while filling it
  // would go on copying its own output. The copy of sub therefore holds c and deeper, but no
  // again.
  ASSERT_EQ(path_mergefolder(id("src"), id("src/sub"), "again", 1, &made), 0);
  EXPECT_TRUE(exists("src/sub/again/sub/deeper/d"));
  EXPECT_FALSE(exists("src/sub/again/sub/again"));
  // Unlike the merge, a plain copy with its target inside the source is refused, and no folder is
  // left behind.
  EXPECT_NE(path_copyfolder(id("src"), id("src/sub"), "platform", 1, &made), 0);
  EXPECT_FALSE(exists("src/sub/platform"));
}

// A copy that lost an item says so, after copying the rest.
TEST_F(PathFolderOps, ListingCopyReportsTheFirstLostItem) {
  makeSource();
  touch("dst/m/b.txt/blocker");  // a folder where the source has a file
  zel::test::TestConsole console;
  short made = 0;
  // A result of -1 doesn't mean that nothing was copied: the other items are in place, and the
  // blocking folder wasn't removed to make room.
  EXPECT_EQ(path_mergefolder(id("src"), id("dst"), "m", 1, &made), -1);
  EXPECT_TRUE(exists("dst/m/sub/deeper/d"));
  EXPECT_TRUE(exists("dst/m/b.txt/blocker"));
  EXPECT_FALSE(console.take().empty());
}

TEST_F(PathFolderOps, MoveFolderReplacesTheTarget) {
  makeSource();
  touch("dst/moved/stale");
  short made = 0;
  ASSERT_EQ(path_movefolder(id("src"), id("dst"), "moved", &made), 0);
  EXPECT_EQ(tree("dst/moved"), kWholeSource);
  EXPECT_FALSE(exists("src"));
  EXPECT_EQ(made, id("dst/moved"));
}

TEST_F(PathFolderOps, PlatformFolderCopyResults) {
  makeSource();
  // The start value 7 shows that a failed call resets the id to 0. Failure is reported as 1 here,
  // where path_docreatefolder gives -1.
  short src = id("src"), made = 7;
  EXPECT_EQ(cocoa_utils_path_copyfolder(src, -3000, "x", &made, 0, nullptr, 0), 1);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(cocoa_utils_path_copyfolder(src, id(""), "", &made, 0, nullptr, 0), 1);
  // A folder onto itself is already there.
  EXPECT_EQ(cocoa_utils_path_copyfolder(src, id(""), "src", &made, 0, nullptr, 1), 0);
  // Source and target were the same folder, so clearing the target before copying would have
  // destroyed the source.
  EXPECT_EQ(tree("src"), kWholeSource);
}

TEST_F(PathFolderOps, DeleteFolderResults) {
  makeSource();
  short root = id("");
  EXPECT_EQ(cocoa_utils_path_deletefolder(root, "src"), 0);
  EXPECT_FALSE(exists("src"));
  EXPECT_EQ(cocoa_utils_path_deletefolder(root, "src"), 1);
  EXPECT_EQ(cocoa_utils_path_deletefolder(-3000, "src"), 1);
}

TEST_F(PathFolderOps, RemoveXattrClearsABundle) {
  touch("b/P.zlo/Contents/Linux/p.so");
  touch("b/P.zlo/Contents/Info.plist");
  // Linux lets ordinary users set attributes in the "user." namespace, but the file system must
  // support them, or the setup assertion below fails.
  const char *attr = "user.zel.quarantine";
  for (const char *rel : {"b/P.zlo", "b/P.zlo/Contents/Linux/p.so", "b/P.zlo/Contents/Info.plist"})
    ASSERT_EQ(setxattr(real(rel).c_str(), attr, "1", 1, 0), 0);
  EXPECT_EQ(cocoa_utils_removexattr(id("b"), "P.zlo", attr), 0);
  // Size 0 asks for the length alone, and a negative result means the attribute can't be read. One
  // call on the bundle had to reach the nested files too.
  for (const char *rel : {"b/P.zlo", "b/P.zlo/Contents/Linux/p.so", "b/P.zlo/Contents/Info.plist"})
    EXPECT_LT(lgetxattr(real(rel).c_str(), attr, nullptr, 0), 0) << rel;
  EXPECT_EQ(cocoa_utils_removexattr(-3000, "P.zlo", attr), -1);
}

TEST_F(PathFolderOps, DataFoldersAsPathIds) {
  mkdirs("home/.local/share");
  short path = 0;
  ASSERT_EQ(cocoa_utils_appsupportfolderpath(&path), 0);
  EXPECT_EQ(pathname(path), text("home/.local/share"));
  std::filesystem::remove_all(real("shared"));
  // 99 has to survive the failed call: unlike the folder copy above, this one leaves its output
  // alone on failure.
  short shared = 99;
  EXPECT_EQ(cocoa_utils_usersharedfolderpath(&shared), -1);
  EXPECT_EQ(shared, 99);
  mkdirs("shared");
  ASSERT_EQ(cocoa_utils_usersharedfolderpath(&shared), 0);
  EXPECT_EQ(pathname(shared), text("shared"));
}
