/*
 * Checks the folder cache behind file look-ups, both directly on caches a test makes and through
 * the locator, which uses the main cache built from the search path. A test lays out files below
 * folders such as a and b, builds a cache, then compares look-ups, table sizes, console posts or
 * the search path with what it expects. Ids come from real folders on disk, so the layout is made
 * first and the cache read afterwards. Files added to disk later are seen once the folder's
 * watcher has reported and the update has run, which settle does for the main cache.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/locatefile_internal.h"
#include "kernel/files/pathcache_internal.h"
#include "tests/kernel/files/filewatch_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"

namespace {

namespace pc = zel::files::pathcache;
using zel::test::WatchWorld;

// Owns the caches a test makes and remembers what the search path held beforehand, so that tests
// compare just their own folders.
class PathCache : public WatchWorld {
 protected:
  // The base has to be up before folders can be made. The start-up ids are taken last, before the
  // test body adds its own folders.
  void SetUp() override {
    WatchWorld::SetUp();
    mkdirs("a");
    mkdirs("b");
    startup_ = zel::test::listIds(zel::files::g_path_pathlist_search);
  }
  // The search path without what start-up put there.
  std::vector<short> listed() const {
    std::vector<short> ids;
    // List order is kept, so tests can check positions too. A folder that start-up had already
    // listed would be missing here even if the test added it again.
    for (short id : zel::test::listIds(zel::files::g_path_pathlist_search))
      if (std::find(startup_.begin(), startup_.end(), id) == startup_.end()) ids.push_back(id);
    return ids;
  }
  // Ids on the search path at the end of SetUp; listed() leaves them out.
  std::vector<short> startup_;
  // Caches are freed before the base is torn down, so that none outlives the folders and watch
  // support it was built on.
  void TearDown() override {
    for (t_pathcache_fast *c : caches_) pathcache_fast_free(c);
    pc::freeMainCacheForTests();
    WatchWorld::TearDown();
  }

  // The fixture frees the result, so a test must not free it as well. A null is handed back
  // without being recorded, which keeps it out of the TearDown loop.
  t_pathcache_fast *newCache() {
    t_pathcache_fast *c = pathcache_fast_new(0);
    if (c) caches_.push_back(c);
    return c;
  }

  // A private cache of the given folders, read in order.
  t_pathcache_fast *cacheOf(std::initializer_list<const char *> folders) {
    t_pathcache_fast *c = newCache();
    // The order given matters, because with duplicate names the folder added first answers. EXPECT
    // is used since ASSERT needs a function that returns void.
    for (const char *f : folders) EXPECT_EQ(pathcache_fast_addfolder(c, id(f)), 0);
    return c;
  }

  // The search path of the given folders (recursive or not) and its cache.
  void searchPath(std::initializer_list<const char *> folders, short subfolders = 0) {
    // A failing ASSERT leaves this helper alone; the test body carries on after the call.
    for (const char *f : folders) ASSERT_EQ(path_addpath(id(f), subfolders, 0), 0);
    // The folders must be on the search path by now, because the main cache is filled from that
    // list.
    path_buildcache();
    ASSERT_NE(path_getcache(), nullptr);
  }

  // The outcome of one look-up. The name is whatever the buffer holds after the call, so a failed
  // look-up should show the name that was asked for; the type text is empty when the type code
  // stayed 0.
  struct Found {
    long result;
    std::string name;
    short path;
    std::string type;
  };
  // Runs one look-up on a copy of the name with the types by their texts.
  template <typename Lookup>
  static Found find(const char *name, std::initializer_list<const char *> types, Lookup lookup) {
    std::vector<t_fourcc> t;
    for (const char *s : types) t.push_back(type(s));
    // The look-up writes the found name over the asked one, so the buffer needs room for a full
    // name and not just for the input.
    char buffer[MAX_PATH_CHARS];
    std::snprintf(buffer, sizeof buffer, "%s", name);
    // A start value that stays visible in Found when a look-up does not set the path.
    short path = 99;
    t_fourcc found = 0;
    // With no types the count is 0 and the array pointer may be null, so a look-up has to go by
    // the count.
    const long r = lookup(buffer, &path, &found, t.data(), static_cast<long>(t.size()));
    return {r, buffer, path, found ? typeText(found) : ""};
  }
  // Asks the given cache directly, without the locator or the search path.
  static Found look(t_pathcache_fast *c, const char *name, std::initializer_list<const char *> types = {}) {
    return find(name, types, [c](char *n, short *p, t_fourcc *f, const t_fourcc *t, long k) {
      return pathcache_fast_locatefile(c, n, p, f, t, k);
    });
  }
  // Through the locator, with the search path walked only by the cache.
  static Found locate(const char *name, std::initializer_list<const char *> types = {}) {
    return find(name, types, [](char *n, short *p, t_fourcc *f, const t_fourcc *t, long k) -> long {
      return locatefile_extended(n, p, f, t, static_cast<short>(k));
    });
  }

  // Finds the folder's entry by the key made from its id, or null if the folder is not cached. The
  // entry still belongs to the cache, so the pointer is good until the folder is removed or read
  // again.
  static t_folder_entry *folderOf(t_pathcache_fast *c, short path) {
    t_object *f = nullptr;
    return hashtab_lookup(c->folders, pc::pathKey(path), &f) == 0 ? reinterpret_cast<t_folder_entry *>(f) : nullptr;
  }
  // Gives -1 for a folder that is not cached and 0 for a cached one without files, so a test can
  // tell the two apart.
  static long filesIn(t_pathcache_fast *c, short path) {
    t_folder_entry *f = folderOf(c, path);
    return f ? static_cast<long>(linklist_getsize(f->files)) : -1;
  }

  // Waits for the folder's watcher to report, then runs the update.
  void settle(short path) {
    // Works on the main cache alone. The change on disk has to be made before the call, or there
    // is no event to wait for.
    t_folder_entry *f = folderOf(path_getcache(), path);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(deliver(f->watcher)) << "no event for " << pathname(path);
  }

  // Filled by newCache and emptied of its objects in TearDown.
  std::vector<t_pathcache_fast *> caches_;
};

TEST_F(PathCache, TheLocatorFindsSearchPathFilesThroughTheCacheWithTypeLists) {
  touch("a/song.zelpat", "{}");
  touch("a/beat.txt", "words");
  touch("a/beat.zelpat", "{}");
  touch("a/Notes.TXT", "words");
  touch("a/tune.zelpat", "{}");
  touch("b/tune.txt", "words");
  touch("b/doc.zelhelp", "{}");
  searchPath({"a", "b"});
  // With slow searching on, the locator could find files without the cache and the rows would
  // prove nothing about it.
  ASSERT_FALSE(zel::files::locate::slowButCompleteSearching());
  // For "beat" the order of the wanted types decides: TEXT before JSON gives beat.txt, JSON before
  // TEXT gives beat.zelpat, though both files lie in folder a.
  struct Row {
    const char *name;
    std::initializer_list<const char *> types;
    long result;
    const char *found;
    const char *folder;
    const char *type;
  } rows[] = {
      {"song", {"JSON"}, 0, "song.zelpat", "a", "JSON"},
      {"song.zelpat", {"JSON"}, 0, "song.zelpat", "a", "JSON"},
      {"song.zelpat", {}, 0, "song.zelpat", "a", "JSON"},
      {"SONG.ZELPAT", {}, 0, "song.zelpat", "a", "JSON"},  // the file's own case comes back
      {"beat", {"TEXT", "JSON"}, 0, "beat.txt", "a", "TEXT"},
      {"beat", {"JSON", "TEXT"}, 0, "beat.zelpat", "a", "JSON"},
      {"notes", {"TEXT"}, 0, "Notes.TXT", "a", "TEXT"},
      {"tune", {"TEXT"}, 0, "tune.txt", "b", "TEXT"},  // the wanted type, in a later folder
      {"song", {"TEXT"}, -1, "song", nullptr, nullptr},
      {"song", {}, -1, "song", nullptr, nullptr},  // no types: full names only
      {"doc", {"JSON"}, -1, "doc", nullptr, nullptr},  // ".zelhelp" belongs to the name
      {"doc.zelhelp", {"JSON"}, 0, "doc.zelhelp", "b", "JSON"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const Found f = locate(row.name, row.types);
    // Success or failure is compared and not the code itself, so -1 in a row stands for any
    // non-zero result.
    EXPECT_EQ(f.result != 0, row.result != 0);
    EXPECT_EQ(f.name, row.found);
    // Failing rows have null for folder and type, which must not reach id() or the string
    // comparison.
    if (row.result == 0) {
      EXPECT_EQ(f.path, id(row.folder));
      EXPECT_EQ(f.type, row.type);
    }
  }
}

TEST_F(PathCache, AFileNamedExactlyAsAskedWinsOverSuffixedOnes) {
  touch("a/riff.txt", "words");
  touch("b/riff", "plain words");
  t_pathcache_fast *c = newCache();
  ASSERT_EQ(pathcache_fast_addfolder(c, id("a")), 0);
  ASSERT_EQ(pathcache_fast_addfolder(c, id("b")), 0);
  t_fileinfo info{};
  const t_fourcc text = type("TEXT");
  ASSERT_EQ(path_extendedfileinfo("riff", id("b"), &info, &text, 1, 1), 0);
  ASSERT_EQ(info.type, text) << "the sniffer types the suffix-less file";
  // Folder a was added first and its riff.txt has the same base name and a wanted type, so folder
  // order alone would pick it. The exact name in b must outrank that.
  const Found f = look(c, "riff", {"TEXT"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.name, "riff");
  EXPECT_EQ(f.path, id("b"));
}

TEST_F(PathCache, ALinkAnswersWithItsTarget) {
  touch("elsewhere/target.txt");
  link(real("elsewhere/target.txt"), "a/link.txt");
  // Nothing creates none.txt, so this link points nowhere.
  link(real("elsewhere/none.txt"), "a/broken.txt");
  t_pathcache_fast *c = cacheOf({"a"});
  const Found f = look(c, "link.txt");
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.name, "target.txt");
  // The folder "elsewhere" was not added to the cache, yet the answer names it, because the link
  // is resolved to the file it leads to.
  EXPECT_EQ(f.path, id("elsewhere"));
  const Found b = look(c, "broken.txt");
  EXPECT_NE(b.result, 0);
  EXPECT_EQ(b.name, "broken.txt") << "a failed look-up leaves the name";
}

TEST_F(PathCache, DuplicateNamesAreReportedOnceNamingTheOtherFolders) {
  touch("a/same.txt", "first");
  touch("b/same.txt", "second");
  touch("b/other.txt", "x");
  searchPath({"a", "b"});
  zel::test::TestConsole console;
  Found f = locate("same.txt");
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("a")) << "the first folder added is used";
  std::vector<std::string> texts;
  // Taking the lines also clears them, so the check at the end sees just what the two later
  // look-ups post.
  for (const auto &line : console.take()) texts.push_back(line.text);
  const std::vector<std::string> expected = {
      "you have multiple files in your search path with the name same.txt",
      "  using this file: " + text("a/same.txt"),
      "here are the other files with this name:",
      "  " + text("b/same.txt"),
  };
  EXPECT_EQ(texts, expected);
  ASSERT_EQ(locate("same.txt").result, 0);
  ASSERT_EQ(locate("other.txt").result, 0);
  EXPECT_TRUE(console.take().empty()) << "reported once; unique names never";
}

TEST_F(PathCache, APrivateCacheRecordsNoDuplicates) {
  touch("a/same.txt");
  touch("b/same.txt");
  t_pathcache_fast *c = cacheOf({"a", "b"});
  zel::test::TestConsole console;
  ASSERT_EQ(look(c, "same.txt").result, 0);
  std::vector<std::string> texts;
  for (const auto &line : console.take()) texts.push_back(line.text);
  // These are the first two of the four lines that the main cache posts for the same situation.
  ASSERT_EQ(texts.size(), 2u) << "no list of other folders outside the main cache";
  EXPECT_EQ(texts[0], "you have multiple files in your search path with the name same.txt");
}

TEST_F(PathCache, RereadingAFolderTakesNoFileForADuplicateOfItself) {
  touch("a/one.txt");
  t_pathcache_fast *c = newCache();
  ASSERT_EQ(pathcache_fast_addfolder(c, id("a")), 0);
  // The second reading has to replace the first one's entries. If it added to them, one.txt would
  // count as two files and the look-up would post a duplicate warning.
  ASSERT_EQ(pathcache_fast_addfolder(c, id("a")), 0);
  EXPECT_EQ(filesIn(c, id("a")), 1);
  zel::test::TestConsole console;
  ASSERT_EQ(look(c, "one.txt").result, 0);
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(PathCache, AFileDeletedOnDiskIsNotFoundAndTheSearchGoesOn) {
  touch("a/gone.txt");
  touch("a/gone.zelpat", "{}");
  touch("b/gone.zelpat", "{}");
  searchPath({"a", "b"});
  t_pathcache_fast *c = path_getcache();
  ASSERT_EQ(filesIn(c, id("a")), 2);
  // No watcher report is delivered in this test, so the look-ups themselves have to notice that a
  // file is gone.
  std::filesystem::remove(real("a/gone.txt"));
  EXPECT_NE(locate("gone.txt").result, 0) << "full-name look-up";
  std::filesystem::remove(real("a/gone.zelpat"));
  // The base name "gone" leads to three entries: gone.txt and gone.zelpat in a, and gone.zelpat in
  // b. The first two no longer exist on disk, so the search has to pass them and go on to b.
  const Found f = locate("gone", {"JSON"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("b")) << "the copy in the later folder";
  EXPECT_EQ(filesIn(c, id("a")), 0) << "the base-name look-up dropped both deleted files";
}

TEST_F(PathCache, FilesAddedOrDeletedOnDiskAreSeenAfterTheFolderChanges) {
  touch("a/old.txt");
  searchPath({"a"});
  touch("a/new.txt");
  EXPECT_NE(locate("new.txt").result, 0) << "not before the watcher reports";
  settle(id("a"));
  const Found f = locate("new.txt");
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("a"));

  std::filesystem::remove(real("a/old.txt"));
  settle(id("a"));
  // Two files were cached after the first report, old.txt and new.txt; the second report leaves
  // new.txt.
  EXPECT_EQ(filesIn(path_getcache(), id("a")), 1);
  EXPECT_NE(locate("old.txt").result, 0);
}

TEST_F(PathCache, ANewSubFolderOfARecursiveFolderJoinsTheSearchPath) {
  mkdirs("a/deep");
  searchPath({"a"}, 1);
  using zel::files::g_path_pathlist_search;
  ASSERT_EQ(listed(), (std::vector<short>{id("a"), id("a/deep")}));
  mkdirs("a/fresh");
  touch("a/fresh/inside.txt");
  EXPECT_NE(locate("inside.txt").result, 0);
  // The parent is settled because a/fresh is not cached yet and has no watcher of its own there.
  settle(id("a"));
  EXPECT_EQ(listed(), (std::vector<short>{id("a"), id("a/deep"), id("a/fresh")}));
  const t_pathlink *fresh = zel::files::pathlink_find(g_path_pathlist_search, id("a/fresh"));
  ASSERT_NE(fresh, nullptr);
  // The new element hangs below a with a as its root, and is marked recursive like the folder it
  // was found in.
  EXPECT_EQ(fresh->pl_root, id("a"));
  EXPECT_EQ(fresh->pl_parent, id("a"));
  EXPECT_EQ(fresh->pl_subfolders, 1);
  const Found f = locate("inside.txt");
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("a/fresh"));
}

TEST_F(PathCache, AFolderGoneFromDiskLeavesTheSearchPathWithItsSubFolders) {
  mkdirs("a/mid/low");
  touch("a/mid/low/f.txt");
  searchPath({"a"}, 1);
  using zel::files::g_path_pathlist_search;
  ASSERT_EQ(listed().size(), 3u);
  std::filesystem::remove_all(real("a/mid"));
  // Only a is settled, although low is its grandchild: finding mid gone must take everything below
  // mid along.
  settle(id("a"));
  EXPECT_EQ(listed(), (std::vector<short>{id("a")}));
  EXPECT_EQ(pathcache_fast_containsfolder(path_getcache(), id("a/mid")), 0);
  EXPECT_NE(locate("f.txt").result, 0);
}

TEST_F(PathCache, AVanishedFolderReportedByItsOwnWatcherLeavesWithItsChildren) {
  mkdirs("a/mid/low");
  searchPath({"a"}, 1);
  // The ids are taken while the folders exist and are used after they have been deleted.
  const short mid = id("a/mid"), low = id("a/mid/low");
  std::filesystem::remove_all(real("a/mid"));
  // Stands in for the report of mid's own watcher. The watcher of a is not settled here, so the
  // clean-up has to start from mid itself.
  path_pathcache_notifyfolderchanged(nullptr, mid);
  using zel::files::g_path_pathlist_search;
  EXPECT_EQ(listed(), (std::vector<short>{id("a")}));
  EXPECT_EQ(pathcache_fast_containsfolder(path_getcache(), low), 0);
}

TEST_F(PathCache, HiddenNamesAndNodeModulesAreNeverCached) {
  touch("a/.secret.txt");
  touch("a/node_modules/pkg.txt");
  touch("a/.hid/in.txt");
  t_pathcache_fast *c = newCache();
  ASSERT_EQ(pathcache_fast_addfolder(c, id("a")), 0);
  EXPECT_EQ(pathcache_fast_addfolder(c, id("a/node_modules")), -1);
  EXPECT_EQ(pathcache_fast_addfolder(c, id("a/.hid")), -1);
  EXPECT_EQ(pathcache_fast_containsfolder(c, id("a/.hid")), 0);
  EXPECT_NE(look(c, ".secret.txt").result, 0);
  EXPECT_NE(look(c, "node_modules").result, 0);
  // No .late.txt exists on disk, but neither does the left.txt that a later test adds with
  // success, so it is the leading dot that gets this one refused.
  EXPECT_EQ(pathcache_fast_addfile(c, ".late.txt", id("a"), 0), -1);
  EXPECT_EQ(filesIn(c, id("a")), 0);
}

TEST_F(PathCache, AFolderThatCannotBeOpenedIsNotCachedAndLeavesNoWatcher) {
  mkdirs("a/brief");
  // The id has to be made before the folder is deleted, so that the add fails on opening the
  // folder and not on an unknown id.
  const short brief = id("a/brief");
  std::filesystem::remove_all(real("a/brief"));
  t_pathcache_fast *c = newCache();
  EXPECT_EQ(pathcache_fast_addfolder(c, brief), -1);
  EXPECT_EQ(pathcache_fast_containsfolder(c, brief), 0);
  // No other folder is cached in this test, so a count of 0 shows that the failed add left no
  // subscription behind.
  EXPECT_EQ(zel::files::watch::subscriptionCount(), 0);
}

TEST_F(PathCache, RemovingAFolderTakesItsFilesAndEmptyBaseNamesAway) {
  touch("a/x.txt");
  touch("a/x.zelpat", "{}");
  touch("b/x.txt");
  t_pathcache_fast *c = cacheOf({"a", "b"});
  // Three files share the base name "x", which gives one entry here. Their full names are x.txt,
  // twice, and x.zelpat, which gives two entries in the files table.
  EXPECT_EQ(hashtab_getsize(c->basenames), 1);
  EXPECT_EQ(hashtab_getsize(c->files), 2);
  // The base name must outlive this removal, since x.txt and x.zelpat in a still use it.
  pathcache_fast_removefolder(c, id("b"));
  EXPECT_EQ(hashtab_getsize(c->basenames), 1);
  pathcache_fast_removefolder(c, id("a"));
  EXPECT_EQ(hashtab_getsize(c->folders), 0);
  EXPECT_EQ(hashtab_getsize(c->files), 0);
  EXPECT_EQ(hashtab_getsize(c->basenames), 0) << "a base name whose last file went away disappears";
  EXPECT_NE(look(c, "x", {"TEXT"}).result, 0);
  EXPECT_EQ(zel::files::watch::subscriptionCount(), 0) << "the watchers went with their folders";
}

TEST_F(PathCache, ADuplicateStaysFindableWhenTheFirstCopyGoes) {
  touch("a/both.txt");
  touch("b/both.txt");
  t_pathcache_fast *c = cacheOf({"a", "b"});
  // The name must pass to b's copy and not vanish together with the entry that answered so far.
  pathcache_fast_removefolder(c, id("a"));
  Found f = look(c, "both.txt");
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("b"));
  // The same through removing one file of a folder.
  pathcache_fast_addfolder(c, id("a"));
  // Both copies are cached again, so the next look-up may post the duplicate warning; this console
  // catches it.
  zel::test::TestConsole quiet;
  ASSERT_EQ(look(c, "both.txt").path, id("b")) << "b's copy answers first now";
  ASSERT_EQ(pathcache_fast_removefileinfolder(c, "both.txt", id("b")), 0);
  f = look(c, "both.txt");
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.path, id("a"));
}

TEST_F(PathCache, FilesAddedWithoutAFolderAreFoundRemovedAndFreed) {
  touch("a/made.txt");
  touch("a/kept.txt");
  t_pathcache_fast *c = newCache();
  // Adds the single file without reading folder a, so no folder entry and no watcher come with it.
  ASSERT_EQ(pathcache_fast_addfile(c, "made.txt", id("a"), 0), 0);
  ASSERT_EQ(pathcache_fast_addfile(c, "kept.txt", id("a"), 0), 0);
  EXPECT_EQ(pathcache_fast_containsfolder(c, id("a")), 0);
  Found f = look(c, "made", {"TEXT"});
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.name, "made.txt");
  // The file is cached for a and not for b. The call still returns 0, and the entry for a has to
  // stay, as the next look-up shows.
  EXPECT_EQ(pathcache_fast_removefileinfolder(c, "made.txt", id("b")), 0) << "only its duplicate mark goes";
  EXPECT_EQ(look(c, "made.txt").result, 0);
  EXPECT_EQ(pathcache_fast_removefileinfolder(c, "made.txt", id("a")), 0);
  EXPECT_NE(look(c, "made.txt").result, 0);
  // No entry of this name is left, which is the case that returns -1.
  EXPECT_EQ(pathcache_fast_removefileinfolder(c, "made.txt", id("a")), -1);
  EXPECT_EQ(pathcache_fast_removefileinfolder(c, "kept.txt", 0), 0) << "path 0: the look-up's file";
  EXPECT_NE(look(c, "kept.txt").result, 0);
  ASSERT_EQ(pathcache_fast_addfile(c, "left.txt", id("a"), 0), 0);
  // "left.txt" belongs to the cache: freeing it frees the entry (ASan).
}

TEST_F(PathCache, GetpathsListsTheCachedFolders) {
  t_pathcache_fast *c = cacheOf({"a", "b"});
  auto *list = static_cast<t_linklist *>(object_method(c, gensym("getpaths")));
  ASSERT_NE(list, nullptr);
  std::vector<short> ids;
  // The list holds folder ids stored as pointer values and not objects, so an item must be cast
  // back and not dereferenced.
  for (long i = 0; i < linklist_getsize(list); ++i)
    ids.push_back(static_cast<short>(reinterpret_cast<intptr_t>(linklist_getindex(list, i))));
  // The order of the list is not part of the check, so both sides are sorted.
  std::sort(ids.begin(), ids.end());
  std::vector<short> expected{id("a"), id("b")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
  // The caller owns the list that getpaths returns.
  object_free(list);
}

TEST_F(PathCache, TheSignatureFollowsNamesDatesAndSizes) {
  touch("a/one.txt", "1");
  t_pathcache_fast *c = newCache();
  // Reads the folder again before asking, so the signature reflects the disk as it is now. The
  // text is allocated for the caller, who frees it with sysmem_freeptr.
  const auto signature = [&] {
    pathcache_fast_addfolder(c, id("a"));
    char *text = nullptr;
    EXPECT_EQ(folder_entry_getsignature(folderOf(c, id("a")), &text), 0);
    std::string s = text ? text : "";
    if (text) sysmem_freeptr(text);
    return s;
  };
  const std::string first = signature();
  EXPECT_EQ(first.size(), 32u);
  // Reading an unchanged folder again must give the same text, or a difference would say nothing
  // about a change.
  EXPECT_EQ(signature(), first);
  age("a/one.txt");
  const std::string older = signature();
  EXPECT_NE(older, first);
  touch("a/one.txt", "12");
  // Writing the file gave it a new date, so it is aged once more to leave the size, two bytes
  // instead of one, as the difference.
  age("a/one.txt");
  EXPECT_NE(signature(), older) << "the size is part of it";
}

TEST_F(PathCache, TheDumpListsFoldersAndFiles) {
  touch("a/one.txt", "12345");
  touch("a/plain", "x");
  t_pathcache_fast *c = newCache();
  pathcache_fast_addfolder(c, id("a"));
  zel::test::LogCapture log;
  pathcache_fast_dump(c);
  const std::string out = log.take();
  // one.txt and plain have the base names "one" and "plain", hence two of each.
  EXPECT_NE(out.find("pathcache_fast_dump: 1 folders, 2 files, and 2 basenames\n"), std::string::npos) << out;
  EXPECT_NE(out.find("folder: "), std::string::npos);
  EXPECT_NE(out.find(text("a")), std::string::npos);
  EXPECT_NE(out.find("         5    'TEXT'    "), std::string::npos) << out;
  EXPECT_NE(out.find("    one.txt\n"), std::string::npos);
  EXPECT_NE(out.find("         1    '    '    "), std::string::npos) << "no type: blanks, the line goes on";
  EXPECT_NE(out.find(std::string(76, '-') + "\n"), std::string::npos);
}

TEST_F(PathCache, BuildingTwiceReplacesTheCacheAndTheSwitchCanKeepItOff) {
  touch("a/one.txt");
  searchPath({"a"});
  {
    zel::test::LogCapture log;
    path_buildcache();
    EXPECT_NE(log.take().find("error: s_pathcache_fast is already allocated!"), std::string::npos);
  }
  EXPECT_EQ(locate("one.txt").result, 0);
  // The main cache is freed first, so a cache found further down could come only from the build
  // made with the switch off.
  pc::freeMainCacheForTests();
  // Mirrors the start of the record bound to the symbol. The field order and types must match the
  // real one, or the write below lands on something else.
  struct Record {
    short resfile;
    char usecache;
  };
  auto *record = reinterpret_cast<Record *>(gensym("__pref_resfile__")->s_thing);
  ASSERT_NE(record, nullptr);
  record->usecache = 0;
  path_buildcache();
  // Turned on again before the checks, because the record is reached through a global symbol and
  // later builds in this process read it too.
  record->usecache = 1;
  EXPECT_EQ(path_getcache(), nullptr);
  EXPECT_NE(locate("one.txt").result, 0) << "without the cache only slow searching finds it";
}

TEST_F(PathCache, FolderChangesReachTheCallback) {
  t_pathcache_fast *c = newCache();
  std::vector<short> seen;
  // A lambda without captures converts to a plain function pointer, so the vector travels through
  // the argument pointer and must live as long as reports can arrive.
  pathcache_fast_setfolderchangedcallback(
      c, [](void *arg, short path) { static_cast<std::vector<short> *>(arg)->push_back(path); }, &seen);
  ASSERT_EQ(pathcache_fast_addfolder(c, id("b")), 0);
  touch("b/n.txt");
  ASSERT_TRUE(deliver(folderOf(c, id("b"))->watcher));
  // Exactly one call is expected: the first reading of b does not count as a change, the new file
  // does.
  EXPECT_EQ(seen, (std::vector<short>{id("b")}));
}

}  // namespace
