// Kind folders of packages: sub-path lists, files of one kind, the class
// "packages", the packages' share of the search path and enable states.
#include <gtest/gtest.h>

#include "content/packages/packagetable_testing.h"
#include "tests/content/packages/packages_testing.h"

namespace zel::test {
namespace {

// Adds a way to switch a package off in the preference data before a build reads it. Tests that
// change a running table go through packages_enablepackage_internal() instead.
class PackagePaths : public PackageWorld {
 protected:
  // Stores {enable: 0} under the package's name directly in the preference dictionary. It rebuilds
  // nothing, so it has to run before packages_path_build() to have an effect on the lists.
  void disable(const char *name) {
    t_dictionary *prefs = zel::packages::prefs();
    t_dictionary *entry = dictionary_new();
    dictionary_appendlong(entry, gensym("enable"), 0);
    // The entry is not freed here, because prefs holds it from now on.
    dictionary_appenddictionary(prefs, gensym(name), reinterpret_cast<t_object *>(entry));
  }
};

TEST_F(PackagePaths, SubpathListsFollowLeadsTableOrderAndEnableStates) {
  // Bee is created before Ant on purpose: the expected lists begin with Ant, so their order comes
  // from the sorted table and not from the order on disk.
  for (const char *p : {"Bee/help", "Ant/help", "Off/help", "Ant/help/deep", "Bee/misc"}) mkdirs(std::string("app/") + p);
  mkdirs("sysfolder");
  useRoots();
  disable("Off");
  packages_path_build();
  const short ant = id("app/Ant/help"), bee = id("app/Bee/help");
  // The lead decides what stands before the packages' folders: 0 adds nothing, -5 goes in
  // unchanged as the first element, and 1 with the kind "." puts the support folder first. The
  // kind "." stands for the package folders themselves, and a kind that no package has gives an
  // empty list.
  struct Row {
    const char *kind;
    short lead;
    std::vector<short> expected;
  } rows[] = {
      {"help", 0, {ant, bee}},
      {"help", -5, {-5, ant, bee}},
      {".", 0, {id("app/Ant"), id("app/Bee")}},
      {".", 1, {path_getsupportpath(), id("app/Ant"), id("app/Bee")}},
      {"misc", 0, {id("app/Bee/misc")}},
      {"nothing", 0, {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.kind) + " " + std::to_string(r.lead));
    EXPECT_EQ(kindList(r.kind, r.lead), r.expected);
  }
  auto &owner = zel::packages::state().folderOwner;
  EXPECT_EQ(owner[id("app/Ant/help/deep")], gensym("Ant")) << "subfolders are mapped";
  // This uses count() because operator[] would insert an entry for the missing folder and so
  // change the map under test.
  EXPECT_EQ(owner.count(id("app/Off/help")), 0u);
}

TEST_F(PackagePaths, APositiveLeadPutsTheApplicationsFolderOfThatNameFirst) {
  mkdirs("app/Pkg/templates");
  short support = path_getsupportpath();
  ASSERT_NE(support, 0);
  short templates = 0;
  // The support folder needs a subfolder of the same name as the kind. With lead 1 the kind
  // "templates" then starts with that subfolder, while "." starts with the support folder itself.
  ASSERT_EQ(path_createfolder(support, "templates", &templates), 0);
  useRoots();
  packages_path_build();
  EXPECT_EQ(kindList("templates", 1), (std::vector<short>{templates, id("app/Pkg/templates")}));
}

// The choice is made per kind. Words has "help" in both copies, so the translation's folder
// replaces the regular one; "media" exists only in the regular copy and is taken from there.
TEST_F(PackagePaths, ATranslationCopyFallsBackToTheRegularFolderForAMissingKind) {
  mkdirs("app/Words/help");
  mkdirs("app/Words/media");
  mkdirs("tr/packages/Words/help");
  // The translation has to be set before the build, which decides between the two copies.
  packages_settranslation(gensym("Deutsch (de)"), id("tr"));
  useRoots();
  packages_path_build();
  EXPECT_EQ(kindList("help"), (std::vector<short>{id("tr/packages/Words/help")}));
  EXPECT_EQ(kindList("media"), (std::vector<short>{id("app/Words/media")}));
}

TEST_F(PackagePaths, ALinkToAParentFolderIsEnteredOnce) {
  mkdirs("app/Loop/help/sub");
  // This closes a cycle: help/sub/back leads to help again. A walk that did not recognise a folder
  // it had already entered would go round through sub and back.
  link(real("app/Loop/help"), "app/Loop/help/sub/back");
  useRoots();
  packages_path_build();
  EXPECT_EQ(kindList("help"), (std::vector<short>{id("app/Loop/help")}));
  // Stopping at the link must not cost the real subfolder its owner.
  EXPECT_EQ(zel::packages::state().folderOwner[id("app/Loop/help/sub")], gensym("Loop"));
}

TEST_F(PackagePaths, FilesOfOneKindKeepTheFirstOfEachBaseName) {
  // Six files lead to three entries: skip.jsonx and noext do not have the extension ".json", and
  // the second shared.json loses to the one in A.
  touch("app/A/interfaces/shared.json", "{}");
  touch("app/A/interfaces/zoo.json", "{}");
  touch("app/A/interfaces/skip.jsonx", "{}");
  touch("app/B/interfaces/shared.json", "{}");
  touch("app/B/interfaces/Apple.json", "{}");
  touch("app/B/interfaces/noext", "{}");
  useRoots();
  packages_path_build();
  // Both results are handed to the caller, who frees them at the end of the test.
  t_linklist *list = nullptr;
  t_dictionary *contents = nullptr;
  EXPECT_EQ(packages_getsubpathcontents("interfaces", ".json", 0, &list, &contents), 0);
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(ids(list), (std::vector<short>{id("app/A/interfaces"), id("app/B/interfaces")}));
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(contents, &n, &keys);
  std::vector<std::string> order;
  // The names are copied into strings because the key array is given back right after the loop.
  for (long i = 0; i < n; ++i) order.push_back(keys[i]->s_name);
  dictionary_freekeys(contents, n, keys);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], "Apple");
  EXPECT_EQ(order[1], "shared");
  EXPECT_EQ(order[2], "zoo");
  t_atom a{};
  ASSERT_EQ(dictionary_getatom(contents, gensym("shared"), &a), KERR_NONE);
  // Mirrors the start of the object stored for each file. The memory is read through this struct,
  // so the order and size of its fields must match the real record.
  struct Record {
    t_symbol *file, *base;
    t_ptr_int folder;
  };
  const auto *record = static_cast<Record *>(atom_getobj(&a));
  EXPECT_EQ(record->folder, id("app/A/interfaces"));
  EXPECT_EQ(record->file, gensym("shared.json"));
  long warnings = 0;
  // Adds 1 for each line that matches exactly. Two files named "shared" must give one warning, so
  // a total of 2 would mean that the first file was reported as well.
  for (const std::string &t : consoleTexts())
    warnings += t == "multiple interfaces files named 'shared', only the first one will be used";
  EXPECT_EQ(warnings, 1);
  object_free(contents);
  // The elements are folder numbers stored as pointers, so only the list may be freed and not what
  // it "points" to.
  linklist_chuck(list);
}

TEST_F(PackagePaths, ThePackagesClassAnswersGetsubpaths) {
  mkdirs("app/A/help");
  useRoots();
  packages_path_build();
  // The object comes from the package state and still belongs to it, so the test does not free it.
  // The array returned in rv does belong to the caller.
  t_object *x = zel::packages::state().packagesObject;
  ASSERT_NE(x, nullptr);
  t_atom rv{}, arg{};
  atom_setsym(&arg, gensym("help"));
  EXPECT_EQ((long)object_method_typed(x, gensym("getsubpaths"), 1, &arg, &rv), 0);
  auto *array = static_cast<t_atomarray *>(atom_getobj(&rv));
  ASSERT_NE(array, nullptr);
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(array, &n, &atoms);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getsym(atoms)->s_name, pathname(id("app/A/help")));
  freeobject(reinterpret_cast<t_object *>(array));
  // The same atom now holds a number instead of a symbol. A wrong argument type and a missing
  // argument both give -1.
  atom_setlong(&arg, 3);
  EXPECT_EQ((long)object_method_typed(x, gensym("getsubpaths"), 1, &arg, &rv), -1);
  EXPECT_EQ((long)object_method_typed(x, gensym("getsubpaths"), 0, nullptr, &rv), -1);
}

// The order goes kind by kind and then package by package: devices of B, patchers of A and B, then
// help of A. Grouping by package would put A/help before B/patchers.
TEST_F(PackagePaths, TheSearchPathTakesEveryFolderOfOneKindBeforeTheNextKind) {
  for (const char *p : {"A/patchers", "A/help", "B/devices", "B/patchers", "B/snippets"})
    mkdirs(std::string("app/") + p);
  useRoots();
  packages_path_build();
  std::vector<short> order;
  for (short r : searchRoots())
    if (zel::packages::state().folderOwner.count(r)) order.push_back(r);
  EXPECT_EQ(order, (std::vector<short>{id("app/B/devices"), id("app/A/patchers"), id("app/B/patchers"),
                                        id("app/A/help")}));
  EXPECT_FALSE(onSearchPath(id("app/B/snippets")));
  // A kind that is left out of the search path still has its owner recorded.
  EXPECT_EQ(zel::packages::state().folderOwner[id("app/B/snippets")], gensym("B"));
}

// Both extended packages are disabled, and the difference lies in the key "extensible". Base has
// it, so OnBase goes off along with Base; Closed lacks it, so OnClosed stays on the search path.
TEST_F(PackagePaths, ExtendingPackagesFollowTheExtendedPackageOnlyWhenItIsExtensible) {
  package("app", "Base", R"({"name":"Base","extensible":1})");
  package("app", "Closed", R"({"name":"Closed"})");
  package("app", "OnBase", R"({"name":"OnBase","extends":"Base"})");
  package("app", "OnClosed", R"({"name":"OnClosed","extends":"Closed"})");
  for (const char *p : {"Base", "Closed", "OnBase", "OnClosed"}) mkdirs(std::string("app/") + p + "/help");
  useRoots();
  disable("Base");
  disable("Closed");
  packages_path_build();
  EXPECT_FALSE(onSearchPath(id("app/OnBase/help")));
  EXPECT_TRUE(onSearchPath(id("app/OnClosed/help")));
  EXPECT_FALSE(onSearchPath(id("app/Base/help")));
}

// Holds nothing but the object header, because the messages it receives are written to heard().
struct Recorder {
  t_object ob;
};
// One list serves all recorders, which makes the order of messages between two objects visible. It
// outlives a test, so clear it before use.
std::vector<std::string> &heard() {
  static std::vector<std::string> h;
  return h;
}
t_object *recorder() {
  // The static initialiser registers the class on the first call; later calls only allocate
  // another object of it.
  static t_class *c = [] {
    t_class *k = class_new("packagestest_recorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    // The unary plus turns the lambda into a plain function pointer, which works only while it
    // captures nothing.
    class_addmethod(k, zel::asMethod(+[](Recorder *) { heard().push_back("package_changed"); }), "package_changed",
                    0);
    class_addmethod(k, zel::asMethod(+[](Recorder *, t_symbol *s) { heard().push_back(std::string("refreshmenu ") + s->s_name); }),
                    "refreshmenu", atomtype_sym, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

TEST_F(PackagePaths, DisablingEnablingAndForgettingChangeTheSearchPathAndTheFile) {
  mkdirs("app/P/help");
  // A patcher in "init" is a start-up item, which gives the enabling step below something to load
  // and log.
  touch("app/P/init/start.zelpat", R"({"patcher":{"boxes":[]}})");
  useRoots();
  packages_path_build();
  const short help = id("app/P/help");
  ASSERT_TRUE(onSearchPath(help));
  packages_enablepackage_internal(gensym("P"), 0, 0);
  EXPECT_FALSE(onSearchPath(help));
  EXPECT_EQ(packages_getenable(gensym("P")), 0);
  EXPECT_NE(prefsBytes().find("\"enable\" : 0"), std::string::npos) << prefsBytes();
  // The capture starts after the build and the disabling, so the load line found in it comes from
  // enabling the package again.
  LogCapture log;
  packages_enablepackage_internal(gensym("P"), 1, 0);
  EXPECT_TRUE(onSearchPath(help));
  EXPECT_NE(log.take().find("-> startup_load_one(start.zelpat)"), std::string::npos);
  // The value -1 forgets the package: its entry leaves the file, and packages_getenable() then
  // answers 1, as it does for an unknown name.
  packages_enablepackage_internal(gensym("P"), -1, 0);
  EXPECT_EQ(prefsBytes().find("\"P\""), std::string::npos) << prefsBytes();
  EXPECT_EQ(packages_getenable(gensym("P")), 1);
}

TEST_F(PackagePaths, ThePreferenceFileIsReadBackAsWritten) {
  mkdirs("app/P");
  mkdirs("app/Q");
  useRoots();
  packages_path_build();
  packages_enablepackage_internal(gensym("P"), 0, 0);
  packages_setactivedomain(gensym("Q"), 32);
  const std::string bytes = prefsBytes();
  ASSERT_NE(bytes, "");
  // Drops the state in memory, so the answers that follow have to come from the file.
  zel::packages::resetForTests();
  EXPECT_EQ(packages_getenable(gensym("P")), 0);
  EXPECT_EQ(packages_getenable(gensym("Q")), 1);
  EXPECT_EQ(packages_getactivedomain(gensym("Q")), 32);
  useRoots();
  packages_path_build();
  // Sets the value that is already stored. The file must stay the same byte for byte, including
  // the domain kept for Q.
  packages_enablepackage_internal(gensym("P"), 0, 0);
  EXPECT_EQ(prefsBytes(), bytes) << "the same state writes the same file";
}

TEST_F(PackagePaths, AFailedWriteKeepsTheStateAndWarnsOnce) {
  mkdirs("app/P");
  useRoots();
  packages_path_build();
  short settings = 0;
  ASSERT_EQ(preferences_path(nullptr, 1, &settings), 0);
  char text[MAX_PATH_CHARS];
  ASSERT_EQ(path_toabsoluteplatformpath(settings, "", text, 0), 0);
  std::filesystem::create_directories(std::string(text) + "/zelpackages.json");  // a folder in the way
  // Both calls meet the folder in place of the file, yet only one warning may appear. The package
  // still counts as disabled in memory.
  packages_enablepackage_internal(gensym("P"), 0, 0);
  packages_enablepackage_internal(gensym("P"), 0, 0);
  EXPECT_EQ(packages_getenable(gensym("P")), 0);
  long warnings = 0;
  for (const std::string &t : consoleTexts()) warnings += t.find("zelpackages.json") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  // With the folder gone the next change can be written, which shows that an earlier failure does
  // not block later writes.
  std::filesystem::remove(std::string(text) + "/zelpackages.json");
  packages_enablepackage_internal(gensym("P"), 1, 0);
  EXPECT_NE(prefsBytes().find("\"enable\" : 1"), std::string::npos) << prefsBytes();
}

TEST_F(PackagePaths, RebuildsTellTheApplicationAndTheManagerOnlyWhenBound) {
  mkdirs("app/P");
  useRoots();
  packages_path_build();
  t_object *pman = recorder(), *app = recorder();
  // The binding of a symbol is global, so the earlier one is kept here and put back at the end.
  t_object *wasApp = gensym("zel")->s_thing;
  heard().clear();
  packages_rebuild(1);
  EXPECT_TRUE(heard().empty());
  gensym("zel")->s_thing = app;
  gensym("##velkary_pman##")->s_thing = pman;
  // With both bound, 1 tells the application first and the manager second, while 0 leaves the
  // manager out.
  packages_rebuild(1);
  EXPECT_EQ(heard(), (std::vector<std::string>{"refreshmenu extrapackage", "package_changed"}));
  heard().clear();
  packages_rebuild(0);
  EXPECT_EQ(heard(), (std::vector<std::string>{"refreshmenu extrapackage"}));
  // Unbinds before freeing, so that no symbol is left pointing at a freed object.
  gensym("##velkary_pman##")->s_thing = nullptr;
  gensym("zel")->s_thing = wasApp;
  freeobject(pman);
  freeobject(app);
}

TEST_F(PackagePaths, SetactivedomainAsksForARestartWhenKindFoldersHoldExternals) {
  mkdirs("app/WithExt/externals");
  std::filesystem::copy(std::string(ZEL_TEST_BUNDLES) + "/zeltestext.zlo", real("app/WithExt/externals/zeltestext.zlo"),
                        std::filesystem::copy_options::recursive);
  mkdirs("app/Plain/help");
  useRoots();
  packages_path_build();
  // The result 1 asks for a restart because the package holds an external; Plain has none, gets 0
  // and is changed at once.
  EXPECT_EQ(packages_setactivedomain(gensym("WithExt"), 32), 1);
  EXPECT_EQ(packages_getactivedomain(gensym("WithExt")), 32) << "the choice is kept for the next start";
  EXPECT_EQ(packages_setactivedomain(gensym("Plain"), 32), 0);
  EXPECT_EQ(number("Plain", "domain"), 32);
  EXPECT_TRUE(onSearchPath(id("app/Plain/help")));
}

TEST_F(PackagePaths, SeveralChangesInARootCauseOneRebuild) {
  useRoots();
  packages_path_build();
  // Read after the explicit build, so that only rebuilds caused by the notifications are counted.
  const long before = zel::packages::state().rebuilds;
  t_object *w = zel::packages::state().watcher;
  ASSERT_NE(w, nullptr);
  // Three notifications arrive before the queues are drained, and together they may add only one
  // rebuild.
  for (int i = 0; i < 3; ++i) object_method(w, gensym("filechanged"), nullptr, 0);
  drainQueues();
  EXPECT_EQ(zel::packages::state().rebuilds, before + 1);
}

TEST_F(PackagePaths, FileUsageNamesAPackageWithItsKey) {
  mkdirs("app/Pkg");
  useRoots();
  packages_path_build();
  t_binbuf *list = binbuf_new();
  t_atom parts[2];
  atom_setsym(parts, gensym("a"));
  atom_setsym(parts + 1, gensym("b"));
  t_atomarray *array = atomarray_new(2, parts);
  fileusage_addpackage(list, "Pkg", reinterpret_cast<t_object *>(array));
  fileusage_addpackage(list, "Pkg", nullptr);
  fileusage_addpackage(list, "Nowhere", nullptr);
  std::string text;
  t_atom_long type = 0, value = 0;
  t_atom a{};
  // Each atom is followed by a space. The null argument leaves an empty symbol after the second
  // "Pkg", hence the two spaces before its semicolon, and the unknown package adds no atoms at
  // all.
  while (binbuf_getatom(list, &type, &value, &a) == 0)
    text += (a.a_type == atomtype_sym ? std::string(a.a_w.w_sym->s_name) : std::string(a.a_type == atomtype_semi ? ";" : "?")) + " ";
  EXPECT_EQ(text, "#CX addpackage Pkg Pkg_a_b ; #CX addpackage Pkg  ; ");
  EXPECT_TRUE(said("unable to locate package 'Nowhere', could not add to standalone"));
  freeobject(reinterpret_cast<t_object *>(array));
  freeobject(reinterpret_cast<t_object *>(list));
}

}  // namespace
}  // namespace zel::test
