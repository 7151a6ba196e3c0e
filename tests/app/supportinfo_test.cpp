// The support report: its fixed entries survive every refresh, a patcher
// asking twice gets the same registered name, plug-ins that did not come
// with the program are reported, and the one-copy class exists.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/supportinfo.h"
#include "tests/app/zel_app_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/apphooks.h"
#include "zel/host/symbols.h"
#include "zel/sysinfo.h"

namespace fs = std::filesystem;

namespace {

// Exercises the support report dictionary that is bound to a global symbol, along with the plug-in
// scan and the one-copy class. The tests rebuild the report or ask for it by message, then read it
// back through the symbol's s_thing, so they see what is bound there and not a copy. Console
// output is captured in the fixture, which lets the plug-in scan be judged by the lines it prints.
class SupportInfo : public zel::test::ZelApp {
 protected:
  t_dictionary *info() { return reinterpret_cast<t_dictionary *>(ps_pound_zel_supportinfo->s_thing); }
  // Gives "<missing>" when no dictionary is bound, the key is absent or the symbol is null, so a
  // failed comparison shows readable text and does not crash.
  std::string symAt(const char *key) {
    t_symbol *s = nullptr;
    return info() && dictionary_getsym(info(), gensym(key), &s) == 0 && s ? s->s_name : "<missing>";
  }
  zel::test::TestConsole console;
};

TEST_F(SupportInfo, TheFixedEntriesStayAfterEveryRefresh) {
  ASSERT_TRUE(info());
  // The second pass refreshes a dictionary that is already filled, which is where entries could
  // get lost.
  for (int refresh = 0; refresh < 2; ++refresh) {
    zel_makesupportinfo();
    EXPECT_EQ(symAt("platform"), "linux");
    EXPECT_EQ(symAt("arch"), "x64");
    EXPECT_EQ(symAt("osversion"), sysinfo_getosversionstring());
    const std::string version = symAt("version");
    EXPECT_EQ(version.rfind("Version ", 0), 0u) << version;
    EXPECT_NE(version.find("(x64 linux)"), std::string::npos) << version;
    EXPECT_TRUE(dictionary_hasentry(info(), gensym("eventinterval")));
    EXPECT_TRUE(dictionary_hasentry(info(), gensym("packages")));
  }
}

TEST_F(SupportInfo, AskingTwiceGivesTheSameRegisteredName) {
  t_object *receiver = zel::test::newRecorder();
  owned.push_back(receiver);
  gensym("supportinfo_receiver")->s_thing = receiver;
  send("getsupportinfo supportinfo_receiver");
  send("getsupportinfo supportinfo_receiver");
  // Unbound before the assertions, since a failing ASSERT leaves the test at once and the name
  // would keep pointing at the receiver.
  gensym("supportinfo_receiver")->s_thing = nullptr;
  const auto &got = zel::test::heard(receiver);
  ASSERT_EQ(got.size(), 2u);
  for (const auto &h : got) {
    EXPECT_EQ(h.selector, "dictionary");
    ASSERT_EQ(h.args.size(), 1u);
  }
  EXPECT_EQ(got[0].args[0], got[1].args[0]);
  t_object *found = dictobj_findregistered_retain(gensym(got[0].args[0].c_str()));
  EXPECT_EQ(found, reinterpret_cast<t_object *>(info()));
  // The lookup retained the dictionary, so this reference has to be given back.
  if (found) dictobj_release(found);
}

short folderOf(const fs::path &p) {
  short parent = 0, id = 0;
  char name[MAX_FILENAME_CHARS] = {};
  if (path_frompathname(p.c_str(), &parent, name) != 0) return 0;
  // An empty name means the whole path was resolved to a folder; otherwise the last part is looked
  // up inside the parent. 0 stands for failure.
  if (!name[0]) return parent;
  return path_getpath(parent, name, &id) == 0 ? id : 0;
}

TEST_F(SupportInfo, PluginsWithoutTheFactoryMarkAreReportedInSubfoldersToo) {
  zel::test::TempFolder tmp;
  const fs::path bundles(ZEL_TEST_BUNDLES);
  const fs::path root(tmp.path());
  fs::create_directories(root / "more" / "deeper");
  fs::copy(bundles / "zeltestprops.zlo", root / "zeltestprops.zlo", fs::copy_options::recursive);
  // Two levels down, so the one expected line also proves that the scan descends into subfolders.
  fs::copy(bundles / "zeltestext.zlo", root / "more" / "deeper" / "zeltestext.zlo", fs::copy_options::recursive);
  std::ofstream(root / "notes.txt") << "not a plug-in";
  // Empties the captured console so that the count below covers the scan alone.
  console.take();
  zel_reportnonfactoryexternals_infolder(folderOf(root));
  std::vector<std::string> lines;
  for (const auto &l : console.lines()) lines.push_back(l.text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("zeltestext.zlo: non-factory external", 0), 0u) << lines[0];
}

TEST_F(SupportInfo, TheOneCopyClassExistsAfterStartup) {
  onecopy_init();
  EXPECT_TRUE(class_findbyname(ps_box, gensym("onecopy")));
  t_object *x = static_cast<t_object *>(onecopy_new());
  ASSERT_TRUE(x);
  EXPECT_EQ(object_classname(x), gensym("onecopy"));
  object_free(x);
}

}  // namespace
