// The duplicate-project client of the save-by-name bar: the proposed name,
// the texts, the clone on Return, names that are refused, the pause after
// a bar disappears and the clean-up.
#include <chrono>
#include <filesystem>

#include "content/projects/projectstate_testing.h"
#include "content/projects/projectsave.h"
#include "tests/content/projects/project_testing.h"
#include "zel/host/method.h"
#include "zel/host/jmenu.h"
#include "zel/jmenu.h"

namespace zel::test {
namespace {

// A stand-in for the patcher view: it takes the client as the frame's bar
// does (asking its count) and hears "commandupdate".
struct View {
  t_object ob;
  // Zero makes the view refuse the bar, so a test can see what happens to a client that no one
  // takes.
  long takes;
  t_object *client;
  long count, updates;
};

t_class *viewClass() {
  // Built on first use and kept for the whole process, so the class is registered once however
  // many tests ask for it.
  static t_class *c = [] {
    t_class *k = class_new("projsavetestview", nullptr, nullptr, sizeof(View), nullptr, 0);
    // The unary plus turns the lambda into a plain function pointer, the form asMethod is given
    // elsewhere in these tests. It works only while the lambda captures nothing.
    class_addmethod(k, zel::asMethod(+[](View *x, t_object *saver) -> long {
                      if (!x->takes) return 0;
                      x->client = saver;
                      object_method(saver, gensym("getcount"), &x->count);
                      return 1;
                    }),
                    "showsavebyname", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](View *x) { ++x->updates; }), "commandupdate", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Milliseconds since the epoch by the system clock, the scale on which the client is told when its
// bar disappeared.
long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class ProjectSave : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    projectsave_initclass();
    // The time of the last disappearance outlives a single test. Without this reset, a test run
    // within a second of the pause test would get no client.
    zel::projects::projectsaveSetDisappearedForTests(0);
    mkdirs("Projects/Song");
    projectFile("Projects/Song", "Song", R"({"name": "Song"})");
    touch("Projects/Song/patchers/main.zelpat", "{}");
    char text[MAX_PATH_CHARS];
    std::snprintf(text, sizeof(text), "%s", this->text("Projects").c_str());
    // Set before the project is made; the assertion below confirms that the project took this
    // folder as its default path.
    project_setdefaultpotentialpath(text, 0);
    x = newProject("Song", "Projects/Song");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(static_cast<short>(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getdefaultpath")))), id("Projects"));
    view = static_cast<View *>(object_alloc(viewClass()));
    view->takes = 1;
  }
  void TearDown() override {
    // Cleanup sends "commandupdate" to the view, so it has to run while the view still exists.
    if (client) object_method(client, gensym("cleanup"));
    object_free(&view->ob);
    ProjectWorld::TearDown();
  }
  t_object *open() {
    client = projectsave_new(&view->ob, &view->ob, gensym("dupeproject"), x);
    return client;
  }
  // The proposed text is a sysmem block that belongs to the caller, so it is copied and freed. The
  // strings read by said() are only borrowed.
  std::string proposed() {
    char *text = nullptr;
    object_method(client, gensym("gettext"), &text);
    std::string out = text ? text : "(none)";
    sysmem_freeptr(text);
    return out;
  }
  std::string said(const char *selector) {
    auto *t = static_cast<const char *>(object_method(client, gensym(selector)));
    return t ? t : "(none)";
  }
  void cleanup() {
    object_method(client, gensym("cleanup"));
    // The client is finished after "cleanup". Forgetting it here keeps TearDown from sending the
    // message a second time.
    client = nullptr;
  }

  t_object *x = nullptr;
  View *view = nullptr;
  t_object *client = nullptr;
};

TEST_F(ProjectSave, TheFirstFreeCopyNameIsProposed) {
  mkdirs("Projects/Song Copy");
  mkdirs("Projects/Song Copy 1");
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(view->client, client);
  EXPECT_EQ(view->count, 1);
  // "Song Copy" and "Song Copy 1" both exist as folders, so the count goes on to 2.
  EXPECT_EQ(proposed(), "Song Copy 2");
  EXPECT_EQ(said("savebynamedescriptionstring"), "Duplicate Project");
  t_symbol *cmd = nullptr;
  object_method(client, gensym("getcmd"), &cmd);
  EXPECT_EQ(cmd, gensym("dupeproject"));
}

TEST_F(ProjectSave, ReturnClonesUnderTheTypedNameOnce) {
  ASSERT_NE(open(), nullptr);
  object_method(client, gensym("savebynamereturnkey"), "Remix");
  EXPECT_TRUE(std::filesystem::exists(real("Projects/Remix/Remix.zelproj")));
  EXPECT_TRUE(std::filesystem::exists(real("Projects/Remix/patchers/main.zelpat")));
  EXPECT_EQ(said("savebynamesuccessstring"), "Project Duplicated!");
  // The clone was freed: only the original is open.
  EXPECT_EQ(openProjectNames(), std::vector<std::string>{});
}

TEST_F(ProjectSave, NamesThatWouldLoseAProjectOrLeaveTheFolderAreRefused) {
  mkdirs("Projects/Other");
  touch("Projects/Other/keep.txt", "mine");
  const std::pair<const char *, const char *> table[] = {
      {"", "Not Duplicated: No Name"},         {"Other", "Not Duplicated: Name Taken"},
      {"..", "Not Duplicated: Invalid Name"},  {".", "Not Duplicated: Invalid Name"},
      {"../Out", "Not Duplicated: Invalid Name"}, {"a/b", "Not Duplicated: Invalid Name"},
  };
  for (const auto &[name, text] : table) {
    // Each name gets a new client. Cleaning up does not by itself start the pause, which takes a
    // "disappeartime" message, so the next open() succeeds at once.
    ASSERT_NE(open(), nullptr) << name;
    object_method(client, gensym("savebynamereturnkey"), name);
    EXPECT_EQ(said("savebynamesuccessstring"), text) << name;
    cleanup();
  }
  EXPECT_EQ(bytes("Projects/Other/keep.txt"), "mine");
  // "../Out" would have landed beside "Projects" and "a/b" in a subfolder of it, so both places
  // are checked.
  EXPECT_FALSE(std::filesystem::exists(real("Out")));
  EXPECT_FALSE(std::filesystem::exists(real("Projects/a")));
}

TEST_F(ProjectSave, NoNewBarWithinASecondOfTheLastOnesDisappearance) {
  ASSERT_NE(open(), nullptr);
  object_method(client, gensym("disappeartime"), static_cast<long long>(nowMs()));
  cleanup();
  EXPECT_EQ(open(), nullptr);
  // 1500 ms ago is past the one-second pause, so the bar may come up again without the test having
  // to wait.
  zel::projects::projectsaveSetDisappearedForTests(nowMs() - 1500);
  EXPECT_NE(open(), nullptr);
}

TEST_F(ProjectSave, WithoutABarNoClientIsLeftBehind) {
  view->takes = 0;
  EXPECT_EQ(open(), nullptr);
  EXPECT_EQ(view->client, nullptr);
}

TEST_F(ProjectSave, CleanupTurnsTheCommandOffAndUpdatesTheWindow) {
  zel::uikit::menus::jmenu_init();
  // Commands are registered for the whole process, so one that is already there is kept.
  if (!jcommand_lookup(gensym("dupeproject")))
    zel::uikit::menus::jcommand_new(gensym("dupeproject"), gensym("Duplicate Project"), nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, 0, nullptr);
  ASSERT_NE(open(), nullptr);
  long state = -1;
  jmenu_command_getstate(gensym("dupeproject"), &state);
  EXPECT_EQ(state, 1) << "checked while the bar is up";
  cleanup();
  EXPECT_EQ(view->updates, 1);
  jmenu_command_getstate(gensym("dupeproject"), &state);
  EXPECT_EQ(state, 0);
}

}  // namespace
}  // namespace zel::test
