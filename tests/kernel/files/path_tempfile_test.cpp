/*
 * Checks the application's temporary folder: where it lies, how lock files decide whether it is
 * wiped at the next start, and how files are named in it, copied to it and removed at quit. A run
 * holds a lock on a file of its own in the folder; a start that finds no other lock held clears
 * out the leftovers. Resetting the temp-folder state stands for the end of a run without cleanup,
 * and the next tempFolder() call stands for a new start. File types are checked here as well.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/path_file_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "zel/fileformat.h"
#include "zel/path_file.h"

namespace fs = std::filesystem;
using zel::files::fourcc;

namespace {

class PathTemp : public zel::test::PathWorld {
 protected:
  // The world comes first, because its environment variables decide where the settings folder and
  // so the temporary folder lie; startPaths then works on clean state.
  void SetUp() override {
    PathWorld::SetUp();
    zel::files::tempfolder_reset_for_tests();
    startPaths();
  }
  // The temporary files go while the path table and the world's folders still exist; the base
  // class removes both.
  void TearDown() override {
    path_deletetempfiles();
    zel::files::tempfolder_reset_for_tests();
    PathWorld::TearDown();
  }

  // The temporary folder's native path, made ready as a run does.
  std::string tempFolder() {
    zel::files::PathObject po;
    EXPECT_EQ(zel::files::pathobject_tempfolder(po), 0);
    return po.folder.path;
  }

  // The error code keeps a missing folder from throwing: the list is then empty.
  static std::vector<std::string> lockFiles(const std::string &folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec))
      if (entry.path().filename().string().rfind("trv_lock_", 0) == 0) out.push_back(entry.path().string());
    return out;
  }

  // Another running instance: holds the lock of one lock file.
  struct OtherInstance {
    // flock ties a lock to the opened file and not to the process, so a second open within this
    // test competes for the lock just as another program would.
    explicit OtherInstance(const std::string &lockfile) : fd(open(lockfile.c_str(), O_RDWR)) {
      EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the descriptor gives the lock up, as the end of a process does.
    ~OtherInstance() { close(fd); }
    int fd;
  };
};

}  // namespace

TEST_F(PathTemp, FolderIsNamedAfterTheApplicationInTheSettingsFolder) {
  std::string folder = tempFolder();
  short settings = 0;
  ASSERT_EQ(preferences_path(nullptr, 0, &settings), 0);
  EXPECT_EQ(pathname(path_tempfolder()), pathname(settings) + "/temp64-Zel");
  EXPECT_EQ(folder, fs::path(real("")) / "home/.local/share/Tarvo/Zel/Settings/temp64-Zel");
  // One lock file while this run goes on.
  EXPECT_EQ(lockFiles(folder).size(), 1u);
  tempFolder();
  EXPECT_EQ(lockFiles(folder).size(), 1u);
}

TEST_F(PathTemp, LongBundleNamesAreCutTo19Characters) {
  mkdirs("Zel.zapp/Contents/Linux");
  touch("Zel.zapp/Contents/Linux/Zel");
  touch("Zel.zapp/Contents/Info.plist",
        "<plist><dict><key>CFBundleIdentifier</key><string>com.tarvo.abcdefghijklmnopqrstu</string></dict></plist>");
  zel::files::platform::setExecutablePathForTest(real("Zel.zapp/Contents/Linux/Zel"));
  EXPECT_EQ(zel::files::path_mainbundleidentifier(), "com.tarvo.abcdefghijklmnopqrstu");
  // What follows the last dot of the identifier has 21 letters, a to u; the first 19 end at s.
  EXPECT_EQ(fs::path(tempFolder()).filename(), "temp64-abcdefghijklmnopqrs");
}

TEST_F(PathTemp, ARunningInstanceKeepsTheFolder) {
  std::string folder = tempFolder();
  std::ofstream(folder + "/work") << "in use";
  std::vector<std::string> locks = lockFiles(folder);
  ASSERT_EQ(locks.size(), 1u);
  // This run ends without cleaning up, but another instance holds the lock.
  zel::files::tempfolder_reset_for_tests();
  {
    OtherInstance first(locks[0]);
    tempFolder();
    EXPECT_TRUE(fs::exists(folder + "/work"));
    EXPECT_TRUE(fs::exists(locks[0]));
    // One lock file belongs to the other instance and one to the run that has just started.
    EXPECT_EQ(lockFiles(folder).size(), 2u);
  }
  // Once nobody holds the old lock, the next start wipes the folder.
  zel::files::tempfolder_reset_for_tests();
  // The lock of the run just reset is released too: both are stale.
  tempFolder();
  EXPECT_FALSE(fs::exists(folder + "/work"));
  EXPECT_FALSE(fs::exists(locks[0]));
  EXPECT_EQ(lockFiles(folder).size(), 1u);
}

TEST_F(PathTemp, TempFileNamesAreFreshAndKeepTheName) {
  char first[MAX_FILENAME_CHARS], second[MAX_FILENAME_CHARS];
  short path = 0;
  EXPECT_EQ(path_tempfilename("..notes.txt", first, &path), 0);
  EXPECT_EQ(path, path_tempfolder());
  path_tempfilename("..notes.txt", second, &path);
  EXPECT_NE(std::string(first), std::string(second));
  const std::string tail = ".notes.txt";
  // A shorter name would make the subtraction below wrap around, so the length is checked first.
  ASSERT_GT(std::string(first).size(), tail.size());
  EXPECT_EQ(std::string(first).substr(std::string(first).size() - tail.size()), tail);
  // A leading dot would make the file hidden, so the part that makes the name fresh goes in front
  // of the given name.
  EXPECT_NE(first[0], '.');
}

TEST_F(PathTemp, CopiesIntoTheTempFolderGoAtQuit) {
  touch("src/patch.zelpat", "{}");
  touch("src/noext", "x");
  short src = id("src");
  char name[MAX_FILENAME_CHARS], plain[MAX_FILENAME_CHARS];
  short path = 0;
  ASSERT_EQ(path_copytotempfile(src, "patch.zelpat", &path, name), 0);
  EXPECT_EQ(path, path_tempfolder());
  std::string copy = tempFolder() + "/" + name;
  // The extension is kept, so the copy can still be recognized by its name.
  EXPECT_EQ(fs::path(copy).extension(), ".zelpat");
  EXPECT_TRUE(fs::exists(copy));
  ASSERT_EQ(path_copytotempfile(src, "noext", &path, plain), 0);
  EXPECT_EQ(std::string(plain).find('.'), std::string::npos);
  EXPECT_EQ(path_copytotempfile(src, "missing", &path, name), -1);
  // The folder is asked for before the cleanup, so that the checks after it do not have to call
  // tempFolder() again.
  std::string folder = tempFolder();
  path_deletetempfiles();
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(folder + "/" + plain));
  EXPECT_TRUE(lockFiles(folder).empty());
  EXPECT_TRUE(exists("src/patch.zelpat"));
}

TEST_F(PathTemp, FileTypes) {
  touch("f/file.txt");
  mkdirs("f/sub");
  short f = id("f");
  // The 7 is no valid answer here, so the later check for 0 and the types found prove that the
  // call writes its result.
  t_fourcc type = 7;
  EXPECT_EQ(getfiletype("sub", f, &type), 0);
  EXPECT_EQ(type, fourcc("fold"));
  // Until the format table exists a file has no type.
  fileformat_shutdown();
  EXPECT_EQ(getfiletype("file.txt", f, &type), 1);
  EXPECT_EQ(type, 0u);
  fileformat_init();
  EXPECT_EQ(getfiletype("file.txt", f, &type), 0);
  EXPECT_EQ(type, fourcc("TEXT"));
  EXPECT_EQ(getfiletype("missing", f, &type), 1);
  // A positive id is no folder of the table, and the result is -1 instead of the 1 for a file
  // without a type.
  EXPECT_EQ(getfiletype("x", 12, &type), -1);
  fileformat_shutdown();
}
