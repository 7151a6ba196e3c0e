// A patcher's own dependency list and its saved form, the computed cache a
// top-level patcher writes, the externals its boxes use, and the patcher's
// "dependency" message with its dump and collective build.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/zelapp_interfaces.h"
#include "kernel/core/interface_defaults.h"
#include "tests/content/projects/project_testing.h"
#include "zel/collective.h"
#include "zel/dictionary_access.h"
#include "zel/fileformat.h"
#include "zel/fileusage.h"
#include "zel/host/method.h"
#include "zel/host/patcherdependencies.h"
#include "zel/interface.h"
#include "zel/jpatcher_document.h"
#include "zel/projects.h"
#include "zel/searchpath.h"
#include "zel/service_tables.h"

namespace zel::test {
namespace {

// "reporter": tells the dependency list of the files named in the global
// list, each with the folder given (so files outside the search path can be
// reported as a collector would find them).
std::vector<std::pair<std::string, short>> &reported() {
  // Built on the first call and shared by every test in the process. The fixture's SetUp clears
  // it, so that files one test reports do not turn up in the next.
  static std::vector<std::pair<std::string, short>> files;
  return files;
}

t_class *reporterClass() {
  // The static initialiser runs once, so the class is registered a single time however many tests
  // call this. The constructor finds the class by name because a lambda turned into a plain
  // function pointer cannot capture k.
  static t_class *c = [] {
    t_class *k = class_new("reporter", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("reporter")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, t_binbuf *list) {
                      // The vector is read each time a list is gathered, not when the box is made.
                      // A test can therefore fill it before or after building the patcher, and can
                      // tell a fresh gathering from a reused list.
                      for (const auto &[name, folder] : reported())
                        fileusage_addfile(list, 0, name.c_str(), folder);
                    }),
                    "fileusage", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

// A class that lives in a plug-in file of its own (its class has a folder).
t_class *pluginClass(short folder) {
  // The folder is captured on the first call. A later call returns the same class and ignores its
  // argument.
  static t_class *c = [folder] {
    t_class *k = class_new("zeldepplug", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("zeldepplug")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("box"), k);
    // This folder is what sets the class apart from "reporter", which is registered the same way
    // but never given one. The plug-in test rests on that difference.
    class_setpath(k, folder);
    return k;
  }();
  return c;
}

// A project stand-in: records what the patcher hands it.
struct Project {
  // The object header stays the first member, so a pointer to the Project and a pointer to its
  // t_object are the same address. The tests pass &ob where an object is expected and free the
  // whole through it.
  t_object ob;
  // Borrowed from the test, which sets it right after object_alloc and keeps the vector alive
  // until the project is freed. The three methods below use it without a null check.
  std::vector<std::string> *heard;
};

t_class *projectClass() {
  static t_class *c = [] {
    t_class *k = class_new("depproject", nullptr, nullptr, sizeof(Project), nullptr, 0);
    // Each message becomes one line of text in the order it arrives, so a test compares content
    // and order at once. A file handed over as a.txt in folder 5 would read "add a.txt 5".
    class_addmethod(k, zel::asMethod(+[](Project *x, t_atom_long folder) {
                      x->heard->push_back("addfolder " + std::to_string(folder));
                    }),
                    "addfolder", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Project *x, t_symbol *name, t_atom_long folder) {
                      x->heard->push_back(std::string("add ") + name->s_name + " " + std::to_string(folder));
                    }),
                    "add", atomtype_cant, 0);
    class_addmethod(k, zel::asMethod(+[](Project *x) { x->heard->push_back("update"); }), "update",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The save dialog of "build": records its key, answers with the next name.
class BuildDialog : public zel::DefaultDialogInterface {
 public:
  // The object installs itself for as long as it lives, and the destructor puts null back. Declare
  // it before the message that opens the dialog, and have one at a time, since a second would take
  // the place of the first.
  BuildDialog() { set_dialog_interface(this); }
  ~BuildDialog() { set_dialog_interface(nullptr); }
  void dialog_setkey(uint32_t k) override { key = k; }
  short saveasdialog_extended(char *n, short *p, t_fourcc *t, const t_fourcc *types, short count) override {
    // Counted before the answer is looked at, so a cancelled dialog counts as asked too. The
    // offered types are likewise recorded in both cases.
    ++asked;
    for (short i = 0; i < count; ++i) offered.push_back(types[i]);
    // An empty answer stands for the cancel button: the result is nonzero and the caller's name,
    // folder and type are left as they were.
    if (answer.empty()) return 1;
    std::strcpy(n, answer.c_str());
    *p = folder;
    // The type given back is this one whatever was offered, so the tests exercise the collective
    // choice and not the other offered type.
    if (t) fileformat_cstrtofiletype("zl@c", t);
    return 0;
  }
  uint32_t key = 0;
  int asked = 0;
  std::vector<t_fourcc> offered;
  std::string answer;
  short folder = 0;
};

// The id is also written as the varname, which lets a test fetch the box with
// jpatcher_getnamedbox. Both strings go into the JSON unescaped, so they must hold no quotes or
// backslashes.
std::string box(const std::string &id, const std::string &text) {
  return R"({"box":{"id":")" + id + R"(","zelclass":"newobj","text":")" + text + R"(","varname":")" + id + R"("}})";
}

// The extra text is pasted straight in front of "boxes", so when it is not empty it must be
// complete members ending in a comma, as in "dependencies":[...], with the comma last.
std::string patcherText(const std::vector<std::string> &boxes, const std::string &extra = "") {
  std::string out = R"({"patcher":{)" + extra + R"("boxes":[)";
  for (size_t i = 0; i < boxes.size(); ++i) out += (i ? "," : "") + boxes[i];
  return out + R"(],"lines":[]}})";
}

// Fixture for all tests below. It gives them a search path folder with a.txt of 5 bytes, b.txt of
// 2 bytes and an empty folder sounds; the sizes and names are what the expectations refer to.
class PatcherDependencies : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    dependencylist_initclass();
    reporterClass();
    projectClass();
    // The patcher calls in these tests go through this table. TearDown removes it again before the
    // base class takes the world down.
    set_jpatcher_interface(&zelapp::jpatcher);
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audiofile"));
    reported().clear();
    touch("sp/a.txt", "aaaaa");
    touch("sp/b.txt", "bb");
    mkdirs("sp/sounds");
    // The search path is read again to hold the new folder.
    path_removepath(id("sp"));
    ASSERT_EQ(path_addpath(id("sp"), 1, 0), 0);
  }
  void TearDown() override {
    set_jpatcher_interface(nullptr);
    ProjectWorld::TearDown();
  }

  // A patcher built from text in memory with no boxes, so whatever its list holds was put there by
  // the test itself.
  t_object *empty() { return patcherFrom(patcherText({})); }
  // A top-level patcher read from the file sp/<name>.
  t_object *fromFile(const std::string &name, const std::string &text) {
    // The text is written to disk first and then loaded by name from its folder. Tests use this
    // instead of patcherFrom when the patcher's own file matters, as for a relative path or for
    // its entry in a collective.
    touch("sp/" + name, text);
    return own(static_cast<t_object *>(primload(name.c_str(), id("sp"))));
  }

  // Keeps the order of the list and does not sort or merge, so a comparison checks order and
  // duplicates as well.
  static std::vector<std::pair<std::string, std::string>> entries(t_object *patcher) {
    std::vector<std::pair<std::string, std::string>> out;
    for (long i = 0, n = jpatcher_getnumdependencies(patcher); i < n; ++i) {
      t_symbol *name = nullptr;
      t_fourcc type = 0;
      EXPECT_EQ(jpatcher_getdependencyat(patcher, i, &name, &type), 0);
      out.emplace_back(name->s_name, typeText(type));
    }
    return out;
  }

  // The dictionaries under key, one map of key to text each.
  static std::vector<std::map<std::string, std::string>> array(t_dictionary *d, const char *key) {
    std::vector<std::map<std::string, std::string>> out;
    long n = 0;
    t_atom *av = nullptr;
    // A missing key gives the same empty result as an empty array. A test that must tell the two
    // apart asks dictionary_hasentry itself.
    if (dictionary_getatoms(d, gensym(key), &n, &av) != KERR_NONE) return out;
    for (long i = 0; i < n; ++i) {
      // The cast is unchecked: the array must hold dictionaries and nothing else.
      auto *e = reinterpret_cast<t_dictionary *>(atom_getobj(av + i));
      std::map<std::string, std::string> m;
      for (const std::string &k : keys(e)) {
        t_atom a;
        dictionary_getatom(e, gensym(k.c_str()), &a);
        if (atom_gettype(&a) == atomtype_long)
          m[k] = std::to_string(atom_getlong(&a));
        else if (atom_gettype(&a) == atomtype_sym)
          m[k] = atom_getsym(&a)->s_name;
        else {
          // Values that are neither integers nor symbols are read as strings. A value with no
          // string form shows as "?", so an unexpected kind fails a comparison visibly instead of
          // passing a null pointer to std::string.
          const char *text = nullptr;
          dictionary_getstring(e, gensym(k.c_str()), &text);
          m[k] = text ? text : "?";
        }
      }
      out.push_back(m);
    }
    return out;
  }

  // Asks for the cache in a new dictionary, which the caller releases with object_free. A filter
  // of 1 asks for the shortened cache.
  static t_dictionary *cache(t_object *patcher, long filter = 0) {
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(interface_jpatcher_doappenddependencycachetodictionary(patcher, reinterpret_cast<t_object *>(d),
                                                                      filter),
              KERR_NONE);
    return d;
  }

  void send(t_object *patcher, const std::vector<std::string> &words) {
    std::vector<t_atom> av(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
      char *end = nullptr;
      long v = std::strtol(words[i].c_str(), &end, 10);
      // A word becomes an integer when strtol consumes all of it: "0" is sent as the number 0,
      // while "12a" stops at the a and goes as a symbol. The empty word would also be consumed
      // whole, hence the separate test for it.
      if (!words[i].empty() && *end == 0)
        atom_setlong(&av[i], v);
      else
        atom_setsym(&av[i], gensym(words[i].c_str()));
    }
    object_method_typed(patcher, gensym("dependency"), (long)av.size(), av.data(), nullptr);
  }

  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.lines()) out.push_back(l.text);
    return out;
  }
};

// Type zero matches in one direction. Adding a.txt with no type after a.txt as TEXT is refused
// with -1, since zero asks for any type. Adding it as TEXT after an entry stored with type zero
// makes a second entry, because the stored zero is not a wildcard.
TEST_F(PatcherDependencies, AddingMatchesByNameAndTypeWithTypeZeroMatchingAny) {
  struct Case {
    const char *first, *second;
    long secondResult;
    size_t count;
  } cases[] = {
      {"TEXT", "TEXT", -1, 1},
      {"TEXT", "", -1, 1},
      {"TEXT", "WAVE", 0, 2},
      {"", "TEXT", 0, 2},
  };
  for (const Case &c : cases) {
    // A new patcher for each row, so the count reflects that row's two calls and nothing earlier.
    t_object *p = empty();
    auto code = [](const char *t) { return t[0] ? type(t) : (t_fourcc)0; };
    EXPECT_EQ(jpatcher_adddependency(p, gensym("a.txt"), code(c.first)), 0);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("a.txt"), code(c.second)), c.secondResult) << c.first << c.second;
    EXPECT_EQ(entries(p).size(), c.count) << c.first << "/" << c.second;
  }
  EXPECT_EQ(jpatcher_adddependency(nullptr, gensym("a.txt"), 0), -1);
  EXPECT_EQ(jpatcher_getnumdependencies(nullptr), 0);
  // Both results start with values other than the expected ones, so the checks show that a failed
  // lookup clears them and does not just leave them alone.
  t_symbol *name = gensym("x");
  t_fourcc t = 7;
  EXPECT_EQ(jpatcher_getdependencyat(empty(), 0, &name, &t), -1);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(t, 0u);
}

TEST_F(PatcherDependencies, TheListRoundTripsThroughASavedDocument) {
  // The third element, 17, is not a dictionary. Reading skips it without losing the two entries
  // before it, and it is not written back when the patcher is saved.
  t_object *p = patcherFrom(patcherText(
      {}, R"("dependencies":[{"name":"a.txt","type":"TEXT"},{"name":"sounds","type":"fold"},17],)"));
  ASSERT_EQ(entries(p), (std::vector<std::pair<std::string, std::string>>{{"a.txt", "TEXT"}, {"sounds", "fold"}}));
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary(p, d);
  EXPECT_EQ(array(sub(d, "patcher"), "dependencies"), (std::vector<std::map<std::string, std::string>>{
                                          {{"name", "a.txt"}, {"type", "TEXT"}},
                                          {{"name", "sounds"}, {"type", "fold"}}}));
  object_free(d);
  // Read again without the key, the list is gone.
  t_dictionary *none = dictionary_new();
  // Restoring replaces the list and does not add to it: a dictionary without the key leaves the
  // patcher with no entries.
  interface_jpatcher_restoredependencies(p, reinterpret_cast<t_object *>(none));
  EXPECT_EQ(jpatcher_getnumdependencies(p), 0);
  t_dictionary *again = dictionary_new();
  jpatcher_appendtodictionary(p, again);
  // An empty list writes no key at all, not an empty array.
  EXPECT_FALSE(dictionary_hasentry(sub(again, "patcher"), gensym("dependencies")));
  object_free(none);
  object_free(again);
}

TEST_F(PatcherDependencies, APatcherInAProjectHandsItsEntriesOverAndWritesNone) {
  std::vector<std::string> heard;
  auto *project = static_cast<Project *>(object_alloc(projectClass()));
  project->heard = &heard;
  t_object *p = empty();
  // Set before the restore, since belonging to a project is what sends the entries there and not
  // into the patcher's own list.
  object_attr_setobj(p, gensym("project"), &project->ob);
  // This second patcher belongs to no project. It serves to turn the JSON into a saved dictionary
  // that can be restored into the first.
  t_object *saved = patcherFrom(
      patcherText({}, R"("dependencies":[{"name":"sounds","type":"fold"},{"name":"a.txt","type":"TEXT"}],)"));
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary(saved, d);
  interface_jpatcher_restoredependencies(p, reinterpret_cast<t_object *>(sub(d, "patcher")));
  short sounds = id("sp/sounds"), sp = id("sp");
  // A "fold" entry is handed over by the folder's own number, a file by its name and the number of
  // the folder that holds it. The saved order is kept, and one "update" follows after the last
  // entry.
  EXPECT_EQ(heard, (std::vector<std::string>{"addfolder " + std::to_string(sounds),
                                             "add a.txt " + std::to_string(sp), "update"}));
  EXPECT_EQ(jpatcher_getnumdependencies(p), 0);
  // Its own entries are never written while it belongs to a project.
  ASSERT_EQ(jpatcher_adddependency(p, gensym("b.txt"), type("TEXT")), 0);
  t_dictionary *out = dictionary_new();
  interface_jpatcher_savedependencies(p, reinterpret_cast<t_object *>(out));
  EXPECT_FALSE(dictionary_hasentry(out, gensym("dependencies")));
  // The patcher outlives this test's project object, so the link is cut before the project is
  // freed.
  object_attr_setobj(p, gensym("project"), nullptr);
  object_free(d);
  object_free(out);
  object_free(&project->ob);
}

TEST_F(PatcherDependencies, ClearChangesNothingAndDumpListsTheEntries) {
  t_object *p = empty();
  jpatcher_adddependency(p, gensym("a.txt"), type("TEXT"));
  jpatcher_adddependency(p, gensym("sounds"), type("fold"));
  // None of these four messages alters the two entries made through the direct calls above, which
  // is what the count of 2 checks.
  send(p, {"clear"});
  send(p, {"add"});            // too short: nothing
  send(p, {"add", "b.txt"});   // the editing controller keeps no dependency edits
  send(p, {"removeat", "0"});
  EXPECT_EQ(jpatcher_getnumdependencies(p), 2);
  // Discards what earlier messages printed, so that lines() holds the dump alone.
  console.take();
  send(p, {"dump"});
  EXPECT_EQ(lines(), (std::vector<std::string>{"patcher dependencies:", "  a.txt (TEXT)", "  sounds (fold)"}));
}

TEST_F(PatcherDependencies, ASubpatcherWritesNoCacheAndAnEmptyPatcherAnEmptyOne) {
  // Made first: a patcher made while another lives counts that one as its
  // creator.
  t_object *alone = empty();
  touch("sp/inner.zelpat", patcherText({}));
  // The box text "inner" names the file just written to the search path, so the box's object is
  // itself a patcher, inside top.
  t_object *top = patcherFrom(patcherText({box("obj-1", "inner")}));
  t_object *inner = jbox_get_object(jpatcher_getnamedbox(top, gensym("obj-1")));
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(object_classname(inner), gensym("jpatcher"));
  t_dictionary *d = cache(inner);
  // The subpatcher leaves the key out, while the empty top-level patcher below writes it with no
  // elements. array() would not show the difference, so the key itself is checked.
  EXPECT_FALSE(dictionary_hasentry(d, gensym("dependency_cache")));
  object_free(d);
  t_dictionary *e = cache(alone);
  ASSERT_TRUE(dictionary_hasentry(e, gensym("dependency_cache")));
  // Starts at -1 so that the 0 expected below has to come from the call.
  long n = -1;
  t_atom *av = nullptr;
  dictionary_getatoms(e, gensym("dependency_cache"), &n, &av);
  EXPECT_EQ(n, 0);
  object_free(e);
}

TEST_F(PatcherDependencies, TheCacheIsSortedByNameAndMarksImplicitEntries) {
  mkdirs("outside");
  touch("outside/z.wav", "zz");
  const short outside = id("outside");
  // Bytes no format knows: a file of no type.
  touch("sp/c.zzq", std::string("\x01\x00\xfe\x7f", 4));
  // Listed out of name order on purpose, and z.wav comes from a folder that is not on the search
  // path. With a.txt added explicitly below, the cache has four entries to sort.
  reported() = {{"z.wav", outside}, {"b.txt", id("sp")}, {"c.zzq", id("sp")}};
  t_object *p = fromFile("top.zelpat", patcherText({box("obj-1", "reporter")}));
  ASSERT_NE(p, nullptr);
  jpatcher_adddependency(p, gensym("a.txt"), type("TEXT"));
  t_dictionary *d = cache(p);
  auto got = array(d, "dependency_cache");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0]["name"], "a.txt");
  EXPECT_EQ(got[1]["name"], "b.txt");
  EXPECT_EQ(got[2]["name"], "c.zzq");
  // c.zzq has had its place in the order checked and is dropped here, which moves z.wav from index
  // 3 to index 2 for the checks that follow.
  got.erase(got.begin() + 2);
  EXPECT_EQ(got[2]["name"], "z.wav");
  // The explicit entry is not implicit; both reported ones are.
  EXPECT_EQ(got[0].count("implicit"), 0u);
  EXPECT_EQ(got[1]["implicit"], "1");
  EXPECT_EQ(got[2]["implicit"], "1");
  // A folder of the search path has no boot path; one outside it has.
  EXPECT_EQ(got[0].count("bootpath"), 0u);
  EXPECT_EQ(got[1].count("bootpath"), 0u);
  ASSERT_EQ(got[2].count("bootpath"), 1u);
  EXPECT_NE(got[2]["bootpath"].find("/outside"), std::string::npos) << got[2]["bootpath"];
  // Relative to sp, the folder top.zelpat was loaded from. This is why the patcher is made with
  // fromFile.
  EXPECT_EQ(got[2]["patcherrelativepath"], "../outside");
  object_free(d);
  // Filtered, implicit entries of no known type go.
  t_dictionary *f = cache(p, 1);
  std::vector<std::string> names;
  for (const auto &e : array(f, "dependency_cache")) names.push_back(e.at("name"));
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "z.wav"}));
  object_free(f);
}

// Two boxes of the plug-in class give one entry, named after the class with the plug-in file's
// suffix. The reporter box adds nothing: its class has no folder, and the list of reported files
// is empty here.
TEST_F(PatcherDependencies, PluginClassesOfBoxesAreListedAndBuiltInOnesAreNot) {
  pluginClass(id("sp"));
  t_object *p = patcherFrom(patcherText({box("obj-1", "zeldepplug"), box("obj-2", "zeldepplug"),
                                         box("obj-3", "reporter")}));
  t_dictionary *d = cache(p);
  auto got = array(d, "dependency_cache");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["name"], "zeldepplug.zlo");
  EXPECT_EQ(got[0]["type"], "iLaX");
  object_free(d);
}

TEST_F(PatcherDependencies, DumpAllReusesTheCachedListOfAnUnchangedPatcher) {
  reported() = {{"b.txt", id("sp")}};
  t_object *p = patcherFrom(patcherText({box("obj-1", "reporter")}));
  t_object *first = jpatcher_getdependencylist(p);
  ASSERT_NE(first, nullptr);
  console.take();
  send(p, {"dumpall"});
  std::vector<std::string> l = lines();
  // Checked before indexing. The lines are then compared by their beginnings, because times and
  // other values after the labels differ from run to run.
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[0].rfind("dependencies: 1 total", 0), 0u) << l[0];
  EXPECT_EQ(l[1].rfind("  name=b.txt", 0), 0u) << l[1];
  EXPECT_EQ(l[2].rfind("    type=", 0), 0u) << l[2];
  EXPECT_EQ(l[3].rfind("    flags=", 0), 0u) << l[3];
  EXPECT_EQ(l[4].rfind("    diskfilemodtime=", 0), 0u) << l[4];
  // The 2 is the length of "bb", the content SetUp writes to b.txt.
  EXPECT_EQ(l[5].rfind("    diskfilesize=2", 0), 0u) << l[5];
  EXPECT_EQ(l[6].rfind("    sources=[", 0), 0u) << l[6];
  // A file reported since is not seen: the list was not gathered again.
  reported().push_back({"a.txt", id("sp")});
  // The same pointer and a size still 1 show that the list was reused, although the reporter box
  // would now name two files.
  EXPECT_EQ(jpatcher_getdependencylist(p), first);
  EXPECT_EQ((long)(t_ptr_int)object_method(first, gensym("getsize")), 1);
  // Cleared, the next request gathers a new one.
  send(p, {"cleardependencylist"});
  // The earlier pointer is not used after the clear message. The new list counts both b.txt and
  // a.txt, the file reported since.
  t_object *fresh = jpatcher_getdependencylist(p);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ((long)(t_ptr_int)object_method(fresh, gensym("getsize")), 2);
}

TEST_F(PatcherDependencies, BuildAsksForACollectiveAndWritesNothingWhenCancelled) {
  BuildDialog dialog;
  mkdirs("out");
  t_object *p = patcherFrom(patcherText({}));
  jpatcher_adddependency(p, gensym("a.txt"), type("TEXT"));
  // The dialog's answer is empty, so it reports a cancel. The key and the offered types, in their
  // order, are recorded all the same.
  send(p, {"build"});
  EXPECT_EQ(dialog.asked, 1);
  EXPECT_EQ(dialog.key, (uint32_t)type("cbld"));
  EXPECT_EQ(dialog.offered, (std::vector<t_fourcc>{type("zl@c"), type("APPL")}));
  EXPECT_TRUE(std::filesystem::is_empty(real("out")));
}

TEST_F(PatcherDependencies, BuildWritesACollectiveHoldingThePatcherOverAnOldFile) {
  BuildDialog dialog;
  mkdirs("out");
  // Text that is not a collective lies at the chosen name beforehand. Opening the result as a
  // collective further down therefore proves that it was replaced.
  touch("out/deps.zlc", "an older collective");
  dialog.answer = "deps.zlc";
  dialog.folder = id("out");
  t_object *p = fromFile("top.zelpat", patcherText({}));
  ASSERT_NE(p, nullptr);
  send(p, {"build"});
  ASSERT_TRUE(std::filesystem::exists(real("out/deps.zlc")));
  // Nothing is left beside it.
  size_t files = 0;
  // Counts everything in the folder, so a helper file left over from the build would make this 2.
  for (const auto &e : std::filesystem::directory_iterator(real("out"))) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u);
  t_xpcoll *coll = xpcoll_open("deps.zlc", id("out"), type("zl@c"), 0, 0, nullptr);
  ASSERT_NE(coll, nullptr);
  // The patcher is found in the collective under its own file name, which it has because fromFile
  // loaded it from disk.
  EXPECT_NE(xpcoll_getnamedentry(coll, gensym("top.zelpat")), nullptr);
  xpcoll_free(coll);
}

}  // namespace
}  // namespace zel::test
