// The patcher's workspace data: crash-log names accepted only in their own
// plain form, old logs deleted by a restore with flag 0, a restore of a
// file that is gone, and an untitled patcher restored under its number.

#include "patcheredit/jpatcher_workspace.h"

#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>

#include "patcheredit/undolog_internal.h"
#include "tests/patcheredit/patcheredit_test_support.h"
#include "tests/support/test_console.h"
#include "zel/jwind.h"

namespace zel::test {
namespace {


std::string defaultFolderFile(const char *name) {
  std::string native;
  zel::patcheredit::undolog::nativePath(name, native);
  return native;
}

class Workspace : public EditTest {
 protected:
  static void restore(t_dictionary *d, long flag) {
    method m = class_method(class_findbyname(gensym("nobox"), gensym("jpatcher")), gensym("restorefromzelworkspace"));
    ASSERT_NE(m, nullptr);
    reinterpret_cast<void (*)(t_object *, t_dictionary *, long)>(m)(nullptr, d, flag);
  }
  TestConsole console;
};

TEST(WorkspaceLogNames, OnlyThePlainFormOfACrashLogIsAccepted) {
  const std::pair<const char *, bool> rows[] = {
      {"stack-2026-12-19_10-00-00.log", true},
      {"stack-1.log", true},
      {"stack-../../home/user/notes.log", false},
      {"stack-x/../y.log", false},
      {"stack-x\\y.log", false},
      {"stack-2026.txt", false},
      {"notes.log", false},
      {"", false},
  };
  for (auto [name, ok] : rows) EXPECT_EQ(jpatcher_workspace_islogname(name), ok ? 1 : 0) << name;
}

TEST_F(Workspace, ARestoreWithFlagZeroDeletesOnlyPlainLogNames) {
  const std::string kept = defaultFolderFile("victim.log");
  const std::string log = defaultFolderFile("stack-workspace-test.log");
  std::ofstream(kept) << "mine";
  std::ofstream(log) << "{}";
  ASSERT_TRUE(std::filesystem::exists(kept));
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("logfilename"), gensym("stack-workspace-test.log"));
  t_dictionary *subs = dictionary_new();
  t_dictionary *entry = dictionary_new();
  // A name reaching another file through the folder above is refused.
  dictionary_appendsym(entry, gensym("logfilename"), gensym("stack-../victim.log"));
  dictionary_appenddictionary(subs, gensym("sub"), reinterpret_cast<t_object *>(entry));
  t_dictionary *entry2 = dictionary_new();
  dictionary_appendsym(entry2, gensym("logfilename"), gensym("victim.log"));
  dictionary_appenddictionary(subs, gensym("other"), reinterpret_cast<t_object *>(entry2));
  dictionary_appenddictionary(d, gensym("subpatchers"), reinterpret_cast<t_object *>(subs));
  restore(d, 0);
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_TRUE(std::filesystem::exists(kept));
  bool refused = false;
  for (const ConsoleLine &l : console.lines()) refused = refused || l.text.find("refusing the log name") != std::string::npos;
  EXPECT_TRUE(refused);
  std::filesystem::remove(kept);
  object_free(d);
}

TEST_F(Workspace, AFileThatIsGoneIsReported) {
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("filepath"), gensym("/nonexistent-folder-zel/gone.zelpat"));
  restore(d, 1);
  bool posted = false;
  for (const ConsoleLine &l : console.lines())
    posted = posted || l.text == "crash recovery: patcher no longer exists at path [/nonexistent-folder-zel/gone.zelpat]";
  EXPECT_TRUE(posted);
  object_free(d);
}

TEST_F(Workspace, AnUntitledPatcherKeepsItsNumberFromBeingGivenAgain) {
  const std::string name = std::string(jwind_getuntitledprefix()) + "7";
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, gensym("name"), gensym(name.c_str()));
  restore(d, 1);
  object_free(d);
  const std::string next = jwind_nextuntitled()->s_name;
  const long number = std::stol(next.substr(std::strlen(jwind_getuntitledprefix())));
  EXPECT_GT(number, 7) << next;
}

}  // namespace
}  // namespace zel::test
