// References through symbolic links: folders on the way are always
// resolved, the last component only when asked, and a reference left
// unresolved (ending in a link) still leads the folders below it to their
// real paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/files/platform_internal.h"

namespace {

namespace fs = std::filesystem;
using zel::files::platform::FsRef;

// A path, or a child's name below the reference of "/linkdir" made without
// following it; whether the last link is followed; the path the reference
// holds, all below the test's folder.
struct LinkCase {
  bool childOfLink;
  const char *given;
  bool resolve;
  const char *expected;
};

class FsRefLinks : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel_fsref_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::canonical(pattern).string();
    fs::create_directories(root_ + "/real/sub");
    std::ofstream(root_ + "/real/sub/file") << "x";
    fs::create_directory_symlink(root_ + "/real", root_ + "/linkdir");
    fs::create_symlink("sub/file", root_ + "/real/filelink");
    fs::create_directory_symlink("../../linkdir", root_ + "/real/sub/up");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string root_;
};

TEST_F(FsRefLinks, PathsAndChildrenComeOutReal) {
  FsRef link;
  ASSERT_TRUE(zel::files::platform::refFromReal(root_ + "/linkdir", false, link));
  ASSERT_EQ(link.path, root_ + "/linkdir");
  const LinkCase cases[] = {
      {false, "/real/sub/file", true, "/real/sub/file"},
      {false, "/real/sub/file", false, "/real/sub/file"},
      {false, "/linkdir/sub/file", true, "/real/sub/file"},
      {false, "/linkdir/sub/file", false, "/real/sub/file"},
      {false, "/real/filelink", true, "/real/sub/file"},
      {false, "/real/filelink", false, "/real/filelink"},
      {false, "/linkdir/filelink", true, "/real/sub/file"},
      {false, "/linkdir/filelink", false, "/real/filelink"},
      {false, "/real/sub/up/sub/file", true, "/real/sub/file"},
      {false, "/linkdir", true, "/real"},
      {true, "sub", true, "/real/sub"},
      {true, "sub/file", true, "/real/sub/file"},
      {true, "sub/file", false, "/real/sub/file"},
      {true, "sub/up/filelink", false, "/real/filelink"},
      {true, "filelink", true, "/real/sub/file"},
  };
  for (const LinkCase &c : cases) {
    FsRef ref;
    const bool made = c.childOfLink
                          ? zel::files::platform::refChild(link, c.given, c.resolve, ref)
                          : zel::files::platform::refFromReal(root_ + c.given, c.resolve, ref);
    ASSERT_TRUE(made) << c.given << " resolve " << c.resolve;
    EXPECT_EQ(ref.path, root_ + c.expected) << c.given << " resolve " << c.resolve;
    struct stat st {};
    ASSERT_EQ(c.resolve ? stat(ref.path.c_str(), &st) : lstat(ref.path.c_str(), &st), 0);
    EXPECT_EQ(ref.ino, uint64_t(st.st_ino)) << c.given;
  }
  FsRef none;
  EXPECT_FALSE(zel::files::platform::refFromReal(root_ + "/linkdir/missing/file", true, none));
}

}  // namespace
