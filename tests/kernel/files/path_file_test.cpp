/*
 * Exercises opening, creating, deleting, renaming, overwriting, copying, moving and reading single
 * files by a name plus a path id, within the folder tree of PathWorld. The tests build files with
 * touch, mkdirs and link, turn a folder into an id with id(), make the call, and then look at the
 * disk through real() and contents(), not through the calls under test. Where a failure should
 * also be posted, a TestConsole is set up before the call and take() yields the lines.
 */
#include "zel/path_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

#include "kernel/files/pathobject_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_console.h"
#include "zel/sysmem.h"

using zel::files::fourcc;
using zel::test::FileSizeLimit;
using zel::test::TestConsole;
namespace fs = std::filesystem;

namespace {

class PathFile : public zel::test::PathWorld {
 protected:
  // A file that can't be opened reads as an empty string, so a missing file and an empty one look
  // the same here; exists() tells them apart.
  std::string contents(const std::string &rel) const {
    std::ifstream in(real(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Everything left to read in the file, which is then closed.
  static std::string drain(t_filehandle f) {
    std::string out;
    char buffer[256];
    for (;;) {
      // The count goes in as the room in the buffer and comes back as the bytes read, so it is set
      // again on each pass; otherwise one short read would shrink the later ones. The loop ends at
      // a read that gives 0.
      t_ptr_size n = sizeof buffer;
      sysfile_read(f, &n, buffer);
      if (n == 0) break;
      out.append(buffer, (size_t)n);
    }
    sysfile_close(f);
    return out;
  }

  static std::vector<std::string> texts(const std::vector<zel::test::ConsoleLine> &lines) {
    std::vector<std::string> out;
    for (const auto &line : lines) out.push_back(line.text);
    return out;
  }
};

using Texts = std::vector<std::string>;

// Makes a file refuse writing: its mode, and for a user that ignores modes
// the immutable mark. False when neither works here.
bool setWritable(const std::string &path, bool writable) {
  chmod(path.c_str(), writable ? 0644 : 0444);
  int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    int flags = 0;
    // File systems without these flags fail the query, and then the mode alone has to do.
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = writable ? (flags & ~FS_IMMUTABLE_FL) : (flags | FS_IMMUTABLE_FL);
      // If the new mode already stops this user, the immutable mark isn't needed and is left off.
      // It stays on for a user such as root, whom access() still reports as able to write a 0444
      // file.
      if (!writable && access(path.c_str(), W_OK) != 0) flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
  }
  // The result comes from a real open for writing, because the chmod and ioctl calls may each fail
  // unnoticed. Without O_TRUNC the probe leaves the contents alone.
  int probe = open(path.c_str(), O_WRONLY);
  if (probe >= 0) close(probe);
  return writable ? probe >= 0 : probe < 0;
}

}  // namespace

TEST_F(PathFile, OpenSysfileOpensExistingFilesOnly) {
  touch("f/data", "hello");
  mkdirs("f/sub");
  link(real("f/data"), "f/alias");
  short f = id("f");
  t_filehandle h = nullptr;
  ASSERT_EQ(path_opensysfile("data", f, &h, READ_PERM), 0);
  EXPECT_EQ(drain(h), "hello");
  ASSERT_EQ(path_opensysfile("alias", f, &h, READ_PERM), 0);
  EXPECT_EQ(drain(h), "hello");
  // The non-null start value shows that a failed open sets the handle to null itself.
  h = reinterpret_cast<t_filehandle>(1);
  EXPECT_EQ(path_opensysfile("missing", f, &h, READ_PERM), -1);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(path_opensysfile("sub", f, &h, READ_PERM), -1);
  EXPECT_EQ(path_opensysfile("data", 7, &h, READ_PERM), -1);  // no collective is open

  // Read permission gives a file that refuses writes.
  ASSERT_EQ(path_opensysfile("data", f, &h, READ_PERM), 0);
  t_ptr_size n = 1;
  EXPECT_NE(sysfile_write(h, &n, "x"), 0);
  sysfile_close(h);
  EXPECT_EQ(contents("f/data"), "hello");
}

TEST_F(PathFile, CreateSysfileKeepsWhatExists) {
  touch("f/old", "kept contents");
  short f = id("f");
  t_filehandle h = nullptr;
  // Creating over an existing file succeeds and gives a handle at its start with nothing
  // truncated, which is why drain() can read the old text through it.
  ASSERT_EQ(path_createsysfile("old", f, 0, &h), 0);
  EXPECT_EQ(drain(h), "kept contents");
  ASSERT_EQ(path_createsysfile("new", f, 0, &h), 0);
  t_ptr_size n = 3;
  EXPECT_EQ(sysfile_write(h, &n, "abc"), 0);
  sysfile_close(h);
  EXPECT_EQ(contents("f/new"), "abc");
  EXPECT_NE(path_createsysfile("../escape", f, 0, &h), 0);
  EXPECT_FALSE(exists("escape"));
}

TEST_F(PathFile, AbsoluteNamesOnlyOnTheDefaultPath) {
  mkdirs("d");
  mkdirs("elsewhere");
  path_setdefault(id("d"), 0);
  const std::string absolute = text("elsewhere") + "/made.txt";
  t_filehandle h = nullptr;
  ASSERT_EQ(path_createsysfile(absolute.c_str(), 0, 0, &h), 0);
  sysfile_close(h);
  EXPECT_TRUE(exists("elsewhere/made.txt"));
  // Removed so that the last check speaks for the second call and not for the file made by the
  // first.
  fs::remove(real("elsewhere/made.txt"));
  // Any other folder takes the text as a plain name.
  EXPECT_NE(path_createsysfile(absolute.c_str(), id("elsewhere"), 0, &h), 0);
  EXPECT_FALSE(exists("elsewhere/made.txt"));
}

TEST_F(PathFile, NewFilesTakeOverTheRegisteredFilesDates) {
  touch("f/model", "m");
  // Three days back is far enough that a file made during the test can't share the date by chance;
  // the equal and the unequal check below both depend on that gap.
  fs::last_write_time(real("f/model"), fs::file_time_type::clock::now() - std::chrono::hours(72));
  short f = id("f");
  path_setexistingfile("model", f);
  t_filehandle h = nullptr;
  ASSERT_EQ(path_createsysfile("copy", f, fourcc("zelb"), &h), 0);
  sysfile_close(h);
  EXPECT_EQ(fs::last_write_time(real("f/copy")), fs::last_write_time(real("f/model")));
  path_setexistingfile("", f);
  ASSERT_EQ(path_createsysfile("fresh", f, 0, &h), 0);
  sysfile_close(h);
  EXPECT_NE(fs::last_write_time(real("f/fresh")), fs::last_write_time(real("f/model")));
}

TEST_F(PathFile, NoResourceForksHere) {
  touch("f/data");
  short f = id("f");
  short ref = 5;
  t_filehandle h = reinterpret_cast<t_filehandle>(1);
  EXPECT_EQ(path_openresfile("data", f, &ref, READ_PERM), -1);
  EXPECT_EQ(path_openressysfile("data", f, &h, READ_PERM), -1);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(path_createressysfile("data", f, 0, &h), -1);
  // A collective's resource file only carries its volume; closing it closes
  // no descriptor.
  int probe = open(real("f/data").c_str(), O_RDONLY);
  // The descriptor number is passed as the path id. If closing the handle closed that number,
  // F_GETFD would give -1; 0 means it is still open, without the close-on-exec flag.
  ASSERT_EQ(path_openressysfile("x", (short)probe, &h, READ_PERM), 0);
  EXPECT_EQ(sysfile_close(h), 0);
  EXPECT_EQ(fcntl(probe, F_GETFD), 0);
  close(probe);
}

TEST_F(PathFile, DeleteFileTakesLinksNotTargets) {
  touch("f/data");
  touch("target");
  link(real("target"), "f/alias");
  short f = id("f");
  EXPECT_EQ(path_deletefile("alias", f), 0);
  EXPECT_FALSE(exists("f/alias"));
  EXPECT_TRUE(exists("target"));
  EXPECT_EQ(path_deletefile("data", f), 0);
  EXPECT_FALSE(exists("f/data"));
  EXPECT_EQ(path_deletefile("data", f), -1);
  EXPECT_EQ(path_deletefile("x", 4), -1);
}

TEST_F(PathFile, RenameFileRefusesTakenNames) {
  touch("f/a", "A");
  touch("f/b", "B");
  short f = id("f");
  // A bare rename() would silently replace an existing b, so the taken name has to be caught
  // first; both files are read back to show that neither changed.
  EXPECT_EQ(path_renamefile("a", f, "b"), -1);
  EXPECT_EQ(contents("f/a"), "A");
  EXPECT_EQ(contents("f/b"), "B");
  EXPECT_EQ(path_renamefile("a", f, "c"), 0);
  EXPECT_EQ(contents("f/c"), "A");
  EXPECT_FALSE(exists("f/a"));
  EXPECT_EQ(path_renamefile("c", f, "sub/d"), -1);
  EXPECT_EQ(path_renamefile("c", 3, "d"), -1);
  // A link renames what it points to.
  touch("g/real", "R");
  link(real("g/real"), "f/alias");
  EXPECT_EQ(path_renamefile("alias", f, "renamed"), 0);
  EXPECT_EQ(contents("g/renamed"), "R");
  EXPECT_TRUE(fs::is_symlink(real("f/alias")));
}

TEST_F(PathFile, OverwriteReplacesContentsWhole) {
  touch("f/src", "new");
  touch("f/dst", "a much longer old content");
  short f = id("f");
  // Source and target are the same file here; emptying the target before reading the source would
  // lose the contents.
  EXPECT_EQ(path_overwritefile("src", f, "src", 0), 0);
  EXPECT_EQ(contents("f/src"), "new");
  EXPECT_EQ(path_overwritefile("src", f, "dst", fourcc("TEXT")), 0);
  EXPECT_EQ(contents("f/dst"), "new");
  EXPECT_EQ(path_overwritefile("src", f, "created", fourcc("TEXT")), 0);
  EXPECT_EQ(contents("f/created"), "new");
  // Nothing is left beside the targets.
  EXPECT_EQ(std::distance(fs::directory_iterator(real("f")), fs::directory_iterator()), 3);
}

TEST_F(PathFile, AnOverwriteRemovesTheTempFilesAnInterruptedSaveLeft) {
  touch("f/src", "new");
  touch("f/dst", "old");
  struct Left {
    const char *name;
    long ageSeconds;
    bool locked;  // a save of another process still under way
    bool stays;
  };
  // A leftover goes when three things hold together: its name is a dot, the target's name, ".zel-"
  // and six characters, it is old enough, and no one holds a lock on it. Each row after the first
  // breaks one of these; AbC1234, for example, has seven characters.
  const std::vector<Left> left = {
      {".dst.zel-AbC123", 3600, false, false},  // a save killed an hour ago
      {".dst.zel-Young1", 0, false, true},      // may be a save that is closing
      {".dst.zel-Lockd1", 3600, true, true},    // a slow save still writing
      {".other.zel-AbC123", 3600, false, true}, // another file's
      {".dst.zel-AbC1234", 3600, false, true},  // not a name of ours
  };
  std::vector<int> held;
  for (const Left &l : left) {
    touch(std::string("f/") + l.name, "partial");
    const std::string path = real(std::string("f/") + l.name);
    const time_t when = time(nullptr) - l.ageSeconds;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    if (l.locked) {
      // flock locks belong to the open file and not to the process, so another open of the same
      // path conflicts with this one even inside one process. The descriptor must stay open
      // through the overwrite, since closing it drops the lock.
      held.push_back(open(path.c_str(), O_RDONLY));
      ASSERT_EQ(flock(held.back(), LOCK_EX), 0);
    }
  }
  EXPECT_EQ(path_overwritefile("src", id("f"), "dst", 0), 0);
  EXPECT_EQ(contents("f/dst"), "new");
  for (const Left &l : left) EXPECT_EQ(fs::exists(real(std::string("f/") + l.name)), l.stays) << l.name;
  for (int fd : held) close(fd);
}

TEST_F(PathFile, OverwriteThroughALinkWritesItsTarget) {
  touch("f/src", "new");
  touch("g/real", "old");
  // 0640 differs from the 0644 that new files commonly get, so a target replaced without taking
  // over its old mode would show up below.
  chmod(real("g/real").c_str(), 0640);
  link(real("g/real"), "f/alias");
  short f = id("f");
  EXPECT_EQ(path_overwritefile("src", f, "alias", 0), 0);
  EXPECT_TRUE(fs::is_symlink(real("f/alias")));
  EXPECT_EQ(contents("g/real"), "new");
  EXPECT_EQ(fs::status(real("g/real")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A copy that fails half way leaves the old target as it was.
TEST_F(PathFile, FailedOverwriteLeavesTheOldFileIntact) {
  // 100000 bytes against a limit of 4096 make the copy fail while writing, when part of the data
  // may already be on disk.
  touch("f/src", std::string(100000, 's'));
  touch("f/dst", "precious");
  short f = id("f");
  TestConsole console;
  {
    FileSizeLimit limit(4096);
    EXPECT_EQ(path_overwritefile("src", f, "dst", 0), -1);
  }
  EXPECT_EQ(contents("f/dst"), "precious");
  EXPECT_EQ(texts(console.take()), Texts{"src: error -1 renaming file"});
  // The two entries are src and dst; a partial copy left behind would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(real("f")), fs::directory_iterator()), 2);
}

TEST_F(PathFile, OverwriteFailuresArePosted) {
  touch("f/src", "new");
  mkdirs("f/folder");
  touch("f/folder/inside", "kept");
  touch("f/readonly", "old");
  short f = id("f");
  TestConsole console;
  EXPECT_EQ(path_overwritefile("missing", f, "x", 0), -1);
  EXPECT_NE(path_overwritefile("src", f, "folder", 0), 0);
  auto lines = texts(console.take());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "missing: error -1 renaming file");
  EXPECT_EQ(lines[1].rfind("src: error ", 0), 0u);
  EXPECT_EQ(contents("f/folder/inside"), "kept");
  EXPECT_FALSE(exists("f/x"));

  // A skip ends the test at once, so this part comes last and the checks above have run either
  // way.
  if (!setWritable(real("f/readonly"), false)) GTEST_SKIP() << "no way to make a file read-only here";
  EXPECT_EQ(path_overwritefile("src", f, "readonly", 0), -5000);
  // An immutable file can't be deleted even by root, so the mark has to come off before the tree
  // can be cleared away.
  setWritable(real("f/readonly"), true);
  EXPECT_EQ(texts(console.take()), Texts{"readonly: file is read-only"});
  EXPECT_EQ(contents("f/readonly"), "old");
}

TEST_F(PathFile, CopyAndMoveOneFile) {
  touch("a/file", "F");
  mkdirs("b");
  short a = id("a"), b = id("b");
  EXPECT_EQ(path_copyfile(a, "file", b, "copy"), 0);
  EXPECT_EQ(contents("b/copy"), "F");
  EXPECT_EQ(path_copyfile(a, "file", a, "file"), 0);
  EXPECT_EQ(contents("a/file"), "F");
  EXPECT_EQ(path_movefile(a, "file", b, "moved"), 0);
  EXPECT_EQ(contents("b/moved"), "F");
  EXPECT_FALSE(exists("a/file"));
  EXPECT_EQ(path_copyfile(a, "file", b, "again"), -1);
  EXPECT_EQ(path_movefile(-3000, "moved", b, "x"), -1);
}

TEST_F(PathFile, CopyOntoAFolderIsRefusedAndPosted) {
  touch("a/file", "F");
  mkdirs("b/file");
  short a = id("a"), b = id("b");
  TestConsole console;
  EXPECT_EQ(path_copyfile(a, "file", b, "file"), -1);
  EXPECT_EQ(path_movefile(a, "file", b, "file"), -1);
  const std::string src = real("a/file"), dst = real("b/file");
  // Each refusal posts two lines: the reason, whose text ends in a newline, and then the result
  // with both full paths, which has none.
  EXPECT_EQ(texts(console.take()), (Texts{"path: refusing to overwrite folder in copy: " + dst + "\n",
                                          "pathobject_copyfile error -1 copying " + src + " to " + dst,
                                          "path: refusing to overwrite folder in move: " + dst + "\n",
                                          "pathobject_movefile error -1 moving " + src + " to " + dst}));
  EXPECT_TRUE(exists("a/file"));
}

TEST_F(PathFile, ReadToHandleReadsTextWithNativeBreaks) {
  // The input is 12 bytes: a 3-byte UTF-8 mark, "one", CR LF, "two", CR. The mark is dropped, and
  // the CR LF and the lone CR become one LF each, which leaves 8 bytes.
  touch("f/t.txt", "\xEF\xBB\xBFone\r\ntwo\r");
  short f = id("f");
  char **h = nullptr;
  long size = 0;
  EXPECT_EQ(readtohandle("t.txt", f, &h, &size), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h, (size_t)size), "one\ntwo\n");
  sysmem_freehandle(h);
  TestConsole console;
  EXPECT_EQ(readtohandle("none.txt", f, &h, &size), 1);
  // The explicit length is needed because a string built from the bare literal would stop at the
  // first zero byte. This file opens but can't be read as text, so it gets a different message
  // from the missing one.
  touch("f/bin", std::string("\0\0\0\0", 4));
  EXPECT_EQ(readtohandle("bin", f, &h, &size), 1);
  EXPECT_EQ(texts(console.take()), (Texts{"none.txt: can't open", "bin: read failed"}));
}
