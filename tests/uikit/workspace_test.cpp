// "showinfinder" and "openexternaleditor" hand the document's file to
// programs found on PATH; fake programs here write down the arguments they
// were given, so a name with blanks, quotes and "$(...)" can be seen to
// arrive as one argument and run nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_folder.h"
#include "tests/uikit/jwind_testing.h"
#include "uikit/uikit_links_shell_internal.h"

namespace zel::test::jw {
namespace {

namespace ui = zel::test::ui;
namespace fs = std::filesystem;

constexpr const char *kFakeProgram =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_OUT/$(basename \"$0\").args\"\n"
    "exit \"${FAKE_STATUS:-0}\"\n";

class Workspace : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    bin = tmp.path() + "/bin";
    out = tmp.path() + "/out";
    fs::create_directories(bin);
    fs::create_directories(out);
    for (const char *name : {"gdbus", "xdg-open", "myeditor"}) {
      const std::string p = bin + "/" + name;
      std::ofstream(p) << kFakeProgram;
      fs::permissions(p, fs::perms::owner_all);
    }
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    setenv("FAKE_OUT", out.c_str(), 1);
    folder = tmp.path() + "/my songs";
    fs::create_directories(folder);
    // A shell would run the command and leave "pwned" in the home folder.
    file = folder + "/it's \"a\" $(cd;touch pwned) x.zelpat";
    std::ofstream(file) << "{}";
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("FAKE_STATUS");
    zel::uikit::links::setExternalEditorPreference(nullptr);
    Windows::TearDown();
  }
  // The arguments a fake program got, once it has run.
  std::vector<std::string> argsOf(const char *program) {
    const std::string p = out + "/" + program + ".args";
    if (!ui::pumpUntil([&] { return fs::exists(p); }, 5000)) return {"(not run)"};
    ui::pump(50);
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  TempFolder tmp;
  std::string bin, out, oldPath, folder, file;
};

TEST_F(Workspace, TheExternalEditorGetsTheFileAsOneArgument) {
  zel::uikit::links::setExternalEditorPreference(gensym("myeditor"));
  TestOwner *o = make();
  o->filepath = gensym(file.c_str());
  EXPECT_EQ((long)(intptr_t)object_method(wind(o), gensym("externaleditor_enabled")), 1);
  object_method(wind(o), gensym("openexternaleditor"));
  EXPECT_EQ(argsOf("myeditor"), std::vector<std::string>{file});
  EXPECT_FALSE(fs::exists(std::string(std::getenv("HOME")) + "/pwned")) << "no shell ran the name";
}

TEST_F(Workspace, WithoutThePreferenceTheDesktopOpensTheFile) {
  TestOwner *o = make();
  o->filepath = gensym(file.c_str());
  object_method(wind(o), gensym("openexternaleditor"));
  EXPECT_EQ(argsOf("xdg-open"), std::vector<std::string>{file});

  // Only the application's own preference names a program.
  fs::remove(out + "/xdg-open.args");
  t_object *ws = static_cast<t_object *>(object_new(gensym("nobox"), gensym("workspace")));
  ASSERT_NE(ws, nullptr);
  short vol = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(file.c_str(), &vol, name), 0);
  object_method(ws, gensym("open"), (void *)(intptr_t)vol, name, gensym("myeditor"));
  object_free(ws);
  EXPECT_EQ(argsOf("xdg-open"), std::vector<std::string>{file});
  EXPECT_FALSE(fs::exists(out + "/myeditor.args"));
}

// The editor a user chose in the preferences opens the file.
TEST_F(Workspace, TheApplicationsExternalEditorPreferenceOpensTheFile) {
  struct App {
    t_object ob;
    t_symbol *editor;
  };
  static t_class *appClass = [] {
    t_class *k = class_new("wsprefsapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    class_addattr(k, attr_offset_new("externaleditor", gensym("symbol"), 0, nullptr, nullptr, offsetof(App, editor)));
    return k;
  }();
  auto *app = static_cast<App *>(object_alloc(appClass));
  app->editor = gensym("myeditor");
  t_object *was = gensym("zel")->s_thing;
  gensym("zel")->s_thing = &app->ob;
  TestOwner *o = make();
  o->filepath = gensym(file.c_str());
  object_method(wind(o), gensym("openexternaleditor"));
  EXPECT_EQ(argsOf("myeditor"), std::vector<std::string>{file});
  gensym("zel")->s_thing = was;
  freeobject(&app->ob);
}

TEST_F(Workspace, RevealAsksTheFileManagerElseOpensTheFolder) {
  TestOwner *o = make();
  o->filepath = gensym(file.c_str());
  object_method(wind(o), gensym("showinfinder"));
  const std::vector<std::string> args = argsOf("gdbus");
  ASSERT_EQ(args.size(), 10u);
  EXPECT_EQ(args[7], "org.freedesktop.FileManager1.ShowItems");
  EXPECT_EQ(args[8].rfind("['file://", 0), 0u);
  EXPECT_EQ(args[8].find_first_of("\"$ ", 2), std::string::npos) << "the URI is escaped: " << args[8];
  EXPECT_NE(args[8].find("it%27s%20%22a%22%20%24%28cd%3Btouch"), std::string::npos) << args[8];

  setenv("FAKE_STATUS", "1", 1);  // no file manager answers
  fs::remove(out + "/gdbus.args");
  object_method(wind(o), gensym("showinfinder"));
  EXPECT_EQ(argsOf("xdg-open"), std::vector<std::string>{folder});
  EXPECT_FALSE(fs::exists(std::string(std::getenv("HOME")) + "/pwned"));
}

TEST_F(Workspace, ProgramsRunWithTheEnvironmentOfTheMomentTheyWereAskedFor) {
  TestOwner *o = make();
  o->filepath = gensym(file.c_str());
  // Changed at once after the ask, while the programs start on their thread:
  // they still see the failing file manager and the fake programs' folder.
  setenv("FAKE_STATUS", "1", 1);
  object_method(wind(o), gensym("showinfinder"));
  unsetenv("FAKE_STATUS");
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(argsOf("xdg-open"), std::vector<std::string>{folder});
  EXPECT_TRUE(fs::exists(out + "/gdbus.args"));
}

}  // namespace
}  // namespace zel::test::jw
