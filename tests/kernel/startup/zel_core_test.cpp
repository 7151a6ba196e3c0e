// Kernel start-up and shut-down as the program runs them, in a test program
// of their own (start-up runs once per process and starts the timer
// thread), and the quit tasks and byte-order helpers beside them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/object_method_internal.h"
#include "tests/support/temp_folder.h"
#include "zel/zel.h"

namespace {

// The sequence matters, not just the set. The test walks the log once with this list, so a step
// added, dropped or moved in the start-up has to be changed here at the same place.
const char *const kStepOrder[] = {
    "path_getappfileref", "utils_init",      "defer_init",         "obex_init",
    "qnew_init",          "globalsymbol_initclass", "charset_init", "jsonreader_initclass",
    "jsonwriter_initclass", "msg_stack_init", "fileformat_init",   "path_init",
    "eventcontext_startup", "eventcontext_begin", "sched_init",     "syscrypto_init",
    "itm_initclass",      "sysmidi_initclass", "jmidifile_initclass", "proxy_initclass",
    "sched_start",        "eventreporter_init", "eventcontext_end", "jpatcher_kernel_syms_init",
};

// A file that cannot be opened gives an empty list, which the caller treats as a missing log.
std::vector<std::string> linesOf(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(KernelStartup, StepsRunAndAreLoggedInOrderThenShutDownCloses) {
  zel::test::TempFolder home;
  // The environment has to be set before start-up, because the log is later looked for below the
  // data folder named here. The real home folder of the user is left out of it.
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
  unsetenv("ZEL_LOGGING");

  zel_core_init(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME);
  EXPECT_EQ(zel_target_flags_get(), 6u);
  EXPECT_TRUE(systhread_ismainthread());
  EXPECT_NE(gensym("#N")->s_thing, nullptr) << "the object-creation object";
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("#N")), nullptr);
  EXPECT_NE(gensym("__takeover")->s_thing, nullptr);
  // This symbol carries a plain function rather than an object, so both sides are cast to void
  // pointers for the comparison.
  EXPECT_EQ(reinterpret_cast<void *>(gensym("##b64_encode##")->s_thing), reinterpret_cast<void *>(&b64_encode));
  EXPECT_EQ(eventcontext_get(), nullptr) << "the start-up context is closed";
  // The patcher library's classes are the application's start-up steps now.
  for (const char *name : {"loadbang", "pvar"}) EXPECT_EQ(class_findbyname(gensym("box"), gensym(name)), nullptr) << name;
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("jpatcher")), nullptr);
  // The three classes were just checked to be absent. Finding them after these calls shows that
  // the calls register them and that kernel start-up does not.
  jpatcher_initclass();
  loadbang_initclass();
  pvar_initclass();
  for (const char *name : {"loadbang", "pvar"}) EXPECT_NE(class_findbyname(gensym("box"), gensym(name)), nullptr) << name;
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("jpatcher")), nullptr);
  // Shut-down comes before the log is read, since the last line expected in it is the quitting
  // message.
  zel_core_deinit();

  std::string log = home.path() + "/data/Tarvo/Zel 8/Logs/zel_tests_kernel_startup.log";
  std::vector<std::string> lines = linesOf(log);
  ASSERT_FALSE(lines.empty()) << log;
  // This index only moves forward through the whole check. A step logged too early has already
  // been passed when its turn comes, so the order is tested along with the presence.
  size_t at = 0;
  while (at < lines.size() && lines[at].find("Zel is starting: Version ") == std::string::npos) ++at;
  ASSERT_LT(at, lines.size()) << "the version line";
  EXPECT_NE(lines[at].find("(x64 linux)"), std::string::npos) << lines[at];
  // For path_init the next line with an opening arrow must contain "-> path_init()", and the next
  // one with a closing arrow "<- path_init(): ". An unlisted step logged in between would be
  // picked up first and fail the comparison.
  for (const char *step : kStepOrder) {
    SCOPED_TRACE(step);
    std::string before = std::string("-> ") + step + "()";
    std::string after = std::string("<- ") + step + "(): ";
    while (at < lines.size() && lines[at].find("-> ") == std::string::npos) ++at;
    ASSERT_LT(at, lines.size());
    EXPECT_NE(lines[at].find(before), std::string::npos) << lines[at];
    while (at < lines.size() && lines[at].find("<- ") == std::string::npos) ++at;
    ASSERT_LT(at, lines.size());
    EXPECT_NE(lines[at].find(after), std::string::npos) << lines[at];
    ++at;
  }
  EXPECT_NE(lines.back().find("Zel is quitting"), std::string::npos) << lines.back();
}

// Shared by the quit task tests, which may run in one process, so each clears it before installing
// anything.
std::vector<std::string> g_ran;

// The argument is kept as a pointer until the tasks run, so the text it points to must still exist
// then. The list stores its own copy.
void *task(void *arg) {
  g_ran.push_back(static_cast<const char *>(arg));
  return nullptr;
}

// Installs another task while the list is being run.
void *installing(void *) {
  g_ran.push_back("installer");
  quittask_install(zel::asMethod(task), const_cast<char *>("installed"));
  return nullptr;
}

// Tasks leave the list from the newest end. After third and second, the installer adds
// "installed", which is now newer than the waiting "first" and so runs before it.
TEST(QuitTasks, RunNewestFirstAndMayInstallMore) {
  g_ran.clear();
  char first[] = "first", second[] = "second", third[] = "third";
  quittask_install(zel::asMethod(task), first);
  quittask_install(zel::asMethod(installing), nullptr);
  quittask_install(zel::asMethod(task), second);
  quittask_install(zel::asMethod(task), third);
  quittask_exec();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"third", "second", "installer", "installed", "first"}));
  g_ran.clear();
  quittask_exec();
  EXPECT_TRUE(g_ran.empty()) << "the list is empty afterwards";
}

// The list starts as a, a, b. Removing with the argument "other" matches nothing, removing by
// function alone drops b, and removing with a drops one of the two equal entries, which leaves a
// single a to run.
TEST(QuitTasks, RemovalTakesTheNewestMatch) {
  g_ran.clear();
  char a[] = "a", b[] = "b";
  quittask_install(zel::asMethod(task), a);
  quittask_install(zel::asMethod(task), a);
  quittask_install(zel::asMethod(task), b);
  quittask_remove2(zel::asMethod(task), const_cast<char *>("other"));
  quittask_remove(zel::asMethod(task));  // the newest: b
  quittask_remove2(zel::asMethod(task), a);
  quittask_exec();
  EXPECT_EQ(g_ran, std::vector<std::string>{"a"});
}

// The input is a byte array, so the expected reversal is the same whatever the byte order of the
// machine.
TEST(ByteOrder, SwapsInPlace) {
  unsigned char four[4] = {1, 2, 3, 4};
  byteorder_swap_pointer_32(four);
  EXPECT_EQ(std::vector<int>(four, four + 4), (std::vector<int>{4, 3, 2, 1}));
  unsigned char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  byteorder_swap_pointer_64(eight);
  EXPECT_EQ(std::vector<int>(eight, eight + 8), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
}

}  // namespace
