// Search-path membership: files and folders put on the search path and
// taken off, known locations, project folders, folders by name, list walks
// and the refresh steps.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/locatefile_internal.h"
#include "kernel/files/searchpath_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::files::g_path_pathlist_search;
using zel::test::listIds;

// The search-path file cache, as far as membership sees it.
class StandInCache : public zel::files::SearchCache {
 public:
  // AddingFolders switches this off, and path_addfolders then adds nothing.
  bool exists() override { return made; }
  bool contains(short folder) override { return folders.count(folder) > 0; }
  // Names are stored as given, case included, and a pair that is already there stays single
  // because the files are a set.
  short addfile(const char *name, short folder) override {
    files.insert({name, folder});
    return 0;
  }
  // The pair must match exactly, so an entry "found.txt" comes off only when the caller passes the
  // name in lower case; -1 tells that nothing matched.
  short removefileinfolder(const char *name, short folder) override {
    return files.erase({name, folder}) ? 0 : -1;
  }
  bool made = true;
  std::set<short> folders;
  std::set<std::pair<std::string, short>> files;
};

// The file database and the user's file list.
class StandInDatabase : public zel::DefaultZeldbInterface {
 public:
  // Registers itself for as long as it lives. The destructor passes null, so no pointer to a dead
  // object stays behind for the next test.
  StandInDatabase() { set_zeldb_interface(this); }
  ~StandInDatabase() { set_zeldb_interface(nullptr); }
  // The second argument, where an id could be returned, is left unwritten; callers here can rely
  // on the 0 alone.
  long zeldb_addfile(const char *path, long *) override {
    stored.insert(path);
    return 0;
  }
  long zeldb_removefile(const char *path) override { return stored.erase(path) ? 0 : -1; }
  // Start and end are logged in order, so a test can tell one transaction around many files from
  // one for each file.
  void zeldb_transaction_start() override { log.push_back("start"); }
  void zeldb_transaction_end() override { log.push_back("end"); }
  void zeldb_user_singleton_add(const char *path) override { user.insert(path); }
  void zeldb_user_singleton_remove(const char *path) override { user.erase(path); }
  long zeldb_user_singleton_exists(const char *path) override { return user.count(path) ? 1 : 0; }
  std::set<std::string> stored, user;
  std::vector<std::string> log;
};

// The current project's folders for new files.
class StandInProject : public zel::DefaultProjectInterface {
 public:
  StandInProject() { set_project_interface(this); }
  ~StandInProject() { set_project_interface(nullptr); }
  // The two folders are ids that a test sets directly; 0 stands for no such folder.
  short project_getdefaultpotentialvol(bool device) override { return device ? devices : projects; }
  short projects = 0, devices = 0;
};

class Membership : public zel::test::FormatWorld {
 protected:
  // The base world comes first because mkdirs works inside it. The list and the slots are then
  // emptied, since both are global and would carry over from earlier code.
  void SetUp() override {
    FormatWorld::SetUp();
    mkdirs("shared/Zel/examples");  // the shared program folder
    zel::files::pathlink_freelist(&g_path_pathlist_search);
    zel::files::searchpath_reset_for_tests();
    // The kernel keeps a pointer to this member, which is why TearDown hands back null before the
    // fixture is destroyed.
    zel::files::searchcache_set_for_tests(&cache_);
    // Gives the suffix of the song.zelproj files below a registered type, which the project folder
    // tests build on.
    fileformat_add(gensym(".zelproj"), gensym("mPrj"), 0, gensym("project"), nullptr);
  }
  void TearDown() override {
    zel::files::searchcache_set_for_tests(nullptr);
    zel::files::searchpath_reset_for_tests();
    // WhereAFileIsFoundNow switches this global setting on; resetting it here works even when that
    // test stops early.
    zel::files::locate::setSlowButCompleteSearching(false);
    FormatWorld::TearDown();
  }

  // The caller owns the array and releases it with freeobject. An empty list gives an array of
  // length 0, which ManyFilesInOneTransaction uses.
  static t_atomarray *symbols(const std::vector<std::string> &texts) {
    std::vector<t_atom> atoms(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) atom_setsym(&atoms[i], gensym(texts[i].c_str()));
    return atomarray_new(static_cast<long>(atoms.size()), atoms.data());
  }

  StandInCache cache_;
  StandInDatabase db_;
  StandInProject project_;
};

// A folder counts as inside itself, and depth does not matter: c is in a although b lies between.
// The relation runs one way only.
TEST_F(Membership, InsideAFolder) {
  mkdirs("a/b/c");
  const short a = id("a"), b = id("a/b"), c = id("a/b/c");
  struct Row {
    short inner, outer, expected;
  };
  // The last four rows hold ids that name no folder. Even 0 in 0 is 0, so the equal-ids case does
  // not apply to it.
  for (const Row &r : std::vector<Row>{{c, c, 1}, {c, b, 1}, {c, a, 1}, {a, c, 0}, {b, c, 0}, {0, a, 0}, {a, 0, 0},
                                       {0, 0, 0}, {-3000, a, 0}}) {
    SCOPED_TRACE(std::to_string(r.inner) + " in " + std::to_string(r.outer));
    EXPECT_EQ(path_inpath(r.inner, r.outer), r.expected);
  }
}

// Each refusal has a different cause: already in the cache, inside a program folder, or below a
// folder that holds a project file.
TEST_F(Membership, FoldersThatMayNotBeAdded) {
  mkdirs("home/Documents/Zel/patches");
  mkdirs("plain");
  mkdirs("cached");
  mkdirs("proj/media");
  // The project file lies in proj, yet it is proj/media that gets refused below, because the
  // project check also looks at the parent.
  touch("proj/song.zelproj");
  cache_.folders.insert(id("cached"));
  EXPECT_EQ(path_canaddpath(id("plain")), 1);
  EXPECT_EQ(path_canaddpath(id("cached")), 0);
  EXPECT_EQ(path_canaddpath(id("home/Documents/Zel/patches")), 0);  // the user's program folder
  EXPECT_EQ(path_canaddpath(id("home/Documents/Zel")), 0);
  EXPECT_EQ(path_canaddpath(id("shared/Zel/examples")), 0);
  // The parent of a program folder may be added; the refusal covers the program folder and what
  // lies in it, not what lies above.
  EXPECT_EQ(path_canaddpath(id("shared")), 1);
  EXPECT_EQ(path_canaddpath(id("proj/media")), 0);
}

// Documents and Desktop are made first because a location without a folder reads 0, which would
// fail the ASSERT_NE in the loop.
TEST_F(Membership, WellKnownLocations) {
  mkdirs("home/Documents");
  mkdirs("home/Desktop");
  const short known[] = {path_getapppath(),    path_getsupportpath(), path_desktopfolder(),
                         path_tempfolder(),    path_userfolder(),     path_userdocfolder(),
                         id("home/.local/share/Tarvo"), path_appsupport_zelfolder(), id("shared/Zel")};
  for (short k : known) {
    SCOPED_TRACE(pathname(k));
    ASSERT_NE(k, 0);
    EXPECT_EQ(path_isknownlocation(k), 1);
  }
  mkdirs("elsewhere");
  EXPECT_EQ(path_isknownlocation(id("elsewhere")), 0);
  // Folders are compared by id and not by text: "home/Documents/.." resolves to the user's folder
  // and therefore matches.
  EXPECT_EQ(path_isknownlocation(id("home/Documents/..")), 1);
  EXPECT_EQ(path_isknownlocation(0), 0);  // missing locations read 0 and match nothing
}

// path_inprojectfolder_test looks at the folder itself, while path_inprojectfolder also asks about
// its parent. So media passes through proj, but deep fails, its parent media holding only
// notes.txt.
TEST_F(Membership, ProjectFoldersReachOneLevelUp) {
  mkdirs("proj/media/deep");
  touch("proj/song.zelproj");
  touch("proj/media/notes.txt");
  EXPECT_EQ(path_inprojectfolder_test(id("proj")), 1);
  EXPECT_EQ(path_inprojectfolder_test(id("proj/media")), 0);
  EXPECT_EQ(path_inprojectfolder(id("proj")), 1);
  EXPECT_EQ(path_inprojectfolder(id("proj/media")), 1);
  EXPECT_EQ(path_inprojectfolder(id("proj/media/deep")), 0);
  // Unless the current project keeps its files there.
  project_.devices = id("proj/media");
  // Now media counts as a project folder without holding a project file, and deep is one level
  // below it.
  EXPECT_EQ(path_inprojectfolder(id("proj/media/deep")), 1);
  EXPECT_EQ(path_inprojectfolder(0), 0);
}

// Both reasons to say yes are present, a project file in the folder and the current project
// pointing at it, and the known location still overrules them.
TEST_F(Membership, AKnownLocationBelongsToNoProject) {
  touch("home/song.zelproj");
  project_.projects = path_userfolder();
  EXPECT_EQ(path_inprojectfolder_test(path_userfolder()), 0);
  EXPECT_EQ(path_inprojectfolder(path_userfolder()), 0);
}

// One call has to reach three places: the cache, the database and the user's own list. The last is
// what path_file_inpreferences reads back.
TEST_F(Membership, AddingAFile) {
  touch("lib/Synth.zelpat");
  const std::string file = text("lib/Synth.zelpat");
  EXPECT_EQ(path_addfile(file.c_str()), 0);
  // The path is split into name and folder id, and the name reaches the cache with its capital S.
  EXPECT_EQ(cache_.files, (std::set<std::pair<std::string, short>>{{"Synth.zelpat", id("lib")}}));
  EXPECT_EQ(db_.stored, std::set<std::string>{file});
  EXPECT_EQ(db_.user, std::set<std::string>{file});
  EXPECT_EQ(path_file_inpreferences(file.c_str()), 1);

  touch("lib/other.txt");
  // With the flag at 0 the file is added as before, but the user's list is skipped and keeps its
  // single entry.
  EXPECT_EQ(path_doaddfile(text("lib/other.txt").c_str(), 0), 0);
  EXPECT_EQ(db_.user.size(), 1u);  // not a user addition
  EXPECT_EQ(path_file_inpreferences(text("lib/other.txt").c_str()), 0);
}

// The refusal has to come before any store is touched, so both the cache and the database must
// still be empty.
TEST_F(Membership, AFileInTheUsersProgramFolderIsNotAdded) {
  touch("home/Documents/Zel/a.txt");
  EXPECT_EQ(path_addfile(text("home/Documents/Zel/a.txt").c_str()), -1);
  EXPECT_TRUE(cache_.files.empty());
  EXPECT_TRUE(db_.stored.empty());
}

// The same call that adds a file cleans up when the file no longer exists: it answers -1 and drops
// the entries made by the first call.
TEST_F(Membership, AFileThatIsGoneIsTakenOffInstead) {
  touch("lib/gone.txt");
  const std::string file = text("lib/gone.txt");
  ASSERT_EQ(path_addfile(file.c_str()), 0);
  std::filesystem::remove(real("lib/gone.txt"));
  EXPECT_EQ(path_addfile(file.c_str()), -1);
  EXPECT_TRUE(db_.stored.empty());
  EXPECT_TRUE(db_.user.empty());
  EXPECT_EQ(path_addfile(nullptr), -1);
}

// The file is known only because its folder is on the search path. Taking it off must fail and
// leave the cache as it was, or the file would vanish from searches while its folder stays listed.
TEST_F(Membership, TakingOffAFileTheUserDidNotAdd) {
  touch("search/Found.txt");
  const short folder = id("search");
  cache_.folders.insert(folder);
  // The entry is in lower case while the file on disk is "Found.txt", so a removal has to lower
  // the name to hit it.
  cache_.files.insert({"found.txt", folder});
  const auto before = cache_.files;
  EXPECT_EQ(path_removefile(text("search/Found.txt").c_str()), -1);
  EXPECT_EQ(cache_.files, before);
}

// The same layout as above, except that the user's list now holds the file. That alone turns the
// answer from -1 to 0.
TEST_F(Membership, TakingOffAFileTheUserAdded) {
  touch("search/Found.txt");
  const short folder = id("search");
  cache_.folders.insert(folder);
  cache_.files.insert({"found.txt", folder});
  const std::string file = text("search/Found.txt");
  db_.user.insert(file);
  db_.stored.insert(file);
  EXPECT_EQ(path_removefile(file.c_str()), 0);
  EXPECT_TRUE(cache_.files.empty());
  EXPECT_TRUE(db_.stored.empty());
  EXPECT_TRUE(db_.user.empty());
  EXPECT_EQ(path_removefile(file.c_str()), -1);  // nothing is left to take off
}

// The folder is not in the cache's set, so the file is there on its own account and can be removed
// even with the flag at 0.
TEST_F(Membership, TakingOffAFileOutsideTheSearchPathFolders) {
  touch("loose/Single.txt");
  const std::string file = text("loose/Single.txt");
  ASSERT_EQ(path_addfile(file.c_str()), 0);
  cache_.files = {{"single.txt", id("loose")}};  // the cache keys names in lower case
  EXPECT_EQ(path_doremovefile(file.c_str(), 0), 0);
  EXPECT_TRUE(cache_.files.empty());
  EXPECT_TRUE(db_.stored.empty());
  EXPECT_EQ(db_.user, std::set<std::string>{file});  // without the flag the user's list stays
}

// A missing file does not stop the batch: two of three are added and counted. The log holds one
// pair for the whole array.
TEST_F(Membership, ManyFilesInOneTransaction) {
  touch("lib/a.txt");
  touch("lib/b.txt");
  t_atomarray *files = symbols({text("lib/a.txt"), text("lib/missing.txt"), text("lib/b.txt")});
  EXPECT_EQ(path_addfiles(files, 0), 2);
  EXPECT_EQ(db_.log, (std::vector<std::string>{"start", "end"}));
  EXPECT_EQ(db_.user.size(), 2u);
  // Removal answers 0 although lib/missing.txt was never added, and it brings a second start and
  // end, hence four log entries.
  EXPECT_EQ(path_removefiles(files, 0), 0);
  EXPECT_TRUE(db_.user.empty());
  EXPECT_EQ(db_.log.size(), 4u);
  freeobject(reinterpret_cast<t_object *>(files));
  t_atomarray *none = symbols({});
  EXPECT_EQ(path_addfiles(none, 0), 0);
  EXPECT_EQ(path_addfiles(nullptr, 0), 0);
  EXPECT_EQ(db_.log.size(), 4u);  // no transaction for nothing
  freeobject(reinterpret_cast<t_object *>(none));
}

// Of four folders, one and two are taken, the user's program folder is refused and the absent one
// cannot be resolved. The result counts the successes only.
TEST_F(Membership, AddingFolders) {
  mkdirs("one/sub");
  mkdirs("two");
  mkdirs("home/Documents/Zel/mine");
  t_atomarray *folders =
      symbols({text("one"), text("two") + "/", text("home/Documents/Zel/mine"), text("absent")});
  EXPECT_EQ(path_addfolders(folders), 2);
  const auto &slots = zel::files::searchpath_slots();
  // Stops the test before the two index accesses below could run past the end.
  ASSERT_GE(slots.size(), 2u);
  EXPECT_STREQ(slots[0].label->s_name, "one");
  EXPECT_STREQ(slots[1].label->s_name, "<none>");  // ends in "/": no label
  EXPECT_EQ(slots[0].flags, PATH_SLOT_SUBFOLDERS);
  // Folders go in with their subfolders and in the order of the array, so one/sub sits between one
  // and two.
  EXPECT_EQ(listIds(g_path_pathlist_search), (std::vector<short>{id("one"), id("one/sub"), id("two")}));
  // Without a cache, even the folders accepted a moment ago count as not added.
  cache_.made = false;
  EXPECT_EQ(path_addfolders(folders), 0);
  freeobject(reinterpret_cast<t_object *>(folders));
}

// The folder is never put on the path list; the answer changes with the cache's folder set alone.
TEST_F(Membership, InTheSearchPathMeansInTheCache) {
  mkdirs("x");
  EXPECT_EQ(path_insearchpath(id("x")), 0);
  cache_.folders.insert(id("x"));
  EXPECT_EQ(path_insearchpath(id("x")), 1);
}

// Matching is by exact case. "code" passes over s1/Code, although s1 was added first, and "CODE"
// finds neither.
TEST_F(Membership, FoldersByName) {
  mkdirs("s1/Code");
  mkdirs("s2/code");
  ASSERT_EQ(path_addpath(id("s1"), 1, 0), 0);
  ASSERT_EQ(path_addpath(id("s2"), 1, 0), 0);
  short found = 0;
  ASSERT_EQ(nameinpath("code", &found), 0);
  EXPECT_EQ(found, id("s2/code"));
  ASSERT_EQ(nameinpath("Code", &found), 0);
  EXPECT_EQ(found, id("s1/Code"));
  EXPECT_EQ(nameinpath("CODE", &found), -1);
  EXPECT_EQ(nameinpath("", &found), -1);
  EXPECT_EQ(nameinpath(nullptr, &found), -1);
}

// The order of the lookup is the support folder, the application folder, then the search path.
// Names that exist in several places show which one wins.
TEST_F(Membership, SystemFoldersByName) {
  // Path names carry the "Root:" volume prefix, which std::filesystem does not understand; cutting
  // it leaves a plain path.
  const std::string support = pathname(path_getsupportpath()).substr(std::string("Root:").size());
  const std::string app = pathname(path_getapppath()).substr(std::string("Root:").size());
  std::filesystem::create_directories(support + "/interfaces");
  std::filesystem::create_directories(app + "/interfaces");
  std::filesystem::create_directories(app + "/tools");
  std::filesystem::create_directories(support + "/support/helpers");
  mkdirs("s/helpers");
  mkdirs("s/only");
  ASSERT_EQ(path_addpath(id("s"), 1, 0), 0);
  short found = 0;
  short sub = 0;
  ASSERT_EQ(path_sysnameinpath("interfaces", &found), 0);
  ASSERT_EQ(path_getpath(path_getsupportpath(), "interfaces", &sub), 0);
  EXPECT_EQ(found, sub);  // the support folder comes first
  // Only the application folder has "tools", so this shows the second step of the lookup.
  ASSERT_EQ(path_sysnameinpath("tools", &found), 0);
  ASSERT_EQ(path_getpath(path_getapppath(), "tools", &sub), 0);
  EXPECT_EQ(found, sub);
  // Below "support" on the search path before any other folder of that name.
  short supportsub = 0;
  ASSERT_EQ(path_getpath(path_getsupportpath(), "support", &supportsub), 0);
  ASSERT_EQ(path_addpath(supportsub, 1, 0), 0);
  // s/helpers was added earlier and would win by list order, so finding the other one proves that
  // folders below "support" are preferred.
  ASSERT_EQ(path_sysnameinpath("helpers", &found), 0);
  ASSERT_EQ(path_getpath(supportsub, "helpers", &sub), 0);
  EXPECT_EQ(found, sub);
  ASSERT_EQ(path_sysnameinpath("only", &found), 0);
  EXPECT_EQ(found, id("s/only"));
  EXPECT_EQ(path_sysnameinpath("nowhere", &found), -1);
  EXPECT_EQ(path_sysnameinpath("", &found), -1);
  EXPECT_EQ(path_sysnameinpath(nullptr, &found), -1);
}

// Each call posts one line with a leading space. A name that is not found still prints a line
// instead of staying silent.
TEST_F(Membership, PrintingNamedFolders) {
  mkdirs("s/named");
  ASSERT_EQ(path_addpath(id("s"), 1, 0), 0);
  zel::test::TestConsole console;
  path_printnamed("named");
  path_printnamed("nowhere");
  const auto lines = console.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, " " + text("s/named"));
  EXPECT_EQ(lines[1].text, " <no named path>");
}

// path_getnext keeps no state of its own: 0 asks for the first folder, and passing the last answer
// back gives the next, until -1 ends the walk.
TEST_F(Membership, WalkingAndPrintingAList) {
  mkdirs("l/a");
  mkdirs("l/b");
  t_pathlink *list = nullptr;
  short at = 0;
  EXPECT_EQ(path_getnext(list, &at), -1);
  t_handle empty = path_tobuffer(list);
  ASSERT_NE(empty, nullptr);
  // An empty list still yields a handle, one byte long and holding the terminating zero, so
  // callers can treat it as a string.
  ASSERT_EQ(sysmem_handlesize(empty), 1);
  EXPECT_EQ((*empty)[0], 0);
  sysmem_freehandle(empty);

  ASSERT_EQ(path_build(&list, id("l"), 1), 0);
  std::vector<short> walked;
  at = 0;
  while (path_getnext(list, &at) == 0) walked.push_back(at);
  EXPECT_EQ(walked, (std::vector<short>{id("l"), id("l/a"), id("l/b")}));
  // An id that is not in the list ends the walk instead of starting it over.
  at = -3000;
  EXPECT_EQ(path_getnext(list, &at), -1);  // not in the list

  t_handle h = path_tobuffer(list);
  const std::string all = text("l") + "\n" + text("l/a") + "\n" + text("l/b") + "\n";
  // The size covers a newline after each path, the last included, plus the terminating zero.
  ASSERT_EQ(sysmem_handlesize(h), static_cast<t_ptr_size>(all.size() + 1));
  EXPECT_EQ(std::string(*h), all);
  sysmem_freehandle(h);

  zel::test::TestConsole console;
  path_printlist(list);
  std::vector<std::string> printed;
  for (const auto &line : console.take()) printed.push_back(line.text);
  EXPECT_EQ(printed, (std::vector<std::string>{" " + text("l"), " " + text("l/a"), " " + text("l/b")}));
  zel::files::pathlink_freelist(&list);
}

// A refresh marks the known subfolders, clears the mark of those it meets on disk and adds the
// ones it does not know. Whatever is still marked afterwards has vanished.
TEST_F(Membership, RefreshingAFolderFindsNewAndVanishedSubFolders) {
  mkdirs("w/keep/inner");
  mkdirs("w/old");
  t_pathlink *list = nullptr;
  const short w = id("w");
  ASSERT_EQ(path_build(&list, w, 1), 0);
  const short keep = id("w/keep"), inner = id("w/keep/inner"), old = id("w/old");
  // Mark what lies below, as a refresh does first.
  path_settemp_children(list, w, 0, 1);
  std::vector<short> marked;
  for (t_pathlink *l = list; l; l = l->pl_next)
    if (l->pl_mark) marked.push_back(l->pl_path);
  EXPECT_EQ(marked, (std::vector<short>{keep, old}));  // not recursive: the children alone
  // This time inner is marked as well, so the walk over w has to clear it together with keep.
  path_settemp_children(list, w, 1, 1);
  std::filesystem::remove_all(real("w/old"));
  mkdirs("w/new");
  // The list goes in by address because the callback adds to it while path_eachdo walks the
  // folder.
  ASSERT_EQ(path_eachdo(w, path_watch_updatefolder, &list, w), 0);
  const short fresh = id("w/new");
  marked.clear();
  for (t_pathlink *l = list; l; l = l->pl_next)
    if (l->pl_mark) marked.push_back(l->pl_path);
  EXPECT_EQ(marked, std::vector<short>{old});  // what disappeared keeps its mark
  // The refresh only reports: old stays in the list for the caller to remove, and the new folder
  // goes to the end.
  EXPECT_EQ(listIds(list), (std::vector<short>{w, keep, inner, old, fresh}));
  const t_pathlink *added = zel::files::pathlink_find(list, fresh);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->pl_root, w);
  EXPECT_EQ(added->pl_parent, w);
  EXPECT_EQ(added->pl_subfolders, 1);
  // Called without an entry, the step answers 255 instead of failing.
  EXPECT_EQ(path_watch_updatefolder(&list, nullptr, w, w), 255);
  zel::files::pathlink_freelist(&list);
}

// The answer 0 has two meanings, still in the given folder or found nowhere; only a move to
// another folder gives an id.
TEST_F(Membership, WhereAFileIsFoundNow) {
  touch("first/Tune.txt");
  touch("second/Song.txt");
  ASSERT_EQ(path_addpath(id("first"), 0, 0), 0);
  ASSERT_EQ(path_addpath(id("second"), 0, 0), 0);
  zel::files::locate::setSlowButCompleteSearching(true);
  EXPECT_EQ(updatepath_pathhaschanged("Tune.txt", id("first")), 0);  // still where it was
  EXPECT_EQ(updatepath_pathhaschanged("Song.txt", id("first")), id("second"));
  EXPECT_EQ(updatepath_pathhaschanged("Nothing.txt", id("first")), 0);
}

}  // namespace
