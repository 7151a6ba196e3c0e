#include "zel/sysprocess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/sys/sysprocess_internal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

using zel::sysprocess::splitArguments;
using zel::test::TempFolder;

namespace {

std::vector<std::string> wordsOf(const char *text) {
  std::vector<std::string> words;
  splitArguments(text, &words);
  return words;
}

// Waits (generously: the machine is loaded) until the child has ended and
// been reaped; its wait status, or -1 when it did not end.
int waitForEnd(long pid) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = -1;
    if (!sysprocess_isrunning_with_returnvalue(pid, &status)) return status;
    systhread_sleep(10);
  }
  return -1;
}

// A script in the folder that writes each argument it gets, one per line in
// brackets, to "out" beside it.
std::string argumentEcho(const TempFolder &folder) {
  folder.write("echo.sh", "#!/bin/sh\ncd \"$(dirname \"$0\")\"\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > out.tmp\n"
                          "mv out.tmp out\n");
  chmod(folder.file("echo.sh").c_str(), 0700);
  return folder.file("echo.sh");
}

// A bundle folder whose Info.plist names the executable.
void makeBundle(const TempFolder &folder, const std::string &bundle, const std::string &exe) {
  std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "\t<key>CFBundleExecutable</key>\n\t<string>" + exe + "</string>\n</dict>\n</plist>\n";
  std::string contents = folder.file(bundle + "/Contents");
  std::string linux = contents + "/Linux";
  mkdir(folder.file(bundle).c_str(), 0700);
  mkdir(contents.c_str(), 0700);
  mkdir(linux.c_str(), 0700);
  folder.write(bundle + "/Contents/Info.plist", plist);
}

}  // namespace

TEST(SysprocessArguments, SplitIntoWords) {
  struct Row {
    const char *text;
    std::vector<std::string> words;
  };
  const Row rows[] = {
      {"a b\\ c \"d e\" f", {"a", "b c", "d e", "f"}},
      {"", {}},
      {"   ", {}},
      {"  one   two  ", {"one", "two"}},
      {"\"\"", {}},
      {"\"x\\ y\"", {"x\\ y"}},           // quoted words are kept as they are
      {"open \"end of text", {"open", "end of text"}},
      {"say\\\" hi", {"say\\\"", "hi"}},  // a quote after a backslash is a character
      {"a;b $(c) `d` |e", {"a;b", "$(c)", "`d`", "|e"}},
      {"tail\\ ", {"tail "}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(wordsOf(row.text), row.words);
  }
}

TEST(SysprocessArguments, SeventyWordsKeepTheFirstSixtyTwo) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 1; i <= 70; ++i) {
    text += "w" + std::to_string(i) + " ";
    if (i <= 62) expected.push_back("w" + std::to_string(i));
  }
  std::vector<std::string> words;
  EXPECT_FALSE(splitArguments(text.c_str(), &words));
  EXPECT_EQ(words, expected);
}

TEST(Sysprocess, LaunchPassesTheWordsAsSeparateArguments) {
  TempFolder folder;
  std::string script = argumentEcho(folder);
  long pid = sysprocess_launch(script.c_str(), "a b\\ c \"d e\" f ;touch\\ pwned $(touch\\ pwned) >x");
  ASSERT_GT(pid, 0);
  int status = waitForEnd(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(folder.read("out"), "[a]\n[b c]\n[d e]\n[f]\n[;touch pwned]\n[$(touch pwned)]\n[>x]\n");
  EXPECT_FALSE(folder.exists("pwned"));
  EXPECT_FALSE(folder.exists("x"));
}

TEST(Sysprocess, SeventyWordsLaunchWithSixtyTwoAndOneMessage) {
  TempFolder folder;
  std::string script = argumentEcho(folder);
  std::string text, expected;
  for (int i = 1; i <= 70; ++i) {
    text += "w" + std::to_string(i) + " ";
    if (i <= 62) expected += "[w" + std::to_string(i) + "]\n";
  }
  zel::test::TestConsole console;
  long pid = sysprocess_launch(script.c_str(), text.c_str());
  ASSERT_GT(pid, 0);
  waitForEnd(pid);
  EXPECT_EQ(folder.read("out"), expected);
  auto lines = console.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "sysprocess_launch: too many arguments, skipping " + text + "\n");
}

TEST(Sysprocess, ExitStatusComesBackOnce) {
  long pid = sysprocess_launch("/bin/sh", "-c \"exit 3\"");
  ASSERT_GT(pid, 0);
  int status = waitForEnd(pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  // Reaped now: the id names no process of ours.
  EXPECT_EQ(sysprocess_isrunning(pid), 0);
  long ok = sysprocess_launch("/bin/true", nullptr);
  ASSERT_GT(ok, 0);
  status = waitForEnd(ok);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Sysprocess, NothingToStart) {
  TempFolder folder;
  folder.write("plain.txt", "not a program");
  chmod(folder.file("plain.txt").c_str(), 0600);
  EXPECT_EQ(sysprocess_launch(folder.file("missing").c_str(), "a"), 0);
  EXPECT_EQ(sysprocess_launch(nullptr, "a"), 0);
  EXPECT_EQ(sysprocess_launch("", "a"), 0);
  // A file that cannot be run is a failure, not a process that ends at once.
  EXPECT_EQ(sysprocess_launch(folder.file("plain.txt").c_str(), "a"), -1);
}

TEST(Sysprocess, RunningKilledAndOthers) {
  long pid = sysprocess_launch("/bin/sleep", "30");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(sysprocess_isrunning(pid), 1);
  EXPECT_EQ(sysprocess_activate(pid), 0);
  long killed = sysprocess_kill(pid);
  EXPECT_TRUE(killed == 0 || killed == -1);
  if (killed != 0) {
    int status = waitForEnd(pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }
  EXPECT_EQ(sysprocess_isrunning(pid), 0);
  EXPECT_EQ(sysprocess_activate(pid), -1);
  // Process 1 runs and is no child of ours.
  EXPECT_EQ(sysprocess_isrunning(1), 1);
  EXPECT_EQ(sysprocess_isrunning(sysprocess_getcurrentid()), 1);
  EXPECT_EQ(sysprocess_getcurrentid(), (long)getpid());
  EXPECT_EQ(sysprocess_isrunning(0x7ffffffe), 0);
}

// Ids of 0 or less name groups of processes to the system: they must reach
// neither a reap of some other child nor a kill of the process group.
TEST(Sysprocess, IdsOfZeroOrLessNameNoProcess) {
  long child = sysprocess_launch("/bin/true", nullptr);
  ASSERT_GT(child, 0);
  // Let it end, unreaped.
  siginfo_t info;
  ASSERT_EQ(waitid(P_PID, (id_t)child, &info, WEXITED | WNOWAIT), 0);
  for (long id : {0L, -1L, -(long)getpgrp()}) {
    SCOPED_TRACE(id);
    int status = 12345;
    EXPECT_EQ(sysprocess_isrunning_with_returnvalue(id, &status), 0);
    EXPECT_EQ(status, 12345);
    EXPECT_EQ(sysprocess_activate(id), -1);
    EXPECT_EQ(sysprocess_fitsarch(id), 0);
  }
  int status = -1;
  EXPECT_EQ(sysprocess_isrunning_with_returnvalue(child, &status), 0);
  EXPECT_TRUE(WIFEXITED(status));  // still ours to reap
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setpgid(0, 0);  // our own group, so a stray kill takes only us
        std::_Exit(sysprocess_kill(0) == -1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Sysprocess, PathsOfProcesses) {
  char *text = nullptr;
  ASSERT_EQ(sysprocess_getpath(sysprocess_getcurrentid(), &text), 0);
  ASSERT_NE(text, nullptr);
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_STREQ(text, self);
  sysmem_freeptr(text);
  text = reinterpret_cast<char *>(1);
  EXPECT_EQ(sysprocess_getpath(0x7ffffffe, &text), -1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(sysprocess_getpath(sysprocess_getcurrentid(), nullptr), -1);
  EXPECT_NE(sysprocess_fitsarch(sysprocess_getcurrentid()), 0);
}

TEST(Sysprocess, FoundByExecutable) {
  TempFolder folder;
  // A copy of its own, so no other program on the machine matches it; the
  // link to it shows that links are followed.
  std::string copy = folder.file("napper");
  std::filesystem::copy_file("/bin/sleep", copy);
  ASSERT_EQ(chmod(copy.c_str(), 0700), 0);
  ASSERT_EQ(symlink(copy.c_str(), folder.file("link").c_str()), 0);
  EXPECT_EQ(sysprocess_getid(copy.c_str()), 0);
  long pid = sysprocess_launch(copy.c_str(), "30");
  ASSERT_GT(pid, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  long found = 0;
  // Until the child has started the program it still runs ours.
  while (!(found = sysprocess_getid(copy.c_str())) && std::chrono::steady_clock::now() < deadline)
    systhread_sleep(10);
  EXPECT_EQ(found, pid);
  EXPECT_EQ(sysprocess_getid(folder.file("link").c_str()), pid);
  sysprocess_kill(pid);
  waitForEnd(pid);
  EXPECT_EQ(sysprocess_getid(folder.file("missing").c_str()), 0);
}

TEST(Sysprocess, BundlesNameTheirExecutable) {
  TempFolder folder;
  makeBundle(folder, "Tool.app", "tool");
  makeBundle(folder, "Escape.app", "../../../echo.sh");
  std::string script = argumentEcho(folder);
  folder.write("Tool.app/Contents/Linux/tool", "#!/bin/sh\necho ran > \"$1\"\n");
  chmod(folder.file("Tool.app/Contents/Linux/tool").c_str(), 0700);
  mkdir(folder.file("plainfolder").c_str(), 0700);
  struct Row {
    std::string path;
    long result;
    std::string text;
  };
  const Row rows[] = {
      {folder.file("Tool.app"), 1, folder.file("Tool.app/Contents/Linux/tool")},
      {script, 0, script},
      {folder.file("plainfolder"), 0, folder.file("plainfolder")},
      {folder.file("missing"), 0, ""},
      // An executable name that climbs out of the bundle is refused.
      {folder.file("Escape.app"), 0, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    char text[SYSPROCESS_PATH_CHARS] = "junk";
    EXPECT_EQ(sysprocess_execpath(row.path.c_str(), text), row.result);
    EXPECT_EQ(std::string(text), row.text);
  }
  long pid = sysprocess_launch(folder.file("Tool.app").c_str(), folder.file("ran").c_str());
  ASSERT_GT(pid, 0);
  waitForEnd(pid);
  EXPECT_EQ(folder.read("ran"), "ran\n");
  EXPECT_EQ(sysprocess_launch(folder.file("Escape.app").c_str(), "x"), 0);
}
