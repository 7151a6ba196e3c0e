// The file layer's test seam: what tests set and reset to stand in a new
// run or another machine. Included by tests and by the files that define
// these, never by other program code.
#pragma once

#include <string>
#include <vector>

#include "kernel/files/platform_internal.h"
#include "kernel/files/searchpath_internal.h"

namespace zel::files::loader {

// Sets the files one load may bring in (0: kMaxLoads again).
void setLoadLimitForTests(long limit);
// Forgets the loader state (recursion list, JSON cache, deprecated table,
// presets); each file of the loader forgets its own part.
void resetForTests();
void resetLowLoadForTests();
void resetJsonForTests();
void resetNewloadForTests();

}  // namespace zel::files::loader

namespace zel::files::loadbang {
// Forgets the queue, flags and count.
void resetForTests();
}  // namespace zel::files::loadbang

namespace zel::files::opened {
// Frees every opened object.
void resetForTests();
}  // namespace zel::files::opened

namespace zel::classfilename {
// Forgets every cached file's properties.
void resetForTests();
}  // namespace zel::classfilename

namespace zel::files::single {
// The application file name the check uses instead of the program's own
// (null: the program's); the answer is forgotten.
void setAppFileNameForTests(const char *name);
// Forgets the answer, the record and the collective (which is freed).
void resetForTests();
}  // namespace zel::files::single

namespace zel::files::kind {
// Frees every kind and the icon cache.
void resetForTests();
}  // namespace zel::files::kind

namespace zel::files::filewatch {
// Forgets whether the plug-in was tried.
void resetPluginStateForTests();
}  // namespace zel::files::filewatch

namespace zel::files::watch {
// The live subscriptions, and whether the watch thread runs.
long subscriptionCount();
bool threadRunning();
}  // namespace zel::files::watch

namespace zel::files::pathcache {
// Frees the main cache (the path table is reset under it).
void freeMainCacheForTests();
}  // namespace zel::files::pathcache

namespace zel::files::platform {
// Puts this volume table in place (null: the system's again).
void setVolumesForTest(const std::vector<Volume> *table);
// Stands in another executable (empty: the real one again).
void setExecutablePathForTest(const std::string &path);
}  // namespace zel::files::platform

namespace zel::files {

// The path table's highest used index.
long path_table_maxindex();
// A lower last slot, to fill the table with a few thousand folders; reset by
// path_reset_for_tests.
void path_table_setlimit_for_tests(long slots);
// Puts the whole path system back to its state before start-up: empty table
// and lists, start-up values cleared; records of the old table are freed.
void path_reset_for_tests();
void path_folders_reset_for_tests();
// Forgets the temporary-folder state, closing this run's lock file without
// removing it.
void tempfolder_reset_for_tests();

// The search path's slots, and its start state: no table, help path name
// "<none>".
const std::vector<SearchSlot> &searchpath_slots();
void searchpath_reset_for_tests();
// Puts a stand-in in place of the search-path file cache (null: the cache).
void searchcache_set_for_tests(SearchCache *stand_in);

// Forgets every receiver and selector allowed beyond the built-in ones.
void textpreferences_reset_for_tests();

// Path-list elements taken out and not freed yet.
long pathlist_retiredcount();

}  // namespace zel::files
