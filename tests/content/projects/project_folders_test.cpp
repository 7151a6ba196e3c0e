// The default projects folders with the preference's rules, and the project
// the current event runs for.
#include "tests/content/projects/project_testing.h"

namespace zel::test {
namespace {

using zel::projects::P;

class DefaultFolders : public ProjectWorld {
 protected:
  // The base class sets up the world first, because the folders made here lie inside it. A fatal
  // failure in this method keeps the test body from running, so the tests can rely on user being
  // nonzero and userText being filled.
  void SetUp() override {
    ProjectWorld::SetUp();
    user = path_userzelfolder();
    if (!user) {
      // The user folder is looked up, never made: make it as a user would.
      mkdirs("home/Documents/Zel");
      user = path_userzelfolder();
    }
    ASSERT_NE(user, 0);
    userText = pathname(user);
  }
  // The setter rewrites the text in the buffer it is given, so the text is copied into an array
  // first and the result is returned as a new string. strncpy() adds no terminator when the text
  // fills the space, hence the explicit one. device chooses between the two preferences, 0 for
  // projects and 1 for devices.
  std::string set(const std::string &text, long device = 0) {
    char buffer[MAX_PATH_CHARS];
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    project_setdefaultpotentialpath(buffer, device);
    return buffer;
  }
  short user = 0;
  std::string userText;
};

TEST_F(DefaultFolders, ThePreferenceSetterFollowsItsRules) {
  mkdirs("music");
  // Of these folders, only this one and "mine/Projects" already carry a name that the setter
  // accepts as it stands for device 0.
  mkdirs("old/Zel 6 Projects");
  mkdirs("mine/Projects");
  const std::string docs = pathname(path_userdocfolder());
  struct Case {
    std::string text;
    long device;
    std::string expected;
  };
  // An empty text and "nofolder" both clear the preference. An existing folder gets the standard
  // name appended unless it already ends in an accepted one; "Zel 6 Projects" is accepted for
  // projects but is an ordinary folder for devices. "music/Later" does not exist, so its parent is
  // used and gives music/Projects. With "music/gone" the parent is missing too, and the user
  // folder takes over. The device folder directly under the documents folder is moved to the user
  // folder.
  const Case cases[] = {
      {"", 0, ""},
      {"nofolder", 0, ""},
      {text("music"), 0, text("music") + "/Projects"},
      {text("music"), 1, text("music") + "/Zel for Trelo Devices"},
      {text("mine/Projects"), 0, text("mine/Projects")},
      {text("old/Zel 6 Projects"), 0, text("old/Zel 6 Projects")},
      {text("old/Zel 6 Projects"), 1, text("old/Zel 6 Projects") + "/Zel for Trelo Devices"},
      {text("music/Later"), 0, text("music") + "/Projects"},
      {text("music/Projects"), 0, text("music") + "/Projects"},
      {text("music/gone/Zel 6 Projects"), 0, userText + "/Projects"},
      {docs + "/Zel for Trelo Devices", 1, userText + "/Zel for Trelo Devices"},
      {text("music/Zel for Trelo Devices"), 1, text("music") + "/Zel for Trelo Devices"},
  };
  for (const Case &c : cases) EXPECT_EQ(set(c.text, c.device), c.expected) << c.text << " " << c.device;
}

TEST_F(DefaultFolders, TheDefaultFolderIsMadeInTheUserFolderAndAnEmptyOneGoesAtShutDown) {
  char text[MAX_PATH_CHARS] = "";
  project_getdefaultpotentialpath(text, 0);
  EXPECT_EQ(std::string(text), userText + "/Projects");
  // This call makes the folder. The id asked for two lines below can match only after it, while
  // the device folder, which nobody has made, still gives 0.
  short projects = project_get_defaultpath(nullptr);
  EXPECT_EQ(pathname(projects), userText + "/Projects");
  EXPECT_EQ(project_getdefaultpotentialvol(0), projects);
  EXPECT_EQ(project_getdefaultpotentialvol(1), 0);
  project_shutdown();
  // Started again at once, so that the fixture's teardown and later tests find the projects code
  // running. The lookup below then checks that the shutdown took the empty folder away.
  project_init();
  EXPECT_EQ(path_getpath(user, "Projects", &projects), -1) << "the empty folder was removed";
}

// The Song folder inside keeps the legacy folder from being empty, so the shutdown has to leave it
// in place. The old name is used as it is, with no "/Projects" appended.
TEST_F(DefaultFolders, ALegacyFolderIsKeptAndAFolderWithContentsStays) {
  mkdirs("legacy/Zel 6 Projects/Song");
  set(text("legacy/Zel 6 Projects"));
  EXPECT_EQ(pathname(project_get_defaultpath(nullptr)), text("legacy/Zel 6 Projects"));
  project_shutdown();
  project_init();
  EXPECT_TRUE(exists("legacy/Zel 6 Projects/Song"));
}

TEST_F(DefaultFolders, TheProjectFolderNameOfAProject) {
  mkdirs("Song");
  t_object *x = newProject("Song.tzdv", "Song");
  char name[512];
  // The extension is dropped and " Project" is added: 4 + 8 = 12 characters, not counting the
  // terminator. The name is only text here, as the project's folder remains Song.
  EXPECT_EQ(project_getprojectfoldername(x, name), 12);
  EXPECT_STREQ(name, "Song Project");
  EXPECT_EQ(project_getprojectfolder_impl(x, 1), id("Song"));
}

// ---- the current project

// Every patcher here is a top patcher, as the application's table says of
// patchers without a parent.
class TopPatchers : public zel::DefaultJpatcherInterface {
 public:
  // The object installs itself for its whole lifetime and the destructor resets the interface to
  // null, so no pointer to a dead object stays behind.
  TopPatchers() { set_jpatcher_interface(this); }
  ~TopPatchers() { set_jpatcher_interface(nullptr); }
  t_object *jpatcher_get_toppatcher(t_object *patcher) override { return patcher; }
};

class CurrentProject : public ProjectWorld {
 protected:
  // Most tests here leave their contexts open. They are closed before the world goes, as they
  // refer to objects of that world and would otherwise still be current in the next test.
  void TearDown() override {
    while (eventcontext_get()) eventcontext_end();
    ProjectWorld::TearDown();
  }
  TopPatchers tops;
};

TEST_F(CurrentProject, NoContextGivesNoProject) {
  // A made-up address that is never followed. It differs from null, so the check below proves that
  // the call wrote to top.
  t_object *top = reinterpret_cast<t_object *>(1);
  EXPECT_EQ(event_getproject(&top), nullptr);
  EXPECT_EQ(top, nullptr);
}

TEST_F(CurrentProject, AContextOfAProjectGivesIt) {
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, x);
  // Three contexts without an object lie inside the project's one. The search has to go outwards
  // past all of them.
  for (int i = 0; i < 3; ++i) eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, nullptr);
  EXPECT_EQ(event_getproject(nullptr), x);
}

TEST_F(CurrentProject, APatcherInAProjectGivesItsProjectAndIsTheTopPatcher) {
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  t_object *patcher = patcherFrom(R"({"patcher": {"boxes": [], "lines": []}})");
  ASSERT_NE(patcher, nullptr);
  // The link from a patcher to its project is the entry stored under "project". The inner patcher
  // has none, so the search passes it and top must name the patcher that gave the answer, not the
  // innermost one.
  object_obex_store(patcher, gensym("project"), x);
  t_object *other = patcherFrom(R"({"patcher": {"boxes": [], "lines": []}})");
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, patcher);
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, other);
  t_object *top = nullptr;
  EXPECT_EQ(event_getproject(&top), x);
  EXPECT_EQ(top, patcher);
  // Cleared before the teardown, so the patcher does not keep a pointer to a project that may be
  // freed before it.
  object_obex_store(patcher, gensym("project"), nullptr);
}

TEST_F(CurrentProject, ThePatchersOutsideProjectsGiveNoneAndTheLastTopPatcher) {
  t_object *outer = patcherFrom(R"({"patcher": {"boxes": [], "lines": []}})");
  t_object *inner = patcherFrom(R"({"patcher": {"boxes": [], "lines": []}})");
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, outer);
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, inner);
  t_object *top = nullptr;
  EXPECT_EQ(event_getproject(&top), nullptr);
  // With no project found, top holds the patcher looked at last. The search runs from the
  // innermost context outwards, so that is the one begun first.
  EXPECT_EQ(top, outer);
}

TEST_F(CurrentProject, ClockAndQueueObjectsAnswerThroughTheirOwner) {
  struct Owned {
    t_object ob;
    t_object *owner;
  };
  // Static, because the method below is a lambda without captures, turned into a plain function
  // pointer by the unary plus; it can reach this variable but no ordinary local one.
  static t_object *owner = nullptr;
  // Stand-ins of the classes whose contexts run for another object.
  const auto standIn = [](const char *name) -> t_class * {
    // Each class name occurs twice in the table, so the second use has to find the registered
    // class and not register it again.
    if (t_class *c = class_findbyname(gensym("nobox"), gensym(name))) return c;
    t_class *k = class_new(name, nullptr, nullptr, sizeof(Owned), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Owned *) -> void * { return owner; }), "getowner", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  };
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  owner = patcherFrom(R"({"patcher": {"boxes": [], "lines": []}})");
  object_obex_store(owner, gensym("project"), x);
  struct Case {
    const char *cls;
    long kind;
    bool found;
  };
  // The owner is asked only when class and kind of context belong together: "pipelink" with the
  // scheduler, "rvx_usurp" with the queue. The last two rows use the same objects in another
  // context and must find nothing.
  const Case cases[] = {{"pipelink", EVENTCONTEXT_CLASS_SCHEDULER, true},
                        {"rvx_usurp", EVENTCONTEXT_CLASS_QUEUE, true},
                        {"pipelink", EVENTCONTEXT_CLASS_UI, false},
                        {"rvx_usurp", EVENTCONTEXT_CLASS_SCHEDULER, false}};
  for (const Case &c : cases) {
    auto *o = static_cast<t_object *>(object_alloc(standIn(c.cls)));
    // Makes sure that the rows expecting no project fail to find one because of the context's kind
    // and not for want of the method.
    ASSERT_NE(object_getmethod(o, gensym("getowner")), nullptr) << c.cls;
    eventcontext_begin(c.kind, 0, 0, o);
    EXPECT_EQ(event_getproject(nullptr), c.found ? x : nullptr) << c.cls << " " << c.kind;
    // The context ends before its object is freed and before the next row, which would otherwise
    // still find this one further out.
    eventcontext_end();
    object_free(o);
  }
  object_obex_store(owner, gensym("project"), nullptr);
}

TEST_F(CurrentProject, AFreedObjectInAContextIsPassedOver) {
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, x);
  t_object *gone = newProject("Gone", "Song");
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, gone);
  object_free(gone);
  // The freed project was the last one added to the fixture's list; taking it off keeps the
  // teardown from freeing it a second time.
  made_.pop_back();
  EXPECT_EQ(event_getproject(nullptr), x);
}

TEST_F(CurrentProject, ANewProjectRunsInsideItsOwnContext) {
  t_object *rx = probe("rx");
  gensym("projtest_rx")->s_thing = rx;
  static t_object *seen = nullptr;
  // The open actions run while the project is made.
  struct Asker {
    t_object ob;
  };
  // Built once for the whole run, since the class stays registered under its name. Its method
  // stores the answer in the static variable above, the only way out of a lambda without captures.
  static t_class *c = [] {
    t_class *k = class_new("projtest_asker", nullptr, nullptr, sizeof(Asker), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Asker *) { seen = event_getproject(nullptr); }), "ask", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  t_object *asker = static_cast<t_object *>(object_alloc(c));
  gensym("projtest_asker")->s_thing = asker;
  projectFile("Song", "Song", R"({"name": "Song", "openactions_internal": "; projtest_asker ask"})");
  t_object *x = newProject("Song", "Song");
  // The stored text sends "ask" while newProject() is still at work, so seen was filled before x
  // was known. The next check shows that the context was closed again once the project was made.
  EXPECT_EQ(seen, x);
  EXPECT_EQ(event_getproject(nullptr), nullptr);
  // Unbound before the object is freed, so the symbol never points to freed memory.
  gensym("projtest_asker")->s_thing = nullptr;
  gensym("projtest_rx")->s_thing = nullptr;
  object_free(asker);
}

}  // namespace
}  // namespace zel::test
