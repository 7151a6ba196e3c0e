// The search-path file cache's records, shared by the files of the cache:
// pathcache.cpp (tables, folders and files), pathcache_locate.cpp (look-ups
// and duplicates) and pathcache_main.cpp (the search path's own cache).
//
// Invariants: every file entry is in the base-name list of its base-name
// key, and a base-name entry exists only while its list is not empty; the
// file table holds, under each full-name key, one entry of that key (the
// first added) or nothing. A folder entry owns its file entries; entries
// added without a folder (flag 4) belong to the cache.
#pragma once

#include <cstdint>

#include "zel/hashtab.h"
#include "zel/linklist.h"
#include "zel/pathcache.h"

struct _pathcache_fast {
  t_object ob;
  t_hashtab *folders;    // path id -> folder entry (owned)
  t_hashtab *basenames;  // base-name key -> base-name entry (owned)
  t_hashtab *files;      // full-name key -> first file entry (not owned)
  t_pathcache_folderchanged changed;
  void *changedarg;
};

struct _folder_entry {
  t_object ob;
  t_linklist *files;  // owns its file entries
  uint64_t latest;    // newest modification date of its files (seconds since 1904)
  short path;
  t_object *watcher;
  t_pathcache_fast *cache;
};

struct _file_entry {
  t_object ob;
  t_fourcc type;
  t_symbol *name;     // with its case
  t_symbol *fullkey;  // lower case
  t_symbol *basekey;  // lower case, the type's suffix cut
  short path;
  short stale;
  uint32_t flags;
  uint64_t moddate;
  uint64_t size;
  t_folder_entry *folder;
  t_pathcache_fast *cache;
};

namespace zel::files::pathcache {

enum : uint32_t { kDuplicate = 1, kReported = 2, kNoFolder = 4 };

struct BasenameEntry {
  t_object ob;
  t_symbol *key;
  t_linklist *files;  // in the order added; not owning
};

// The key of a path id in the folder table.
inline t_symbol *pathKey(short path) { return reinterpret_cast<t_symbol *>(static_cast<intptr_t>(path)); }

// Lowers ASCII letters into out (MAX_PATH_CHARS bytes).
void lowerName(const char *name, char *out);
// Takes the entry's key out of the file table (when it holds this entry) and
// puts in its place a later entry of the same full name, if there is one.
void dropFileKey(t_file_entry *entry);
// Frees one file entry, taking it out of its folder's list first.
void freeFileEntry(t_file_entry *e);
// The main cache (null when there is none).
t_pathcache_fast *mainCache();

}  // namespace zel::files::pathcache
