// The project class: loading (one object per file), refusals, new projects,
// clones, reloads, the open-projects list, commands, attributes and the
// project file written back after a change.
#include "tests/content/projects/project_testing.h"

namespace zel::test {
namespace {

using zel::projects::P;

// Each test lays out folders and project files through the fixture's helpers, calls the project
// functions or sends a command to the object, then checks the object, the console text, the open
// list or the file on disk. Folders go in as the numbers id() gives for a relative path, while
// real() gives the same place as an absolute path. A project puts some work off: writing its file,
// reloading, freeing itself when its window goes. That work runs in drainQueues(), so whether a
// check stands before or after that call is part of what is tested.
class Projects : public ProjectWorld {};

// The folder needs only to begin with the project's name: "Foo Bar" begins with "Foo", so the
// words after it do no harm.
TEST_F(Projects, AProjectLoadsFromAFolderBeginningWithItsName) {
  projectFile("Foo Bar", "Foo", R"({"name": "Foo"})");
  t_object *x = project_load("Foo.zelproj", id("Foo Bar"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getsym(x, gensym("name")), gensym("Foo"));
  EXPECT_EQ(openProjectNames(), std::vector<std::string>{"Foo"});
}

TEST_F(Projects, AProjectOutsideItsFolderIsRefusedWithBothErrors) {
  projectFile("Bar", "Foo", R"({"name": "Foo"})");
  EXPECT_EQ(project_load("Foo.zelproj", id("Bar")), nullptr);
  // The first message names the project without its extension and the second names the file, so
  // both texts are checked in full.
  EXPECT_TRUE(said("project 'Foo' is probably not in its project folder (which should have the same name)"));
  EXPECT_TRUE(said("to avoid unwanted side effects, project 'Foo.zelproj' will not be loaded."));
  // Null, not an empty list: a refused project must not leave the list bound to its symbol.
  EXPECT_EQ(openProjectList(), nullptr);
}

TEST_F(Projects, LoadingAnOpenFileGivesTheSameObject) {
  projectFile("Song", "Song", "{}");
  t_object *a = project_load("Song.zelproj", id("Song"));
  t_object *b = project_load("Song.zelproj", id("Song"));
  ASSERT_NE(a, nullptr);
  // Comparing the pointers proves something here because a is still alive, so b cannot be a new
  // object at a reused address. Two objects on one file could each write their own state over the
  // other's.
  EXPECT_EQ(a, b);
  EXPECT_EQ(openProjectNames().size(), 1u);
}

TEST_F(Projects, TheOpenListIsBoundWhileItHoldsAProject) {
  projectFile("A", "A", "{}");
  projectFile("B", "B", "{}");
  t_object *a = project_load("A.zelproj", id("A"));
  t_object *b = project_load("B.zelproj", id("B"));
  EXPECT_EQ(openProjectNames(), (std::vector<std::string>{"A", "B"}));
  // Freeing a project takes it off the list itself; no separate close call is needed. The names
  // left keep the order in which they were loaded.
  object_free(a);
  EXPECT_EQ(openProjectNames(), std::vector<std::string>{"B"});
  object_free(b);
  // With the last project the list goes too, and its symbol is unbound, so code that looks the
  // list up must expect null.
  EXPECT_EQ(gensym("##currently_open_projects##")->s_thing, nullptr);
}

TEST_F(Projects, InappropriateFoldersRefuseCreation) {
  mkdirs("work/Desktop");
  short root = 0;
  char name[MAX_PATH_CHARS];
  // The root has no relative path in the fixture's folder tree, so its number comes from the path
  // function instead of id().
  ASSERT_EQ(path_frompathname("Root:/", &root, name), 0);
  for (short folder : {id("home"), id("work/Desktop"), root}) {
    // Empties the captured console, so that the messages for one folder cannot satisfy the checks
    // for the next.
    console.take();
    EXPECT_EQ(project_new(gensym("X"), folder, 0), nullptr) << folder;
    // The text stops at the parenthesis, so the check does not depend on how the location after it
    // is written.
    EXPECT_TRUE(said("The project 'X' appears to have been moved to an inappropriate location (")) << dump();
    EXPECT_TRUE(said("Please put the X.zelproj file back in its original enclosing folder and try again.")) << dump();
  }
}

TEST_F(Projects, AProjectWithoutANameIsRefused) {
  mkdirs("P");
  // The folder exists and is an ordinary one, so the empty name alone causes the refusal.
  EXPECT_EQ(project_new(gensym(""), id("P"), 0), nullptr);
  EXPECT_TRUE(said("a project without a name is like a day without sunshine. fatal."));
}

TEST_F(Projects, ANewProjectTakesTheFirstFreeName) {
  // Neither folder holds a project file: a folder of that name is enough to make the name count as
  // taken. The search goes Song, Song-1, Song-2 and stops at the first one free.
  mkdirs("parent/Song");
  mkdirs("parent/Song-1");
  // A writable buffer with room to spare, since the name finally used is written back into it with
  // its number added.
  char name[2048] = "Song";
  t_object *x = project_newatpath(name, id("parent"), 0, 0);
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(name, "Song-2");
  EXPECT_TRUE(said("The project Song already exists. Using the name Song-2 instead"));
  EXPECT_TRUE(exists("parent/Song-2/Song-2.zelproj"));
  EXPECT_EQ(openProjectNames(), std::vector<std::string>{"Song-2"});
}

TEST_F(Projects, ACloneDropsTheFirstSearchPathEntryAndOpensWithoutItems) {
  mkdirs("lib");
  // Entry 0 points to a folder that exists and entry 1 to one that does not. The clone must drop
  // the first by its position, not because its folder is missing.
  projectFile("Song", "Song", R"({"name": "Song", "searchpath": {
    "0": {"bootpath": "Root:)" + real("lib") + R"(", "label": "a"},
    "1": {"bootpath": "Root:/gone", "label": "b"}}})");
  mkdirs("copies");
  t_object *x = newProject("Song", "Song");
  t_object *c = made(project_clone(x, gensym("Tune"), id("copies")));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(P(c)->noOpenOnLoad);
  EXPECT_TRUE(P(c)->noFileDatabase);
  t_dictionary *d = nullptr;
  // Reads the clone's file from disk, as the object in memory could differ from it. The dictionary
  // belongs to the test, which frees it below.
  ASSERT_EQ(dictionary_read("Tune.zelproj", id("copies/Tune"), &d), KERR_NONE);
  t_symbol *name = nullptr;
  dictionary_getsym(d, gensym("name"), &name);
  EXPECT_EQ(name, gensym("Tune"));
  // The entry left keeps its old key "1"; the clone does not renumber it to "0".
  EXPECT_EQ(keys(sub(d, "searchpath")), std::vector<std::string>{"1"});
  object_free(d);
  // The project file is renamed in the copy, so no second project file under the old name may stay
  // beside it.
  EXPECT_FALSE(exists("copies/Tune/Song.zelproj"));
}

TEST_F(Projects, ACloneWhoseFileCannotBeReadLeavesNoCopy) {
  mkdirs("Song");
  mkdirs("copies");
  t_object *x = newProject("Song", "Song");
  ASSERT_NE(x, nullptr);
  // Nothing changed, so the copy is made from the broken file as it is.
  touch("Song/Song.zelproj", "{ broken");
  EXPECT_EQ(project_clone(x, gensym("Tune"), id("copies")), nullptr);
  // The folder is copied before its project file is read, so a failed read has to take the whole
  // copy away again.
  EXPECT_FALSE(exists("copies/Tune"));
}

TEST_F(Projects, ReloadingLoadsTheFileAgainAsANewObject) {
  projectFile("Song", "Song", R"({"name": "Song", "browsertext": "one"})");
  t_object *x = project_load("Song.zelproj", id("Song"));
  ASSERT_NE(x, nullptr);
  // Changes the file behind the open object's back. If the reload kept the values in memory, or
  // wrote them out first, "one" would come back below.
  projectFile("Song", "Song", R"({"name": "Song", "browsertext": "two"})");
  t_atom result;
  EXPECT_EQ(object_commandenabled(x, gensym("reloadproject")), 1);
  // The command only queues the reload. After the queues have run, the old object is gone and x
  // must not be used.
  object_handlecommand(x, gensym("reloadproject"), 0, nullptr, &result);
  drainQueues();
  // The new object may well take the old one's memory: what it read tells.
  ASSERT_EQ(openProjectNames(), std::vector<std::string>{"Song"});
  t_object *again = static_cast<t_object *>(linklist_getindex(openProjectList(), 0));
  EXPECT_EQ(object_attr_getsym(again, gensym("browsertext")), gensym("two"));
}

TEST_F(Projects, ADocumentThatRefusesToCloseAbandonsTheReload) {
  projectFile("Song", "Song", "{}");
  t_object *x = project_load("Song.zelproj", id("Song"));
  // A probe answers "wclose" by recording it, and stays.
  t_object *doc = probe("doc");
  // The item is made to look open by hand, so the project's count of open items has to be raised
  // by hand as well.
  auto *s = item(x, "a.zelpat", "patcher");
  s->openDocument = doc;
  P(x)->openItems = 1;
  t_atom result;
  object_handlecommand(x, gensym("reloadproject"), 0, nullptr, &result);
  drainQueues();
  EXPECT_TRUE(zel::projects::isAlive(P(x)));
  EXPECT_EQ(s->openDocument, doc);
  // Undoes both fields together, so that the project finds no open document when it is freed
  // later.
  s->openDocument = nullptr;
  P(x)->openItems = 0;
}

TEST_F(Projects, AFreeLaterFindsTheProjectGoneAndDoesNothing) {
  projectFile("Song", "Song", "{}");
  t_object *x = project_load("Song.zelproj", id("Song"));
  // The project window goes: the project frees itself later...
  t_object *window = probe("window");
  // The project must know the window as its own, or the "free" notice below would concern some
  // other object.
  P(x)->windowPatcher = window;
  zel::projects::P(x);
  object_method(x, gensym("notify"), gensym(""), gensym("free"), window, nullptr);
  // ...but is freed first, and a new project may take its memory.
  object_free(x);
  t_object *next = project_load("Song.zelproj", id("Song"));
  // The queued free runs only now. If it went by the address alone it could free the new project,
  // so it has to tell that the one it was meant for is gone.
  drainQueues();
  EXPECT_TRUE(zel::projects::isAlive(P(next)));
  EXPECT_EQ(openProjectNames(), std::vector<std::string>{"Song"});
}

TEST_F(Projects, ShowProjectFolderRevealsTheFolder) {
  struct Workspace {
    t_object ob;
  };
  static std::vector<long> revealed;
  // Registered once for the whole process, since a class stays registered after the test. If a
  // class of that name exists already, it is left alone and the test is skipped.
  static bool registered = [] {
    if (class_findbyname(gensym("nobox"), gensym("workspace"))) return false;
    t_class *k = class_new("workspace", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("nobox"), gensym("workspace")));
                           }),
                           nullptr, sizeof(Workspace), nullptr, 0);
    // The plus sign turns the lambda into a plain function pointer, which allows no captures. That
    // is why the list of folders is static.
    class_addmethod(k, zel::asMethod(+[](Workspace *, long vol, const char *) { revealed.push_back(vol); }),
                    "revealinfinder", atomtype_cant, 0);
    return class_register(gensym("nobox"), k) == KERR_NONE;
  }();
  if (!registered) GTEST_SKIP() << "the real workspace class is registered here";
  // Being static, the list would carry entries over when the test runs again in the same process.
  revealed.clear();
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  t_atom result;
  EXPECT_EQ(object_handlecommand(x, gensym("showprojectfolder"), 0, nullptr, &result), KERR_NONE);
  EXPECT_EQ(revealed, std::vector<long>{id("Song")});
}

TEST_F(Projects, ShowOpenActionsMakesTheFileAndOpensItInTheTextEditor) {
  // Takes the text editor's place for the length of the test. The destructor unsets it, so no
  // later call reaches an object that no longer exists.
  struct Editor : zel::DefaultJedInterface {
    Editor() { set_jed_interface(this); }
    ~Editor() { set_jed_interface(nullptr); }
    t_zel_err jed_openfile(const char *name, short path) override {
      // The name is copied into a string, so the record does not depend on the caller's buffer
      // lasting.
      opened.push_back({name, path});
      return KERR_NONE;
    }
    std::vector<std::pair<std::string, short>> opened;
  } editor;
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  t_atom result;
  EXPECT_EQ(object_handlecommand(x, gensym("showopenactions"), 0, nullptr, &result), KERR_NONE);
  EXPECT_TRUE(exists("Song/openactions.txt"));
  t_fourcc type = 0;
  EXPECT_EQ(path_getzelfiletype("openactions.txt", id("Song"), &type), 0);
  EXPECT_EQ(type, zel::files::fourcc("TEXT"));
  ASSERT_EQ(editor.opened.size(), 1u);
  EXPECT_EQ(editor.opened[0], (std::pair<std::string, short>{"openactions.txt", id("Song")}));
}

TEST_F(Projects, SavecollSaysItBuildsNothingAndDupeprojectAnswersOne) {
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  t_atom result;
  // Set to 0 first, so that the 1 read afterwards must come from the command.
  atom_setlong(&result, 0);
  object_handlecommand(x, gensym("savecoll"), 0, nullptr, &result);
  EXPECT_EQ(atom_getlong(&result), 1);
  EXPECT_FALSE(said("Successfully built"));
  EXPECT_TRUE(said("building a collective from project Song is not offered"));
  atom_setlong(&result, 0);
  object_handlecommand(x, gensym("dupeproject"), 0, nullptr, &result);
  EXPECT_EQ(atom_getlong(&result), 1);
}

TEST_F(Projects, CommandsAreEnabledAsTheProjectAllows) {
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  // A device project with no folder of its own. Commands that work on the project's folder or file
  // are disabled for it, the others are not.
  t_object *device = made(project_new(gensym("dev"), zel::projects::kNoFolder, 0));
  struct Case {
    const char *command;
    long withFolder, device;
  };
  const Case cases[] = {{"showprojectfolder", 1, 0}, {"showprojectinspector", 1, 1}, {"showopenactions", 1, 0},
                        {"consolidate", 1, 0},       {"savecoll", 1, 1},             {"dupeproject", 1, 0},
                        {"reloadproject", 1, 0},     {"projectviewmode", 1, 1},      {"addnewfile", 1, 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(object_commandenabled(x, gensym(c.command)), c.withFolder) << c.command;
    EXPECT_EQ(object_commandenabled(device, gensym(c.command)), c.device) << c.command;
  }
  // Neither 0 nor 1, so a check mark that was never filled in would show.
  t_atom_long check = -1;
  object_method(x, gensym("updatecommand"), gensym("projectviewmode"), &check);
  EXPECT_EQ(check, 0);
  t_atom result;
  // The command toggles the view mode: the mark goes from 0 to 1, and it is the object's state
  // that "updatecommand" reports.
  object_handlecommand(x, gensym("projectviewmode"), 0, nullptr, &result);
  object_method(x, gensym("updatecommand"), gensym("projectviewmode"), &check);
  EXPECT_EQ(check, 1);
}

TEST_F(Projects, TheInspectorHooksGiveTitleWidthAndSize) {
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  auto *title = static_cast<t_symbol *>(object_method(x, gensym("inspector_title")));
  EXPECT_EQ(title, gensym("Project Inspector"));
  // Has just the one attribute the hook sets; the hook reaches it by name, so the rest of a real
  // inspector is not needed.
  struct Inspector {
    t_object ob;
    t_atom_long nameWidth;
  };
  static t_class *c = [] {
    t_class *k = class_new("projtest_inspector", nullptr, nullptr, sizeof(Inspector), nullptr, 0);
    class_addattr(k, attr_offset_new("name_width", gensym("long"), 0, nullptr, nullptr, offsetof(Inspector, nameWidth)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *inspector = static_cast<t_object *>(object_alloc(c));
  object_method(x, gensym("inspector_customize"), inspector);
  EXPECT_EQ(object_attr_getlong(inspector, gensym("name_width")), 260);
  object_free(inspector);
  t_rect r = {0, 0, 0, 0};
  object_method(x, gensym("inspector_rect"), &r);
  EXPECT_EQ(r.width, 400);
  EXPECT_EQ(r.height, 280);
}

TEST_F(Projects, AttributesCarryTheirLabelsStylesAndEnumTexts) {
  mkdirs("Song");
  t_object *x = newProject("Song", "Song");
  // Reads a property of an attribute as text and joins several values with a bar, so three enum
  // texts become "Manual|Ascending|Descending". An absent property gives an empty string. The
  // atoms are allocated by the call and freed here.
  const auto text = [x](const char *attr, const char *key) {
    long n = 0;
    t_atom *a = nullptr;
    std::string out;
    if (object_attr_attr_getvalueof(x, gensym(attr), gensym(key), &n, &a) == KERR_NONE)
      for (long i = 0; i < n; ++i) out += (i ? "|" : "") + std::string(atom_getsym(a + i)->s_name);
    if (a) sysmem_freeptr(a);
    return out;
  };
  EXPECT_EQ(text("autoorganize", "label"), "Keep Project Folder Organized");
  EXPECT_EQ(text("autoorganize", "style"), "onoff");
  EXPECT_EQ(text("browsertext", "label"), "Annotation");
  EXPECT_EQ(text("browsertext", "style"), "text_onesymbol");
  EXPECT_EQ(text("sortmode", "enumvals"), "Manual|Ascending|Descending");
  EXPECT_EQ(text("devpathtype", "enumvals"), "disabled|relative to device|absolute");
  EXPECT_EQ(text("tzdvtype", "enumvals"), "None|Audio|MIDI|Instrument|MIDI Generator|MIDI Transformation");
  EXPECT_EQ(text("readonly", "label"), "Zel for Trelo Device is read only");
  EXPECT_EQ(text("includepackages", "category"), "#Zel for Trelo");
  EXPECT_EQ(object_attr_getlong(x, gensym("viewmode")), 0);
  EXPECT_STREQ(object_attr_getsym(x, gensym("filepath"))->s_name, (real("Song") + "/Song.zelproj").c_str());
}

TEST_F(Projects, AChangeIsWrittenToTheProjectFileOnce) {
  // Starts at 0, so that setting 1 is a real change.
  projectFile("Song", "Song", R"({"name": "Song", "autolocalize": 0})");
  t_object *x = newProject("Song", "Song");
  const std::string before = bytes("Song/Song.zelproj");
  object_attr_setlong(x, gensym("autolocalize"), 1);
  object_attr_setsym(x, gensym("browsertext"), gensym("note"));
  // Two attributes have changed, yet the file is still as it was: a change only marks the project,
  // and both go out in one write from the queue.
  EXPECT_EQ(bytes("Song/Song.zelproj"), before) << "written later, once";
  drainQueues();
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictionary_read("Song.zelproj", id("Song"), &d), KERR_NONE);
  t_atom_long v = 0;
  dictionary_getlong(d, gensym("autolocalize"), &v);
  EXPECT_EQ(v, 1);
  t_symbol *note = nullptr;
  dictionary_getsym(d, gensym("browsertext"), &note);
  EXPECT_EQ(note, gensym("note"));
  object_free(d);
}

TEST_F(Projects, AChangeNotYetWrittenIsWrittenWhenTheProjectIsFreed) {
  projectFile("Song", "Song", R"({"name": "Song"})");
  t_object *x = project_load("Song.zelproj", id("Song"));
  object_attr_setlong(x, gensym("sortmode"), 2);
  // The queues have not run, so freeing must itself write what is pending.
  object_free(x);
  // Matches the writer's spacing around the colon, so a change in how dictionaries are formatted
  // fails here too.
  EXPECT_NE(bytes("Song/Song.zelproj").find("\"sortmode\" : 2"), std::string::npos);
}

TEST_F(Projects, ReadingAProjectWritesNothing) {
  // No a.zelpat is made on disk, so an item without its file is no reason to write either. The
  // text has no space before its colons, unlike the writer's output, so even a rewrite with equal
  // content would show.
  const std::string text = R"({"name": "Song", "contents": {"patchers": {"a.zelpat": {"kind": "patcher"}}}})";
  projectFile("Song", "Song", text);
  t_object *x = project_load("Song.zelproj", id("Song"));
  drainQueues();
  object_free(x);
  EXPECT_EQ(bytes("Song/Song.zelproj"), text);
}

}  // namespace
}  // namespace zel::test
