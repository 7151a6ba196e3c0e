/*
 * Checks folder listings and the test for folders without visible content. Tests build a few
 * items, open a listing by path id, step through it until the step function returns 0, and close
 * it; list() and names() wrap that round trip. Flags act at two points, at the opening and at each
 * step, and both are covered.
 */
#include "zel/path_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kernel/files/path_folder_internal.h"
#include "tests/kernel/files/path_testing.h"

using zel::files::FileRef;
using zel::files::fourcc;

namespace {

class PathFolder : public zel::test::PathWorld {
 protected:
  // Every item of a listing: name and type.
  std::vector<std::pair<std::string, t_fourcc>> list(short path, long openflags = 0, short nextflags = 0) {
    std::vector<std::pair<std::string, t_fourcc>> items;
    t_folderstate *x = path_openfolder_flags(path, openflags);
    EXPECT_NE(x, nullptr);
    // ASSERT can't be used in a function that returns a value, so the null case is recorded above
    // and then left by hand.
    if (!x) return items;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(x, &type, name, nextflags)) items.emplace_back(name, type);
    path_closefolder(x);
    return items;
  }

  std::vector<std::string> names(short path, long openflags = 0) {
    std::vector<std::string> out;
    for (const auto &item : list(path, openflags)) out.push_back(item.first);
    return out;
  }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(PathFolder, NamesComeSortedIgnoringAsciiCase) {
  // The accented name starts with byte 0xC3, above "z" at 0x7A, so it comes last when bytes
  // compare as unsigned; as signed chars it would come first.
  for (const char *n : {"b", "A", "c", "a1", "B2", "_x", "Zed", "\xC3\xA9t\xC3\xA9"}) touch(std::string("f/") + n);
  mkdirs("f/Folder");
  // Letters compare as lower case, so "_" (0x5F) comes before every letter.
  EXPECT_EQ(names(id("f")), (Names{"_x", "A", "a1", "b", "B2", "c", "Folder", "Zed", "\xC3\xA9t\xC3\xA9"}));
}

TEST_F(PathFolder, OnlyTheSystemsOwnNamesAreHidden) {
  touch("f/.DS_Store");
  EXPECT_EQ(names(id("f")), Names{});
  touch("f/.hidden");
  EXPECT_EQ(names(id("f")), Names{".hidden"});
}

TEST_F(PathFolder, TypesOfFoldersAndPackages) {
  mkdirs("f/plain");
  mkdirs("f/Thing.zlo/Contents");
  touch("f/file.qqz");  // a suffix no format knows: type 0 with or without the table
  using Item = std::pair<std::string, t_fourcc>;
  EXPECT_EQ(list(id("f")), (std::vector<Item>{{"file.qqz", 0}, {"plain", fourcc("fold")},
                                              {"Thing.zlo", fourcc("iLaX")}}));
  EXPECT_EQ(list(id("f"), 0, PATH_NEXT_PACKAGEASFOLDER),
            (std::vector<Item>{{"file.qqz", 0}, {"plain", fourcc("fold")}, {"Thing.zlo", fourcc("fold")}}));

  // The package mark of the file reference follows the listing flag.
  for (long flags : {0L, (long)PATH_LIST_PACKAGESASFOLDERS}) {
    SCOPED_TRACE(flags);
    t_folderstate *x = path_openfolder_flags(id("f"), flags);
    FileRef ref;
    std::vector<uint64_t> marks;
    while (zel::files::path_foldernextfileref(x, ref)) marks.push_back(ref.flags & zel::files::FILEREF_PACKAGE);
    path_closefolder(x);
    // The items arrive in name order, so the third mark belongs to Thing.zlo; the file and the
    // plain folder carry none under either flag.
    EXPECT_EQ(marks, (std::vector<uint64_t>{0, 0, flags ? 0u : (uint64_t)zel::files::FILEREF_PACKAGE}));
  }
}

TEST_F(PathFolder, LinksStandForTheirTargetsUnlessAskedNotTo) {
  mkdirs("target");
  mkdirs("f");
  link(real("target"), "f/alias");
  link(real("nowhere"), "f/dangling");
  using Item = std::pair<std::string, t_fourcc>;
  // A link to a folder takes the folder's type, while one whose target is missing is still listed,
  // with type 0.
  EXPECT_EQ(list(id("f")), (std::vector<Item>{{"alias", fourcc("fold")}, {"dangling", 0}}));
  EXPECT_EQ(list(id("f"), PATH_LIST_LINKSASTHEYARE), (std::vector<Item>{{"alias", 0}, {"dangling", 0}}));
}

TEST_F(PathFolder, AListingIsASnapshot) {
  touch("f/one");
  touch("f/two");
  t_folderstate *x = path_openfolder(id("f"));
  ASSERT_NE(x, nullptr);
  // Both changes come after the opening, so the listing still gives the removed "two" and leaves
  // out "later". A returned name may therefore no longer exist on disk.
  touch("f/later");
  std::filesystem::remove(real("f/two"));
  char name[MAX_FILENAME_CHARS];
  std::vector<std::string> seen;
  while (path_foldernextfile(x, nullptr, name, 0)) seen.push_back(name);
  EXPECT_EQ(seen, (Names{"one", "two"}));
  EXPECT_EQ(path_foldernextfile(x, nullptr, name, 0), 0);
  path_closefolder(x);
}

TEST_F(PathFolder, ClosingEarlyAndNullAreFine) {
  touch("f/a");
  touch("f/b");
  t_folderstate *x = path_openfolder(id("f"));
  char name[MAX_FILENAME_CHARS];
  EXPECT_EQ(path_foldernextfile(x, nullptr, name, 0), 1);
  path_closefolder(x);
  path_closefolder(nullptr);
  EXPECT_EQ(path_foldernextfile(nullptr, nullptr, name, 0), 0);
}

TEST_F(PathFolder, UnknownIdsGiveNoListingAndAVanishedFolderAnEmptyOne) {
  EXPECT_EQ(path_openfolder(5), nullptr);      // a collective
  EXPECT_EQ(path_openfolder(-3000), nullptr);  // no such record
  EXPECT_EQ(path_openfolder(0), nullptr);      // no default path yet
  mkdirs("gone");
  // The id is taken while the folder exists and outlives it. names() also expects a listing that
  // isn't null, so a vanished folder stays distinct from an unknown id.
  short gone = id("gone");
  std::filesystem::remove(real("gone"));
  EXPECT_EQ(names(gone), Names{});
}

TEST_F(PathFolder, DefaultPathIsIdZero) {
  touch("d/x");
  path_setdefault(id("d"), 0);
  EXPECT_EQ(names(0), Names{"x"});
}

TEST_F(PathFolder, EssentiallyEmptyFolders) {
  touch("e/.hidden");
  mkdirs("e/empty/.deeper");
  touch("e/empty/.deeper/.x");
  // Names with a leading dot don't count as content, but a dot folder is still entered: the
  // visible file added next inside .deeper turns the result to 0.
  EXPECT_EQ(path_folder_is_essentially_empty(id("e")), 1);
  touch("e/empty/.deeper/visible");
  EXPECT_EQ(path_folder_is_essentially_empty(id("e")), 0);
  EXPECT_EQ(path_folder_is_essentially_empty(-3000), 1);
  mkdirs("p/Thing.zlo");
  touch("p/Thing.zlo/inside");
  EXPECT_EQ(path_folder_is_essentially_empty(id("p")), 0);
}

// A link back up the tree is not followed round for ever.
TEST_F(PathFolder, EmptinessTestSurvivesLinkLoops) {
  mkdirs("loop/sub");
  link(real("loop"), "loop/sub/up");
  // Following "up" would lead from loop/sub back to loop without end. The link doesn't count as
  // content either, so the result is 1 until a real file appears.
  EXPECT_EQ(path_folder_is_essentially_empty(id("loop")), 1);
  touch("loop/sub/file");
  EXPECT_EQ(path_folder_is_essentially_empty(id("loop")), 0);
}
