// Text preference files: writing them line by line and running them back,
// with only the messages their owners allowed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/textpreferences_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

// An application object that writes down what reaches it.
struct Receiver {
  // This header must stay the first member: the same address is used as a Receiver by the fixture
  // and as a t_object when it is bound to a symbol and freed.
  t_object ob;
  // Points at a list owned by the fixture. The object does not own it, and it has to be set before
  // the first message arrives.
  std::vector<std::string> *heard;
};

// Registered for variable arguments, so the selector comes in as s and one function can serve four
// messages. The default path is read while the message runs, so the recorded line also tells which
// folder was the default at that moment. "sptest_pref 42;" is recorded as "sptest_pref 42 (default
// N)", N being the path id.
void heard(Receiver *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (long i = 0; i < argc; ++i) line += std::string(" ") + atom_string(&argv[i]);
  line += " (default " + std::to_string(path_getdefault()) + ")";
  x->heard->push_back(line);
}

// The lookup comes first so that later tests in the same process reuse the registered class. The
// class does understand sptest_forbidden, so when that message is absent from a list it was held
// back, not merely unknown to the object.
t_class *receiverClass() {
  if (t_class *c = class_findbyname(gensym("nobox"), gensym("sptest_receiver"))) return c;
  t_class *c = class_new("sptest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
  for (const char *selector : {"sptest_pref", "sptest_forbidden", "setoption", "sptest_rect"})
    class_addmethod(c, reinterpret_cast<method>(heard), selector, atomtype_gimme, 0);
  class_register(gensym("nobox"), c);
  return c;
}

std::string fixture(const std::string &name) {
  const char *dir = std::getenv("ZEL_TEST_FIXTURES");
  return std::string(dir ? dir : "tests/fixtures") + "/" + name;
}

std::string contents(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TextPreferences : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    ASSERT_EQ(obex_init(), KERR_NONE);
    PathWorld::SetUp();
    startPaths();
    ASSERT_EQ(preferences_path(nullptr, 1, &settings_), 0);
    for (const char *name : {"zel", "sptest_other"}) {
      auto *r = static_cast<Receiver *>(object_alloc(receiverClass()));
      // Of the two names only "zel" starts with z, so it records into app_, and sptest_other
      // records into other_.
      r->heard = name[0] == 'z' ? &app_ : &other_;
      gensym(name)->s_thing = &r->ob;
      bound_.push_back(r);
    }
  }
  void TearDown() override {
    // The symbols are unbound before the objects are freed, so that neither name is left pointing
    // at released memory.
    for (const char *name : {"zel", "sptest_other"}) gensym(name)->s_thing = nullptr;
    for (Receiver *r : bound_) freeobject(&r->ob);
    zel::files::textpreferences_reset_for_tests();
    PathWorld::TearDown();
  }

  // Turns the settings path id into a system path by cutting the five characters "Root:" off the
  // front. "Root:/tmp/x" with "p.txt" becomes "/tmp/x/p.txt".
  std::string settingsFile(const std::string &name) const {
    return pathname(settings_).substr(std::string("Root:").size()) + "/" + name;
  }
  // Keeps error posts only. A post of another kind, such as the bug post for the old fallback,
  // does not show up here and has to be read from console_ directly.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const auto &line : console_.take())
      if (line.kind == postkind_error) out.push_back(line.text);
    return out;
  }
  std::string expectDefault() const { return " (default " + std::to_string(settings_) + ")"; }

  zel::test::TestConsole console_;
  short settings_ = 0;
  std::vector<std::string> app_, other_;
  std::vector<Receiver *> bound_;
};

TEST_F(TextPreferences, WrittenLinesReadBackAsMessagesToTheApplication) {
  t_binbuf *list = textpreferences_open();
  ASSERT_NE(list, nullptr);
  // The receiver is not passed: this call writes "zel" in front, while addraw below takes its
  // receiver as the first argument. The option and rectangle calls also write to "zel".
  textpreferences_add(list, "sl", gensym("sptest_pref"), 42);
  textpreferences_addraw(list, "ssf", gensym("sptest_other"), gensym("sptest_pref"), 0.5);
  textpreferences_addoption(list, "sl", gensym("usesearchpath"), 1);
  textpreferences_addrect(list, "sptest_rect", 1, 2, 300, 400);
  ASSERT_EQ(textpreferences_close(list, "prefs.txt", settings_), 0);
  EXPECT_EQ(contents(settingsFile("prefs.txt")),
            "zel sptest_pref 42;\n"
            "sptest_other sptest_pref 0.5;\n"
            "zel setoption usesearchpath 1;\n"
            "zel sptest_rect 1 2 300 400;\n");

  for (auto [receiver, selector] : {std::pair{"zel", "sptest_pref"}, {"sptest_other", "sptest_pref"},
                                    {"zel", "setoption"}, {"zel", "sptest_rect"}})
    textpreferences_allow(gensym(receiver), gensym(selector));
  EXPECT_EQ(textpreferences_read("prefs.txt", 0, 0), 0);
  const std::string d = expectDefault();
  EXPECT_EQ(app_, (std::vector<std::string>{"sptest_pref 42" + d, "setoption usesearchpath 1" + d,
                                            "sptest_rect 1 2 300 400" + d}));
  // The file holds 0.5. The second decimal comes from the text that atom_string makes of the
  // float, not from the file.
  EXPECT_EQ(other_, (std::vector<std::string>{"sptest_pref 0.50" + d}));
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(TextPreferences, MessagesNobodyAllowedAreRefusedAndNeverSent) {
  std::filesystem::copy_file(fixture("searchpath/foreign.txt"), settingsFile("foreign.txt"));
  textpreferences_allow(gensym("zel"), gensym("sptest_pref"));
  // Refused messages do not make the read fail. The result is still 0, and messages after a
  // refused one are still run.
  EXPECT_EQ(textpreferences_read("foreign.txt", 0, 0), 0);
  const std::string d = expectDefault();
  EXPECT_EQ(app_, (std::vector<std::string>{"sptest_pref 1" + d, "sptest_pref 3" + d, "sptest_pref 6" + d}));
  // Allowed to one receiver is not allowed to another.
  EXPECT_EQ(other_, std::vector<std::string>{});
  const std::string r = "\" refused in a preference file";
  // One error is posted per refused message, in file order, quoting the receiver and selector. A
  // message that starts with a number and one with no selector at all are refused the same way.
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "foreign.txt: message \"zel sptest_forbidden" + r,
                          "foreign.txt: message \"sptest_other sptest_pref" + r,
                          "foreign.txt: message \"zel sptest_forbidden" + r,
                          "foreign.txt: message \"5 sptest_pref" + r,
                          "foreign.txt: message \"zel" + r,
                      }));
}

TEST_F(TextPreferences, ANonZeroPathRunsNothing) {
  std::filesystem::copy_file(fixture("searchpath/foreign.txt"), settingsFile("foreign.txt"));
  textpreferences_allow(gensym("zel"), gensym("sptest_pref"));
  // The file exists and its message is allowed, so the empty list can only come from the non-zero
  // path argument. The call still reports 0.
  EXPECT_EQ(textpreferences_read("foreign.txt", settings_, 0), 0);
  EXPECT_EQ(app_, std::vector<std::string>{});
}

TEST_F(TextPreferences, AMissingFileFailsOrFallsBack) {
  EXPECT_EQ(textpreferences_read("none.txt", 0, 0), -1);
  EXPECT_EQ(console_.take(), std::vector<zel::test::ConsoleLine>{});
  // With the last argument set, the missing file also produces one post of kind bug, but the
  // result stays -1.
  EXPECT_EQ(textpreferences_read("none.txt", 0, 1), -1);
  const auto lines = console_.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_bug);
  EXPECT_EQ(lines[0].text, "textprefernces_default: not longer supported");
  EXPECT_EQ(textpreferences_read(nullptr, 0, 0), -1);
}

TEST_F(TextPreferences, TheDefaultPathComesBackAfterTheRun) {
  mkdirs("work/sub");
  // The second argument brings in sub-folders, so the list holds two ids, work and work/sub.
  path_setdefault(id("work"), 1);
  ASSERT_EQ(zel::test::listIds(zel::files::g_path_pathlist_default).size(), 2u);
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // read below opens the file.
  std::ofstream(settingsFile("p.txt")) << "zel sptest_pref;\n";
  textpreferences_allow(gensym("zel"), gensym("sptest_pref"));
  EXPECT_EQ(textpreferences_read("p.txt", 0, 0), 0);
  EXPECT_EQ(app_, std::vector<std::string>{"sptest_pref" + expectDefault()});
  // The folder alone, without its sub-folders.
  EXPECT_EQ(zel::test::listIds(zel::files::g_path_pathlist_default), std::vector<short>{id("work")});
}

TEST_F(TextPreferences, AFailedWriteLeavesTheOldFile) {
  // A name that leaves no room for the temporary name beside it.
  const std::string name(255, 'p');
  // 255 bytes is the usual Linux limit for one file name. This direct write therefore succeeds,
  // while a longer name in the same folder cannot be created.
  std::ofstream(settingsFile(name)) << "zel sptest_pref 1;\n";
  t_binbuf *list = textpreferences_open();
  textpreferences_add(list, "sl", gensym("sptest_pref"), 2);
  EXPECT_NE(textpreferences_close(list, name.c_str(), settings_), 0);
  EXPECT_EQ(contents(settingsFile(name)), "zel sptest_pref 1;\n");
  EXPECT_FALSE(errors().empty());
  // A null list is reported as a failure too.
  EXPECT_NE(textpreferences_close(nullptr, "x.txt", settings_), 0);
}

TEST_F(TextPreferences, ANewFileReplacesTheOldOne) {
  std::ofstream(settingsFile("r.txt")) << "zel sptest_pref 1;\nzel sptest_pref 2;\n";
  t_binbuf *list = textpreferences_open();
  // With only a selector in the format the line has no arguments, so the file ends up as "zel
  // sptest_pref;".
  textpreferences_add(list, "s", gensym("sptest_pref"));
  ASSERT_EQ(textpreferences_close(list, "r.txt", settings_), 0);
  EXPECT_EQ(contents(settingsFile("r.txt")), "zel sptest_pref;\n");
  // Nothing is left beside it.
  size_t files = 0;
  // An empty name gives the settings folder itself. Only regular files are counted, so the
  // expected 1 is r.txt alone.
  for (const auto &entry : std::filesystem::directory_iterator(settingsFile("")))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

}  // namespace
