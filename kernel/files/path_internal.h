// The path table and the process-wide path lists, for the kernel files of
// the path system. Not part of the host API.
//
// The table is an array of record pointers; slot i holds the folder of path
// id -i and slot 0 is never used. Records are never removed, replaced or
// moved, so an id names one folder for the life of the process. The table
// mutex guards the array, its capacity and the highest used index; it is
// never held during file-system work except while records are compared
// (pathobject_equal may read a folder's path).
#pragma once

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/files/pathlist_internal.h"
#include "kernel/files/pathobject_internal.h"
#include "zel/path.h"

namespace zel::files {

constexpr long kPathTableInitialSlots = 1024;
constexpr long kPathTableGrowth = 512;
// Ids are 16-bit: -32768 is the last one a slot can have.
constexpr long kPathTableMaxIndex = 32768;
// Slots a folder walk may not take: whatever the search path holds, the
// program's own folders and the documents it opens still get ids. A tenth
// of the table (3,276 slots), far more folders than a session opens
// documents from.
constexpr long path_table_reserve(long limit) { return limit / 10; }

// The table look-up: 0 becomes the head of the default list; a negative id
// with a record gives a private copy of it. False otherwise.
bool path_indexlookup(short path, PathObject &copy);
// Sets the table's capacity (never below what is used); under the table lock
// when lock is non-zero. False when memory is lacking.
bool path_allocate_internal(long size, long lock);
// The table's capacity.
long path_table_size();
// True while a folder walk may register one more folder: the reserve is
// kept for folders asked for one by one.
bool path_table_walkroom();
// The last slot a record may take (kPathTableMaxIndex, lower under tests).
long path_table_limit();

// One of the three separators of path texts.
inline bool path_issep(char c) { return c == '/' || c == ':' || c == '\\'; }

// Copies text into a path buffer, cut to max characters and terminated.
inline void path_copycut(char *dst, const std::string &text, size_t max = MAX_PATH_CHARS - 1) {
  const size_t n = std::min(text.size(), max);
  std::memcpy(dst, text.data(), n);
  dst[n] = 0;
}

// True when path texts read a first component as one of the named volumes
// ("TRV", "Desktop", "~"...: the first letter in either case).
bool path_isnamedvolume(const std::string &component);

// True when the ".." components of a text (any of "/", ":" and "\\" as
// separators) climb above where it starts.
bool path_text_climbsout(const std::string &text);

// ---- Path lists (path.h has the element) ----

extern t_pathlink *g_path_pathlist_search;
extern t_pathlink *g_path_pathlist_startup;
extern t_pathlink *g_path_pathlist_help;
extern t_pathlink *g_path_pathlist_default;
extern t_pathlink *g_path_pathlist_support;

// The sub-folder walk behind path_eachdo.
void path_getsubdirectories(PathObject &folder, t_pathlink_step step, t_pathlink **list,
                            short root);
// Folder names a recursive build does not enter while the table is on.
void path_skiptable_set(const std::vector<std::string> &names);
void path_skiptable_clear();
// A new element (kernel block), or null when memory is lacking.
t_pathlink *pathlink_new(short path, short root, short parent, short subfolders);
// Frees every element of a list.
void pathlink_freelist(t_pathlink **list);
// The element of path in list, or null.
t_pathlink *pathlink_find(t_pathlink *list, short path);

// ---- Start-up values (path_folders.cpp) ----

// The application's file name (set by path_initappname; its name is in
// zel/host/files.h).
const char *path_getappfilename();

// The user folder name: the application file name without an application
// suffix.
const std::string &path_userfoldername();
// The main bundle's resources folder record (no id until asked for).
PathObject &path_resourcesrecord();
// The application's file reference (set by path_getappfileref).
const platform::FsRef &path_appfileref();
// Sets the application and support folders (path_init).
void path_folders_setapp(short appfolder, short support);

}  // namespace zel::files
