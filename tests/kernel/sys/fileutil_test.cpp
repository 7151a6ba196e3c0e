#include "zel/fileutil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kernel/sys/fileutil_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/sysmem.h"

using zel::test::TempFolder;
using zel::test::TestConsole;
namespace fs = std::filesystem;
namespace fu = zel::fileutil;

namespace {

std::string plist(const std::string &identifier) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n"
         "\t<key>TRVObjectProperties</key>\n\t<dict>\n"
         "\t\t<key>CFBundleIdentifier</key>\n\t\t<string>nested.not.this</string>\n\t</dict>\n"
         "\t<key>CFBundleIdentifier</key>\n\t<string>" + identifier + "</string>\n"
         "\t<key>CFBundlePackageType</key>\n\t<string>iLaX</string>\n"
         "</dict>\n</plist>\n";
}

void makeBundle(const TempFolder &folder, const std::string &bundle, const std::string &identifier) {
  fs::create_directories(folder.file(bundle + "/Contents/Linux"));
  folder.write(bundle + "/Contents/Info.plist", plist(identifier));
}

// A small tree: a.txt, sub/b.txt, sub/deeper/c.txt, link -> a.txt.
void makeTree(const TempFolder &folder, const std::string &root) {
  fs::create_directories(folder.file(root + "/sub/deeper"));
  folder.write(root + "/a.txt", "A");
  folder.write(root + "/sub/b.txt", "B");
  folder.write(root + "/sub/deeper/c.txt", "C");
  fs::create_symlink("a.txt", folder.file(root + "/link"));
}

bool hasAttribute(const std::string &path, const char *name) {
  return lgetxattr(path.c_str(), name, nullptr, 0) >= 0;
}

}  // namespace

TEST(Fileutil, CopyAndMoveReplaceFiles) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    auto transfer = move ? cocoa_utils_movefile : cocoa_utils_copyfile;
    TempFolder folder;
    folder.write("src", "new bytes");
    folder.write("old", "old bytes");
    EXPECT_EQ(transfer(folder.file("src").c_str(), folder.file("old").c_str()), 0);
    EXPECT_EQ(folder.read("old"), "new bytes");
    EXPECT_EQ(folder.exists("src"), !move);
    folder.write("src", "again");
    EXPECT_EQ(transfer(folder.file("src").c_str(), folder.file("fresh").c_str()), 0);
    EXPECT_EQ(folder.read("fresh"), "again");
    // Nothing is left beside the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), move ? 2 : 3);
  }
}

TEST(Fileutil, CopyOrMoveOntoItselfDoesNothing) {
  TempFolder folder;
  folder.write("a", "keep me");
  fs::create_directory(folder.file("dir"));
  folder.write("dir/b", "me too");
  fs::create_directory_symlink(folder.file("dir"), folder.file("alias"));
  struct Row {
    std::string src, dst;
  };
  const Row rows[] = {
      {folder.file("a"), folder.file("a")},
      {folder.file("a"), folder.path() + "/./a"},
      {folder.file("a"), folder.path() + "//a"},
      {folder.file("dir/b"), folder.file("alias/b")},  // one file, two paths
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.src + " -> " + row.dst);
    EXPECT_EQ(cocoa_utils_copyfile(row.src.c_str(), row.dst.c_str()), 0);
    EXPECT_EQ(cocoa_utils_movefile(row.src.c_str(), row.dst.c_str()), 0);
  }
  EXPECT_EQ(folder.read("a"), "keep me");
  EXPECT_EQ(folder.read("dir/b"), "me too");
}

TEST(Fileutil, ExistingFolderIsNeverOverwritten) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    TempFolder folder;
    folder.write("src", "x");
    fs::create_directory(folder.file("target"));
    folder.write("target/inside", "kept");
    TestConsole console;
    std::string dst = folder.file("target");
    short err = move ? cocoa_utils_movefile(folder.file("src").c_str(), dst.c_str())
                     : cocoa_utils_copyfile(folder.file("src").c_str(), dst.c_str());
    EXPECT_EQ(err, -1);
    auto lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, postkind_error);
    EXPECT_EQ(lines[0].text, std::string("path: refusing to overwrite folder in ") + (move ? "move" : "copy") +
                                 ": " + dst + "\n");
    EXPECT_EQ(folder.read("target/inside"), "kept");
    EXPECT_TRUE(folder.exists("src"));
  }
}

TEST(Fileutil, MoveFileMovesTrees) {
  TempFolder folder;
  makeTree(folder, "tree");
  EXPECT_EQ(cocoa_utils_movefile(folder.file("tree").c_str(), folder.file("moved").c_str()), 0);
  EXPECT_EQ(folder.read("moved/sub/deeper/c.txt"), "C");
  EXPECT_FALSE(folder.exists("tree"));
}

// A replacement that fails leaves the old file as it was.
TEST(Fileutil, FailedCopyOrMoveLeavesTheTargetIntact) {
  TempFolder folder;
  folder.write("target", "precious");
  EXPECT_EQ(cocoa_utils_copyfile(folder.file("missing").c_str(), folder.file("target").c_str()), -43);
  EXPECT_EQ(cocoa_utils_movefile(folder.file("missing").c_str(), folder.file("target").c_str()), -43);
  EXPECT_EQ(folder.read("target"), "precious");
  // A source tree holding something that cannot be copied (a pipe).
  fs::create_directory(folder.file("tree"));
  folder.write("tree/a", "a");
  ASSERT_EQ(mkfifo(folder.file("tree/pipe").c_str(), 0600), 0);
  EXPECT_NE(cocoa_utils_copyfile(folder.file("tree").c_str(), folder.file("target").c_str()), 0);
  EXPECT_EQ(folder.read("target"), "precious");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(Fileutil, CopyItemKeepsLinksModesAndTimes) {
  TempFolder folder;
  makeTree(folder, "tree");
  chmod(folder.file("tree/sub/b.txt").c_str(), 0640);
  fs::last_write_time(folder.file("tree/a.txt"), fs::file_time_type::clock::now() - std::chrono::hours(48));
  ASSERT_EQ(fu::copyItem(folder.file("tree"), folder.file("copy"), {}), 0);
  EXPECT_EQ(folder.read("copy/sub/deeper/c.txt"), "C");
  EXPECT_TRUE(fs::is_symlink(folder.file("copy/link")));
  EXPECT_EQ(fs::read_symlink(folder.file("copy/link")), "a.txt");
  EXPECT_EQ(fs::status(folder.file("copy/sub/b.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::last_write_time(folder.file("copy/a.txt")), fs::last_write_time(folder.file("tree/a.txt")));
  EXPECT_EQ(fu::copyItem(folder.file("tree"), folder.file("copy"), {}), -48);
}

TEST(Fileutil, CopyItemLeavesOutSkippedNames) {
  TempFolder folder;
  makeTree(folder, "tree");
  fs::create_directories(folder.file("tree/skipme/inner"));
  folder.write("tree/skipme/inner/x", "x");
  folder.write("tree/sub/skipme.txt", "s");
  folder.write("tree/sub/keep.txt", "k");
  // The destination's own folders hold the text too; only the items below
  // it are compared.
  fs::create_directory(folder.file("skipme-area"));
  std::string dst = folder.file("skipme-area/copy");
  ASSERT_EQ(fu::copyItem(folder.file("tree"), dst, {"skipme", ""}), 0);
  EXPECT_FALSE(fs::exists(dst + "/skipme"));
  EXPECT_FALSE(fs::exists(dst + "/sub/skipme.txt"));
  EXPECT_TRUE(fs::exists(dst + "/sub/keep.txt"));
  EXPECT_TRUE(fs::exists(dst + "/sub/deeper/c.txt"));
  EXPECT_TRUE(fs::exists(dst + "/a.txt"));
}

TEST(Fileutil, ReplacingAFolderSwapsItWhole) {
  TempFolder folder;
  makeTree(folder, "tree");
  fs::create_directory(folder.file("target"));
  folder.write("target/stale", "old");
  ASSERT_EQ(fu::copyReplacing(folder.file("tree"), folder.file("target"), {}), 0);
  EXPECT_FALSE(folder.exists("target/stale"));
  EXPECT_EQ(folder.read("target/sub/b.txt"), "B");
  ASSERT_EQ(fu::moveReplacing(folder.file("tree"), folder.file("target")), 0);
  EXPECT_FALSE(folder.exists("tree"));
  EXPECT_EQ(folder.read("target/a.txt"), "A");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(Fileutil, RemoveItemTakesTreesAndLinksButNotTargets) {
  TempFolder folder;
  makeTree(folder, "tree");
  folder.write("outside", "o");
  fs::create_symlink(folder.file("outside"), folder.file("tree/sub/out"));
  EXPECT_EQ(fu::removeItem(folder.file("tree")), 0);
  EXPECT_FALSE(folder.exists("tree"));
  EXPECT_EQ(folder.read("outside"), "o");
  EXPECT_EQ(fu::removeItem(folder.file("tree")), -43);
}

TEST(Fileutil, RemoveXattrClearsTheWholeTree) {
  TempFolder folder;
  makeTree(folder, "b.zlo");
  folder.write("outside", "o");
  fs::create_symlink(folder.file("outside"), folder.file("b.zlo/out"));
  const char *attr = "user.zel.quarantine";
  for (const char *p : {"b.zlo", "b.zlo/a.txt", "b.zlo/sub", "b.zlo/sub/deeper/c.txt", "outside"})
    ASSERT_EQ(setxattr(folder.file(p).c_str(), attr, "1", 1, 0), 0) << p;
  fu::removeXattr(folder.file("b.zlo"), attr, true);
  for (const char *p : {"b.zlo", "b.zlo/a.txt", "b.zlo/sub", "b.zlo/sub/deeper/c.txt"})
    EXPECT_FALSE(hasAttribute(folder.file(p), attr)) << p;
  // The link is not followed.
  EXPECT_TRUE(hasAttribute(folder.file("outside"), attr));
}

TEST(Fileutil, BundleIdentifierReadsTheTopLevelKey) {
  TempFolder folder;
  makeBundle(folder, "A.zlo", "com.example.a");
  EXPECT_EQ(fu::bundleIdentifier(folder.file("A.zlo")), "com.example.a");
  EXPECT_EQ(fu::bundleIdentifier(folder.file("none.zlo")), "");
  fs::create_directories(folder.file("bad.zlo/Contents"));
  folder.write("bad.zlo/Contents/Info.plist", "<plist><dict><key>CFBundleIdentifier");
  EXPECT_EQ(fu::bundleIdentifier(folder.file("bad.zlo")), "");
}

TEST(Fileutil, EnclosingBundlePrefersTheApplication) {
  TempFolder folder;
  makeBundle(folder, "Zel.zapp", "COM.Tarvo.Zel");
  makeBundle(folder, "Zel.zapp/Contents/Resources/P.zlo", "com.other.p");
  makeBundle(folder, "Else/Q.zlo", "com.other.q");
  makeBundle(folder, "Else/Q.zlo/Contents/Inner.zlo", "com.other.inner");
  struct Row {
    std::string image, expected;
  };
  const Row rows[] = {
      {folder.file("Zel.zapp/Contents/Resources/P.zlo/Contents/Linux/p.so"), folder.file("Zel.zapp")},
      {folder.file("Zel.zapp/Contents/Linux/Zel"), folder.file("Zel.zapp")},
      {folder.file("Else/Q.zlo/Contents/Linux/q.so"), folder.file("Else/Q.zlo")},
      {folder.file("Else/Q.zlo/Contents/Inner.zlo/Contents/Linux/i.so"), folder.file("Else/Q.zlo/Contents/Inner.zlo")},
      {folder.file("plain/lib.so"), ""},
      {"Contents/x.so", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.image);
    EXPECT_EQ(fu::enclosingBundle(row.image), row.expected);
  }
}

TEST(Fileutil, ImageOfAFunctionIsTheProgramThatHoldsIt) {
  EXPECT_EQ(fu::imagePathOf(reinterpret_cast<const void *>(&cocoa_utils_copyfile)), fu::programPath());
  EXPECT_EQ(fu::imagePathOf(nullptr), "");
  char *bundle = GetCurrentlyExecutingBundle();
  if (fu::programPath().find("Contents") == std::string::npos) {
    EXPECT_EQ(bundle, nullptr);
  }
  sysmem_freeptr(bundle);
}

TEST(Fileutil, AFolderIsNotCopiedIntoItself) {
  TempFolder folder;
  makeTree(folder, "tree");
  EXPECT_EQ(fu::copyItem(folder.file("tree"), folder.file("tree/sub/copy"), {}), -50);
  EXPECT_EQ(fu::copyReplacing(folder.file("tree"), folder.file("tree/sub"), {}), -50);
  EXPECT_FALSE(folder.exists("tree/sub/copy"));
  EXPECT_EQ(folder.read("tree/sub/b.txt"), "B");
  // A sibling whose name starts the same is not inside.
  EXPECT_EQ(fu::copyItem(folder.file("tree"), folder.file("tree2"), {}), 0);
}
