// A project's search path: its slots, the folder filter, the path cache, the
// folder list handed to the kernel, the search-path window's slot methods
// and the watchers of the project's folders and item files.
#include <unistd.h>

#include <cstring>

#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "content/projects/projectstate_testing.h"
#include "tests/content/projects/project_testing.h"
#include "zel/filewatcher.h"
#include "zel/locatefile.h"
#include "zel/packages.h"

namespace zel::test {
namespace {

using zel::projects::P;
using zel::projects::Pathslot;

// Slot numbers and flag words travel through object_method's pointer arguments. Casting through
// t_ptr_int keeps the integer at pointer width in both directions, so a negative number also
// survives the round trip.
void *L(long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }
long asLong(void *v) { return static_cast<long>(reinterpret_cast<t_ptr_int>(v)); }

// The fixture project "Song": patchers, media with a nested folder, a
// folder holding ".zelignore", private packages; "outside" and "other"
// lie next to it for extra slots.
class SearchPaths : public ProjectWorld {
 protected:
  // The files must exist before a test opens the project, since opening it fills the path cache
  // from what is on disk at that moment.
  void SetUp() override {
    ProjectWorld::SetUp();
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    touch("Song/patchers/main.zelpat", "{}");
    touch("Song/media/beep.wav");
    touch("Song/media/deep/inner.txt");
    // The marker file alone keeps "quiet" out of the cache; hidden.txt is there so that the folder
    // isn't otherwise empty.
    touch("Song/quiet/.zelignore");
    touch("Song/quiet/hidden.txt");
    touch("outside/extra.txt");
    touch("outside/sub/more.txt");
    touch("other/o.txt");
  }
  // Package roots set by a test are process-wide, so the table is reset here for every test,
  // before the base class frees the projects.
  void TearDown() override {
    zel::packages::resetForTests();
    ProjectWorld::TearDown();
  }
  // Organising is off: this world knows few file kinds, and a read project
  // file sorts the folder.
  t_object *song(const std::string &json = R"({"name": "Song", "autoorganize": 0})") {
    // The file is written first because project_new reads it; a "searchpath" in the JSON thus
    // becomes slots straight away.
    projectFile("Song", "Song", json);
    return newProject("Song", "Song");
  }
  // An index of -1 appends. The result is the slot's position counted from 0, or -1 if the folder
  // doesn't exist. The flags argument ends up in the slot's relative field, and the null
  // dictionary means that no stored entry backs the slot.
  long add(t_object *x, const std::string &rel, long index = -1, long recursive = 0, long flags = 0) {
    return zel::projects::searchpathDoadd(P(x), gensym(text(rel).c_str()), recursive, index, 1, 0, flags, gensym(""),
                                          nullptr, false);
  }
  // The folder ids in slot order; an unresolved slot shows up as 0.
  static std::vector<short> folders(t_object *x) {
    std::vector<short> out;
    for (const Pathslot &s : *P(x)->slots) out.push_back(s.folder);
    return out;
  }
  // The window's methods count slots from 1, while the slots vector counts from 0: name(x, 2)
  // speaks of (*slots)[1]. A method that sets nothing gives "<null>".
  static std::string name(t_object *x, long n) {
    t_symbol *s = nullptr;
    object_method(x, gensym("pathslot_getname"), L(n), &s);
    return s ? s->s_name : "<null>";
  }
  static long flags(t_object *x, long n) {
    // Starting at -1 keeps a method that wrote nothing apart from a slot whose flags are really 0.
    long f = -1;
    object_method(x, gensym("pathslot_getflags"), L(n), &f);
    return f;
  }
  // For the selectors that hand their answer back as the return value instead of writing it
  // through a pointer.
  static long ask(t_object *x, const char *selector, long n) { return asLong(object_method(x, gensym(selector), L(n))); }
  // A project without a cache counts as not holding the folder.
  bool cached(t_object *x, const std::string &rel) {
    return P(x)->pathCache && pathcache_fast_containsfolder(P(x)->pathCache, id(rel));
  }
};

TEST_F(SearchPaths, TheOwnFolderIsTheFirstSlotAndFeedsTheCacheWithItsSubfolders) {
  t_object *x = song();
  ASSERT_NE(x, nullptr);
  // Checked with ASSERT because front() on an empty vector would be undefined.
  ASSERT_EQ(P(x)->slots->size(), 1u);
  const Pathslot &own = P(x)->slots->front();
  EXPECT_TRUE(own.own);
  EXPECT_EQ(own.folder, id("Song"));
  EXPECT_EQ(own.recursive, 1);
  for (const char *rel : {"Song", "Song/patchers", "Song/media", "Song/media/deep"}) EXPECT_TRUE(cached(x, rel)) << rel;
  // The walk goes into subfolders without a slot of their own, but stops at a folder holding
  // ".zelignore".
  EXPECT_FALSE(cached(x, "Song/quiet"));
}

// A folder has one slot at most, so adding it again changes the position and settings of that slot
// rather than making a second one.
TEST_F(SearchPaths, AddingAFolderAnotherSlotHasMovesThatSlot) {
  t_object *x = song();
  EXPECT_EQ(add(x, "outside"), 1);
  EXPECT_EQ(add(x, "other"), 2);
  EXPECT_EQ(folders(x), (std::vector<short>{id("Song"), id("outside"), id("other")}));
  // Slots 0, 1, 2 are Song, outside, other. Moving "outside" to index 2 lets "other" slide down to
  // 1, and the count stays at three.
  EXPECT_EQ(add(x, "outside", 2, 1), 2);
  EXPECT_EQ(folders(x), (std::vector<short>{id("Song"), id("other"), id("outside")}));
  // The move also takes over the new settings: this slot was added with recursive 0.
  EXPECT_EQ((*P(x)->slots)[2].recursive, 1);
  // The own folder always goes first, whatever the index.
  EXPECT_EQ(add(x, "Song", 2), 0);
  EXPECT_EQ(folders(x), (std::vector<short>{id("Song"), id("other"), id("outside")}));
  // With no stored entry to preserve, a path that names no folder adds no slot.
  EXPECT_EQ(add(x, "nowhere"), -1);
}

TEST_F(SearchPaths, AStoredSlotOfAMissingFolderStaysWrittenBackAndResolvesOnceTheFolderExists) {
  // The folder "later" isn't made yet, so the stored path can't be resolved when the project is
  // read.
  const std::string stored = "Root:" + real("later");
  t_object *x = song(R"({"name": "Song", "searchpath": {"0": {"bootpath": ")" + stored +
                     R"(", "label": "late", "recursive": 1, "enabled": 1, "includeincollective": 0}}})");
  ASSERT_EQ(P(x)->slots->size(), 2u);
  const Pathslot &s = (*P(x)->slots)[1];
  // Folder id 0 marks the unresolved slot. It keeps its place in the list, and its entry keeps the
  // stored text for writing back.
  EXPECT_EQ(s.folder, 0);
  EXPECT_FALSE(s.resolved);
  EXPECT_NE(s.entry, nullptr);
  // The path must come back letter for letter; otherwise saving while the folder is away would
  // lose the user's setting. written() also frees the serialized dictionary.
  EXPECT_NE(written(project_serialize_searchpath(x)).find("\"bootpath\" : \"" + stored + "\""), std::string::npos);
  EXPECT_EQ(ask(x, "pathslot_isvalid", 2), 0);

  touch("later/late.txt");
  // Read again, the project finds it.
  object_free(x);
  // The freed project's pointer is dropped here so that TearDown doesn't look at it again.
  made_.clear();
  x = song(R"({"name": "Song", "searchpath": {"0": {"bootpath": ")" + stored +
           R"(", "label": "late", "recursive": 1, "enabled": 1}}})");
  EXPECT_EQ((*P(x)->slots)[1].folder, id("later"));
  EXPECT_TRUE(cached(x, "later"));
  EXPECT_EQ(ask(x, "pathslot_isvalid", 2), 1);
}

// Here the same project object stays open: the rebuild itself looks for the folder again, without
// the project file being read a second time.
TEST_F(SearchPaths, ARebuildRetriesUnresolvedSlots) {
  t_object *x = song(R"({"name": "Song", "searchpath": {"0": {"bootpath": "Root:)" + real("later") +
                     R"(", "recursive": 0, "enabled": 1}}})");
  EXPECT_EQ((*P(x)->slots)[1].folder, 0);
  mkdirs("later");
  zel::projects::pathcacheRebuild(P(x));
  EXPECT_EQ((*P(x)->slots)[1].folder, id("later"));
  EXPECT_TRUE(cached(x, "later"));
}

// One slot list is changed step by step, so each block relies on the state left by the one before.
TEST_F(SearchPaths, TheWindowsSlotMethods) {
  t_object *x = song();
  add(x, "outside");
  add(x, "other");
  // At this point the window's numbers are 1 for the own folder, 2 for "outside" and 3 for
  // "other".
  object_method(x, gensym("pathslot_setname"), L(2), gensym("Outside"));
  // The own slot can't be removed, so the size stays 3 and the numbers don't shift.
  object_method(x, gensym("pathslot_removeslot"), L(1));
  EXPECT_EQ(ask(x, "pathslot_getprefsize", 0), 3);
  EXPECT_TRUE(P(x)->slots->front().own);
  EXPECT_EQ(name(x, 1), "project default");
  EXPECT_EQ(name(x, 2), "Outside");
  // An unnamed slot gets a name from its number less one: 3 gives "project_searchpath_2". Number 9
  // has no slot and still gets a name, "project_searchpath_8".
  EXPECT_EQ(name(x, 3), "project_searchpath_2");
  EXPECT_EQ(name(x, 9), "project_searchpath_8");
  EXPECT_EQ(ask(x, "pathslot_isreadonly", 1), 1);
  EXPECT_EQ(ask(x, "pathslot_isreadonly", 2), 0);
  // The own slot answers yes here, although its flags never carry the 0x100 bit, as shown further
  // down.
  EXPECT_EQ(ask(x, "pathslot_isincludedincollective", 1), 1);
  EXPECT_EQ(ask(x, "pathslot_isincludedincollective", 2), 0);

  // Bit 0x1 is recursive and bit 0x100 is include in collective, so 0x101 sets both. On the own
  // slot only the 0x1 part shows.
  object_method(x, gensym("pathslot_setflags"), L(2), L(0x101));
  object_method(x, gensym("pathslot_setflags"), L(1), L(0x101));
  EXPECT_EQ(flags(x, 2), 0x101);
  EXPECT_EQ(flags(x, 1), 1);  // never includeincollective
  // Changing flags only marks the cache as stale; rebuilding it is a separate step.
  EXPECT_EQ(P(x)->pathCacheStale, 1);

  // A new path keeps the other fields.
  object_method(x, gensym("pathslot_setpath"), L(2), gensym(text("Song/media").c_str()));
  // The new folder lies inside the project, so the slot's relative field becomes 1, while its name
  // and flags are kept.
  EXPECT_EQ((*P(x)->slots)[1].folder, id("Song/media"));
  EXPECT_EQ(name(x, 2), "Outside");
  EXPECT_EQ(flags(x, 2), 0x101);
  EXPECT_EQ((*P(x)->slots)[1].relative, 1);
  // A path naming no folder leaves the slot as it was.
  object_method(x, gensym("pathslot_setpath"), L(2), gensym("Root:/no/such/folder"));
  EXPECT_EQ((*P(x)->slots)[1].folder, id("Song/media"));

  // Adding at 2 inserts and pushes the later slots down: own, "outside", "Song/media", "other"
  // make four. Removing number 2 at the end brings the count back to 3.
  object_method(x, gensym("pathslot_addslot"), L(2), gensym(text("outside").c_str()), L(0x100), gensym("again"));
  EXPECT_EQ((*P(x)->slots)[1].folder, id("outside"));
  EXPECT_EQ(flags(x, 2), 0x100);
  // The window's method passes no choice about relative paths; a folder outside the project ends
  // up with 255, not 1.
  EXPECT_EQ((*P(x)->slots)[1].relative, 255);
  t_symbol *path = nullptr;
  object_method(x, gensym("pathslot_getpath"), L(2), &path);
  EXPECT_EQ(std::string(path->s_name), text("outside"));
  object_method(x, gensym("pathslot_removeslot"), L(2));
  EXPECT_EQ(ask(x, "pathslot_getprefsize", 0), 3);
}

TEST_F(SearchPaths, ClosingTheWindowRebuildsAStaleCache) {
  t_object *x = song();
  // An ordinary list object can play the window, since the project only has to recognise the
  // sender of the notification as its searchPathWindow.
  auto *window = reinterpret_cast<t_object *>(linklist_new());
  P(x)->searchPathWindow = window;
  object_method(x, gensym("pathslot_addslot"), L(2), gensym(text("outside").c_str()), L(1), gensym(""));
  // While the window is open, an added slot is in the list but not yet in the cache.
  EXPECT_FALSE(cached(x, "outside"));
  // "wclose" from that window triggers the rebuild. The slot was added with flags 1, which is
  // recursive, so "outside/sub" comes in too.
  object_method(x, gensym("notify"), gensym(""), gensym("wclose"), window, nullptr);
  EXPECT_TRUE(cached(x, "outside"));
  EXPECT_TRUE(cached(x, "outside/sub"));
  EXPECT_EQ(P(x)->pathCacheStale, 0);
}

TEST_F(SearchPaths, ListingGivesEachResolvedSlotAndTheSubfoldersOfRecursiveOnes) {
  t_object *x = song();
  add(x, "outside");
  add(x, "other", -1, 1);
  char *block = static_cast<char *>(object_method(x, gensym("pathslot_listpaths")));
  ASSERT_NE(block, nullptr);
  // A folder precedes its subfolders, and siblings come in name order. "outside/sub" is absent
  // because that slot isn't recursive, and "quiet" because of its marker file. Each path ends with
  // a newline, the last one too.
  EXPECT_EQ(std::string(block), real("Song") + "\n" + real("Song/media") + "\n" + real("Song/media/deep") + "\n" +
                                    real("Song/patchers") + "\n" + real("outside") + "\n" + real("other") + "\n");
  // The block belongs to the caller.
  sysmem_freeptr(block);
}

// A relative value of 255 leaves the choice to the add: a folder inside the project, or a path
// starting with "./", gives 1, and other paths stay at 255.
TEST_F(SearchPaths, RelativeFlag255) {
  t_object *x = song();
  add(x, "Song/media", -1, 0, 255);
  add(x, "outside", -1, 0, 255);
  t_dictionary *kept = dictionary_new();
  // With a dictionary passed, a path that can't be resolved still gets a slot, with folder 0. The
  // relative value is then judged from the text of the path alone.
  zel::projects::searchpathDoadd(P(x), gensym("./nothing"), 0, -1, 1, 0, 255, gensym(""), kept, false);
  zel::projects::searchpathDoadd(P(x), gensym("Root:/nothing"), 0, -1, 1, 0, 255, gensym(""), kept, false);
  object_free(kept);
  // The own slot plus four added ones, two of them unresolved.
  ASSERT_EQ(P(x)->slots->size(), 5u);
  EXPECT_EQ((*P(x)->slots)[1].relative, 1);
  EXPECT_EQ((*P(x)->slots)[2].relative, 255);
  EXPECT_EQ((*P(x)->slots)[3].relative, 1);
  EXPECT_EQ((*P(x)->slots)[3].folder, 0);
  EXPECT_EQ((*P(x)->slots)[4].relative, 255);
}

// The last argument of folderFiltered picks the strict mode, which leaves out everything the loose
// mode does and some folders more.
TEST_F(SearchPaths, TheFolderFilter) {
  t_object *x = song();
  // A package.json makes its folder a package only when it has both a name and a version, so
  // "halfjson" passes both modes.
  touch("Song/pkgjson/package.json", R"({"name": "p", "version": "1.0.0"})");
  touch("Song/halfjson/package.json", R"({"name": "p"})");
  mkdirs("Song/export");
  mkdirs("Song/holder/slotted");
  // Only "holder" is filtered, and only in strict mode: a folder below it has a slot of its own.
  add(x, "Song/holder/slotted");
  struct Row {
    const char *name;
    bool loose, strict;
  };
  const Row rows[] = {
      {".git", true, true},          {"CVS", true, true},        {"_DeletedItems", true, true},
      {"node_modules", true, true},  {"packages", true, true},   {"discarded_x", true, true},
      {"duplicates_2024-01-02", true, true}, {"quiet", true, true}, {"missing", true, true},
      {"pkgjson", false, true},      {"export", false, true},    {"holder", false, true},
      {"halfjson", false, false},    {"media", false, false},
  };
  // These folders are really made, because one that doesn't exist is filtered anyway, as the
  // "missing" row shows, and the name rule would go untested.
  for (const char *n : {".git", "CVS", "_DeletedItems", "node_modules", "packages", "discarded_x",
                        "duplicates_2024-01-02"})
    mkdirs(std::string("Song/") + n);
  for (const Row &r : rows) {
    EXPECT_EQ(zel::projects::folderFiltered(P(x), id("Song"), r.name, false), r.loose) << r.name;
    EXPECT_EQ(zel::projects::folderFiltered(P(x), id("Song"), r.name, true), r.strict) << r.name;
  }
}

TEST_F(SearchPaths, ARelativeSlotOutsideTheProjectIsRelinkedToASameNamedFolderInside) {
  mkdirs("elsewhere/stuff");
  mkdirs("Song/stuff");
  t_object *x = song();
  // The slot claims to be relative (1) although its folder lies outside the project.
  zel::projects::searchpathDoadd(P(x), gensym(text("elsewhere/stuff").c_str()), 0, -1, 1, 0, 1, gensym(""), nullptr,
                                 false);
  // The rebuild finds "stuff" inside the project, rewrites the path to "./stuff" and caches that
  // folder in place of the one elsewhere.
  zel::projects::pathcacheRebuild(P(x));
  const Pathslot &s = (*P(x)->slots)[1];
  EXPECT_EQ(std::string(s.path->s_name), "./stuff");
  EXPECT_EQ(s.folder, id("Song/stuff"));
  EXPECT_FALSE(cached(x, "elsewhere/stuff"));
}

TEST_F(SearchPaths, ASlotInsideTheProjectFolderIsLeftToTheOwnSlot) {
  t_object *x = song();
  add(x, "Song/media");
  add(x, "outside");
  // With the own slot off, "Song/media" leaves the cache even though its own slot is still
  // enabled. Slots outside the project folder don't depend on the own slot.
  P(x)->slots->front().enabled = 0;
  zel::projects::pathcacheRebuild(P(x));
  EXPECT_FALSE(cached(x, "Song"));
  EXPECT_FALSE(cached(x, "Song/media"));
  EXPECT_TRUE(cached(x, "outside"));
}

TEST_F(SearchPaths, OnlyPackagesTheTableKnowsAtThatFolderEnterTheCache) {
  // The kinds are the subfolder names that packages contribute to the search path; the first one
  // is enough here.
  const char *const *kinds = packages_getsearchpaths();
  ASSERT_TRUE(kinds && kinds[0]);
  const std::string kind = kinds[0];
  touch("Song/packages/Known/" + kind + "/k.txt");
  touch("Song/packages/Known/package-info.json", R"({"name": "Known", "version": "1.0.0"})");
  mkdirs("factory");
  mkdirs("app");
  zel::packages::resetForTests();
  zel::packages::setRootsForTests(id("factory"), id("app"), id("Song/packages"));
  // The table is built while "Known" is the only package on disk. "Stray" is made afterwards, so
  // the project finds its folder but no matching entry in the table.
  packages_path_build();
  ASSERT_EQ(packages_getpackagepath("Known"), id("Song/packages/Known"));
  // A folder the table has not seen.
  touch("Song/packages/Stray/" + kind + "/s.txt");
  t_object *x = song();
  EXPECT_TRUE(cached(x, "Song/packages/Known/" + kind));
  EXPECT_FALSE(cached(x, "Song/packages/Stray/" + kind));
}

TEST_F(SearchPaths, TheFoldersForLookUpsComeFromItemsThenSlotsWithoutRepeats) {
  t_object *x = song();
  touch("third/t.txt");
  add(x, "outside", -1, 1);
  add(x, "third");
  zel::projects::pathcacheRebuild(P(x));
  // Items come first, in walk order (media before data).
  touch("sp/global.txt");
  item(x, "global.txt", "textfile", 0);
  // This item is added second but listed first, as audio files belong to media, which is walked
  // before data.
  item(x, "beep.wav", "audiofile", 1);
  short count = 0, *ids = nullptr;
  object_method(x, gensym("getsearchpath"), &count, &ids);
  ASSERT_NE(ids, nullptr);
  // The ids are copied out so that the array, which the caller owns, can be freed before the
  // checks.
  std::vector<short> got(ids, ids + count);
  sysmem_freeptr(ids);
  // "Song/media" comes from the beep.wav item and is therefore left out when the own slot's
  // folders follow. "sp" is in no slot and comes only from the item global.txt.
  const std::vector<short> want{id("Song/media"),    id("sp"),         id("Song"),      id("Song/media/deep"),
                                id("Song/patchers"), id("outside"),  id("outside/sub"), id("third")};
  EXPECT_EQ(got, want);
  t_linklist *list = static_cast<t_linklist *>(object_method(x, gensym("getpathlist")));
  ASSERT_NE(list, nullptr);
  EXPECT_GE(linklist_getsize(list), 6);
  linklist_chuck(list);
}

// The link makes Song/media/loop lead back to Song. A walk that didn't notice would list
// media/loop/media/loop and so on, and outgrow the 4096 characters allowed below.
TEST_F(SearchPaths, ALinkBackToAParentIsWalkedOnce) {
  ASSERT_EQ(symlink(real("Song").c_str(), real("Song/media/loop").c_str()), 0);
  t_object *x = song();
  char *block = static_cast<char *>(object_method(x, gensym("pathslot_listpaths")));
  ASSERT_NE(block, nullptr);
  EXPECT_LT(std::strlen(block), 4096u);
  sysmem_freeptr(block);
  short out = 0;
  // The result is 0 when the file is found, 1 when it isn't, and -1 for a null name or folder 0.
  // On success the id of the folder holding the file is written out.
  EXPECT_EQ(zel::projects::resolveFileRecursive("nothing-here", id("Song"), &out), 1);
  EXPECT_EQ(zel::projects::resolveFileRecursive("inner.txt", id("Song"), &out), 0);
  EXPECT_EQ(out, id("Song/media/deep"));
  EXPECT_EQ(zel::projects::resolveFileRecursive(nullptr, id("Song"), &out), -1);
  EXPECT_EQ(zel::projects::resolveFileRecursive("x", 0, &out), -1);
}

// A link from the project's folder to a folder elsewhere is not followed by
// the walk of the slot: what lies there is not the project's.
TEST_F(SearchPaths, ALinkLeadingOutOfTheWalksFolderIsNotFollowed) {
  touch("other/deeper/main.zelpat", "{}");
  // "away" leads out of the project and "near" to another folder inside it, so a rule against
  // links in general isn't what is tested here.
  ASSERT_EQ(symlink(real("other").c_str(), real("Song/media/away").c_str()), 0);
  ASSERT_EQ(symlink(real("Song/patchers").c_str(), real("Song/media/near").c_str()), 0);
  t_object *x = song();
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(cached(x, "Song/media/away"));
  EXPECT_FALSE(cached(x, "Song/media/away/deeper"));
  EXPECT_TRUE(cached(x, "Song/media/deep"));
  char *block = static_cast<char *>(object_method(x, gensym("pathslot_listpaths")));
  ASSERT_NE(block, nullptr);
  const std::string listed = block;
  sysmem_freeptr(block);
  EXPECT_EQ(listed.find("away"), std::string::npos) << listed;
  char name[MAX_PATH_CHARS] = "o.txt";
  short folder = 0;
  // The file o.txt exists, but only behind "away". Both look-ups must therefore miss it, the one
  // through the project's slots and the one walking the folder directly.
  EXPECT_NE(zel::projects::doresolveFile(P(x), name, &folder, false), 0);
  short out = 0;
  EXPECT_EQ(zel::projects::resolveFileRecursive("o.txt", id("Song"), &out), 1);
}

// A recursive slot that is a link to "/" walks a bounded number of folders
// and says so once.
TEST_F(SearchPaths, ARecursiveSlotLinkedToTheRootIsWalkedBoundedWithOneError) {
  // The destructor puts the limit back to 0 even when a failed ASSERT leaves the test early, so
  // that later tests don't run with 40.
  struct Bound {
    Bound() { zel::projects::setMostWalkFoldersForTests(40); }
    ~Bound() { zel::projects::setMostWalkFoldersForTests(0); }
  } bound;
  ASSERT_EQ(symlink("/", real("rootlink").c_str()), 0);
  t_object *x = song();
  ASSERT_NE(x, nullptr);
  ASSERT_GE(add(x, "rootlink", -1, 1), 0);
  // What the console has said so far is thrown away, so only the errors of the following rebuild
  // are counted.
  console.take();
  zel::projects::pathcacheRebuild(P(x));
  long errors = 0;
  for (const ConsoleLine &l : console.take())
    errors += l.text.find("rootlink (/) holds more than 40 folders") != std::string::npos;
  EXPECT_EQ(errors, 1);
  t_linklist *paths = pathcache_fast_getpaths(P(x)->pathCache);
  ASSERT_NE(paths, nullptr);
  // Two slots are walked, the project's own and "rootlink", with room for 40 folders each.
  EXPECT_LE(linklist_getsize(paths), 2 * 40);
  linklist_chuck(paths);
}

TEST_F(SearchPaths, FolderWatchersExistOnlyWhileAutoorganizeIsOn) {
  mkdirs("Song/externals");
  mkdirs("Song/code");
  t_object *x = song();
  // The array is part of the project, so this pointer shows the current watchers after every
  // switch of the attribute.
  t_object **w = P(x)->folderWatchers;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i], nullptr) << i;
  object_attr_setlong(x, gensym("autoorganize"), 1);
  EXPECT_NE(w[0], nullptr);  // the project folder
  EXPECT_NE(w[1], nullptr);  // patchers
  EXPECT_NE(w[2], nullptr);  // media
  EXPECT_EQ(w[3], nullptr);  // no data folder
  EXPECT_NE(w[4], nullptr);  // code
  // "externals" exists as well, but gets no watcher: the last place stays null.
  EXPECT_EQ(w[5], nullptr);  // no other folder
  for (int i : {0, 1, 2, 4}) EXPECT_EQ(object_attr_getlong(w[i], gensym("started")), 1) << i;
  EXPECT_EQ(object_attr_getlong(w[2], gensym("path")), id("Song/media"));
  // Switching off clears the places to null as well, so that switching on again can fill them.
  object_attr_setlong(x, gensym("autoorganize"), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i], nullptr) << i;
  object_attr_setlong(x, gensym("autoorganize"), 1);
  EXPECT_NE(w[0], nullptr);
}

TEST_F(SearchPaths, AnItemsWatcherFollowsItsFile) {
  t_object *x = song();
  zel::projects::ItemRecord *s = item(x, "beep.wav", "audiofile", 1);
  ASSERT_NE(s->watcher, nullptr);
  EXPECT_EQ(object_attr_getlong(s->watcher, gensym("path")), id("Song/media"));
  std::filesystem::rename(real("Song/media/beep.wav"), real("Song/patchers/beep.wav"));
  // The cache is brought up to date after the move, before the item is looked up by name.
  zel::projects::pathcacheRebuild(P(x));
  char name[MAX_PATH_CHARS];
  short folder = 0;
  // Locating the item is what moves its watcher: once the file turns up in "patchers", the
  // watcher's path is set to that folder.
  EXPECT_EQ(zel::projects::locateItemRecord(P(x), s, name, &folder, nullptr), 0);
  EXPECT_EQ(folder, id("Song/patchers"));
  EXPECT_EQ(object_attr_getlong(s->watcher, gensym("path")), id("Song/patchers"));
}

TEST_F(SearchPaths, AChangedFileDropsItsDependenciesAndTellsTheClients) {
  t_object *x = song();
  zel::projects::ItemRecord *main = item(x, "main.zelpat", "patcher", 1);
  // The last argument, explicit_, is 0: this item is in the project only because main.zelpat uses
  // it. The item "kept" has the default of 1.
  zel::projects::ItemRecord *dep = item(x, "beep.wav", "audiofile", 1, 0, 0, 0);
  zel::projects::ItemRecord *kept = item(x, "inner.txt", "textfile", 1);
  dep->parents.push_back(main);
  kept->parents.push_back(main);
  struct Client {
    t_object ob;
  };
  // Static, because the method below must convert to a plain function pointer and so can't capture
  // a local. It is cleared in case the test runs more than once in a process.
  static std::vector<std::string> heard;
  heard.clear();
  // Class registration is process-wide, so it happens once, on the first run.
  static t_class *c = [] {
    t_class *k = class_new("projpathtest_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k,
                    zel::asMethod(+[](Client *, t_symbol *, t_symbol *msg, void *, void *data) -> t_zel_err {
                      t_symbol *name = nullptr;
                      t_atom_long path = 0;
                      if (data) {
                        dictionary_getsym(static_cast<t_dictionary *>(data), gensym("filename"), &name);
                        dictionary_getlong(static_cast<t_dictionary *>(data), gensym("path"), &path);
                      }
                      heard.push_back(std::string(msg->s_name) + " " + (name ? name->s_name : "?") + " " +
                                      std::to_string(path));
                      return KERR_NONE;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *client = static_cast<t_object *>(object_alloc(c));
  object_attach_byptr_register(client, x, gensym("nobox"));
  // The different case is intended: the project must still match its item, and must report the
  // stored name, "main.zelpat".
  char changed[] = "MAIN.zelpat";
  object_method(x, gensym("filechanged"), changed, L(0));
  object_detach_byptr(client, x);
  object_free(client);
  // Searched by name, as dep may already be deleted. Losing its only parent removes it, while the
  // explicit item stays with an empty parent list.
  EXPECT_EQ(zel::projects::findItemRecord(P(x), -1, gensym("beep.wav"), false), nullptr);
  EXPECT_EQ(zel::projects::findItemRecord(P(x), -1, gensym("inner.txt"), false), kept);
  EXPECT_TRUE(kept->parents.empty());
  ASSERT_FALSE(heard.empty());
  // Only the last message is checked; others may have been heard before it.
  EXPECT_EQ(heard.back(), "modified main.zelpat " + std::to_string(id("Song/patchers")));
}

TEST_F(SearchPaths, ChangesReportedWhileFreeingDoNothing) {
  t_object *x = song();
  zel::projects::ItemRecord *main = item(x, "main.zelpat", "patcher", 1);
  zel::projects::ItemRecord *dep = item(x, "beep.wav", "audiofile", 1, 0, 0, 0);
  dep->parents.push_back(main);
  // With freeing set, the same report that removes the dependency in the test above must leave it
  // in place.
  P(x)->freeing = 1;
  char changed[] = "main.zelpat";
  object_method(x, gensym("filechanged"), changed, L(0));
  EXPECT_EQ(zel::projects::findItemRecord(P(x), -1, gensym("beep.wav"), false), dep);
  P(x)->freeing = 0;
  // A real change still pending when the project goes.
  ASSERT_NE(main->watcher, nullptr);
  // A full second lets the rewritten file get a later modification time even where times are kept
  // in whole seconds.
  sleep(1);
  touch("Song/patchers/main.zelpat", "{ }");
  touch("Song/media/new.txt");
  // The project is freed before the queues are drained, so a report already under way arrives with
  // its receiver gone.
  object_free(x);
  made_.clear();
  // Draining goes on for about 1.5 seconds, so that late reports from the watchers also get their
  // chance to run.
  for (int i = 0; i < 15; ++i) {
    usleep(100000);
    drainQueues();
  }
  EXPECT_FALSE(said("filechanged")) << dump();
}

}  // namespace
}  // namespace zel::test
