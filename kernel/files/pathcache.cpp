// The search-path file cache: its classes, its three tables, and the adding
// and removing of folders and files. A folder entry owns its files and its
// watcher; freeing a file entry takes it out of the file and base-name
// tables (pathcache_internal.h states the invariants).

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/path_folder_internal.h"
#include "kernel/files/pathcache_internal.h"
#include "zel/atom_text.h"
#include "zel/fileformat.h"
#include "zel/filewatcher.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/path_folder.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using zel::files::FileRef;

namespace zel::files::pathcache {

namespace {

// Slots per table when the caller gives none.
constexpr long kDefaultSlots = 101;

// The cast holds because the t_object is the first member of BasenameEntry, so both have one
// address. A missing key gives null.
BasenameEntry *basenameOf(t_pathcache_fast *cache, t_symbol *key) {
  t_object *found = nullptr;
  return hashtab_lookup(cache->basenames, key, &found) == 0 ? reinterpret_cast<BasenameEntry *>(found) : nullptr;
}

bool hiddenName(const char *name) { return name[0] == '.' || std::strcmp(name, "node_modules") == 0; }

// Runs whether the entry is freed by its folder's list, by freeFileEntry or by freeUnowned. An
// entry whose cache is null never got into a table, so nothing has to be undone. The folder's list
// is not touched here, which is why freeFileEntry sees to it beforehand.
void *fileEntryFree(t_file_entry *x) {
  t_pathcache_fast *cache = x->cache;
  if (!cache) return nullptr;
  dropFileKey(x);
  if (BasenameEntry *b = basenameOf(cache, x->basekey)) {
    linklist_chuckobject(b->files, x);
    // The last file of a base name takes the base-name entry with it, since none may stay with an
    // empty list. The delete runs basenameFree, so b must not be used after it.
    if (linklist_getsize(b->files) <= 0) hashtab_delete(cache->basenames, x->basekey);
  }
  return nullptr;
}

void *basenameFree(BasenameEntry *x) {
  // Chucking drops the list but leaves the file entries alive; freeing it would also free entries
  // that a folder owns.
  linklist_chuck(x->files);
  x->files = nullptr;
  return nullptr;
}

// The watcher goes first, so no change event reaches a half-freed entry.
void *folderEntryFree(t_folder_entry *x) {
  if (x->watcher) object_free(x->watcher);
  x->watcher = nullptr;
  // This list does own its items, so freeing it runs fileEntryFree on them, and that still needs
  // the cache's file and base-name tables.
  if (x->files) object_free(x->files);
  x->files = nullptr;
  return nullptr;
}

// The folder's watcher calls this: the cache's callback decides what to do.
// It may free this entry (and the watcher), so nothing is touched after.
void folder_entry_filechanged(t_folder_entry *x) {
  t_pathcache_fast *cache = x->cache;
  if (cache && cache->changed) cache->changed(cache->changedarg, x->path);
}

void *cacheFree(t_pathcache_fast *x);

t_class *makeClass(const char *name, method destructor, long size) {
  t_class *k = class_new(name, nullptr, destructor, size, nullptr, 0, 0);
  return k;
}

struct Classes {
  t_class *cache, *basename, *file, *folder;
};

// Built on the first call and kept for the process. A class that could not be made stays null, and
// pathcache_fast_new then refuses to make a cache.
const Classes &classes() {
  static const Classes c = [] {
    Classes k{};
    k.cache = makeClass("pathcache_fast", zel::asMethod(cacheFree), sizeof(t_pathcache_fast));
    k.basename = makeClass("basename_entry", zel::asMethod(basenameFree), sizeof(BasenameEntry));
    k.file = makeClass("file_entry", zel::asMethod(fileEntryFree), sizeof(t_file_entry));
    k.folder = makeClass("folder_entry", zel::asMethod(folderEntryFree), sizeof(t_folder_entry));
    if (k.cache) {
      class_addmethod(k.cache, zel::asMethod(pathcache_fast_getpaths), "getpaths", atomtype_cant, 0);
      class_addmethod(k.cache, zel::asMethod(pathcache_fast_dump), "dump", 0);
    }
    if (k.folder) class_addmethod(k.folder, zel::asMethod(folder_entry_filechanged), "filechanged", atomtype_cant, 0);
    for (t_class *c : {k.cache, k.basename, k.file, k.folder})
      if (c) class_register(zel::classes::symNobox(), c);
    return k;
  }();
  return c;
}

// Entries that no folder owns belong to the cache and go with it.
void freeUnowned(t_pathcache_fast *x) {
  // Entries are gathered first and freed after the walk, because freeing one changes its base-name
  // list and may delete the base-name entry being read.
  std::vector<t_file_entry *> unowned;
  long n = 0;
  t_symbol **keys = nullptr;
  if (hashtab_getkeys(x->basenames, &n, &keys) != 0 || !keys) return;
  for (long i = 0; i < n; ++i)
    if (BasenameEntry *b = basenameOf(x, keys[i]))
      for (t_atom_long j = 0, m = linklist_getsize(b->files); j < m; ++j) {
        auto *e = static_cast<t_file_entry *>(linklist_getindex(b->files, static_cast<long>(j)));
        if (e && (e->flags & kNoFolder)) unowned.push_back(e);
      }
  sysmem_freeptr(keys);
  for (t_file_entry *e : unowned) object_free(e);
}

void *cacheFree(t_pathcache_fast *x) {
  // The order matters: folders go first because the destructors of their files look into the other
  // two tables, then the files without a folder for the same reason. Only then can those tables
  // go.
  if (x->folders) object_free(x->folders);
  x->folders = nullptr;
  if (x->basenames) freeUnowned(x);
  hashtab_chuck(x->basenames);
  hashtab_chuck(x->files);
  x->basenames = x->files = nullptr;
  return nullptr;
}

}  // namespace

void freeFileEntry(t_file_entry *e) {
  // Otherwise the folder's list would keep a pointer to freed memory and free it again when the
  // folder goes. An entry added without a folder is in no such list.
  if (e->folder) linklist_chuckobject(e->folder->files, e);
  object_free(e);
}

void lowerName(const char *name, char *out) {
  strncpy_zero(out, name, MAX_PATH_CHARS);
  lower_string(out);
}

void dropFileKey(t_file_entry *entry) {
  t_pathcache_fast *cache = entry->cache;
  t_object *held = nullptr;
  // An entry that does not hold the key, such as a later file of the same name, must leave the
  // holder's key in place.
  if (hashtab_lookup(cache->files, entry->fullkey, &held) != 0 || held != &entry->ob) return;
  hashtab_chuckkey(cache->files, entry->fullkey);
  // A file of the same name in a later folder now answers for the name.
  BasenameEntry *b = basenameOf(cache, entry->basekey);
  // The list is in the order added, so the earliest remaining entry takes over: with foo.txt from
  // folders A, B and C, dropping A's entry hands the key to B's. Stale entries are passed over
  // because byBasename could not read them from disk.
  for (t_atom_long i = 0, n = b ? linklist_getsize(b->files) : 0; i < n; ++i) {
    auto *e = static_cast<t_file_entry *>(linklist_getindex(b->files, static_cast<long>(i)));
    if (e && e != entry && !e->stale && e->fullkey == entry->fullkey) {
      hashtab_store(cache->files, e->fullkey, &e->ob);
      return;
    }
  }
}

}  // namespace zel::files::pathcache

using namespace zel::files::pathcache;

extern "C" {

t_pathcache_fast *pathcache_fast_new(long size) {
  const Classes &k = classes();
  if (!k.cache || !k.basename || !k.file || !k.folder) return nullptr;
  if (size <= 0) size = kDefaultSlots;
  auto *x = static_cast<t_pathcache_fast *>(object_alloc(k.cache));
  if (!x) return nullptr;
  x->folders = hashtab_new(size);
  x->basenames = hashtab_new(size);
  x->files = hashtab_new(size);
  if (!x->folders || !x->basenames || !x->files) {
    object_free(x);
    return nullptr;
  }
  // The file table only points at entries that a folder or the cache owns, so it must not free
  // them. The other two tables keep the default and free what is deleted from them.
  hashtab_flags(x->files, ownflag_reference);
  return x;
}

void pathcache_fast_free(t_pathcache_fast *cache) {
  if (cache) object_free(cache);
}

void pathcache_fast_setfolderchangedcallback(t_pathcache_fast *cache, t_pathcache_folderchanged fn, void *arg) {
  if (!cache) return;
  cache->changed = fn;
  cache->changedarg = arg;
}

long pathcache_fast_addfolder(t_pathcache_fast *cache, short path) {
  if (!cache || path_folder_filtered(path)) return -1;
  FileRef self;
  if (zel::files::fileref_frompath(self, path, "") != 0 || !(self.flags & zel::files::FILEREF_FOLDER)) return -1;
  // The old entry goes first, so the folder's own files are not taken for
  // duplicates of themselves.
  pathcache_fast_removefolder(cache, path);
  auto *folder = static_cast<t_folder_entry *>(object_alloc(classes().folder));
  if (folder) folder->files = linklist_new();
  if (!folder || !folder->files) {
    if (folder) object_free(folder);
    return -1;
  }
  folder->path = path;
  folder->cache = cache;
  // Watching starts before the listing is read, so no change falls between.
  folder->watcher = filewatcher_new(&folder->ob, path, nullptr);
  if (folder->watcher) filewatcher_start(folder->watcher);
  t_folderstate *listing = path_openfolder_flags(path, 0);
  if (!listing) {
    object_free(folder);
    return -1;
  }
  FileRef item;
  while (zel::files::path_foldernextfileref(listing, item)) {
    if (!item.name) continue;
    // The listing's own reference is passed along, so dates and size come from it and not from a
    // second look-up by name. Type 0 leaves the type to be worked out from the name.
    t_file_entry *e = pathcache_fast_addfileinfolder(cache, folder, item.name->s_name, path, 0, &item);
    if (e && e->moddate > folder->latest) folder->latest = e->moddate;
  }
  path_closefolder(listing);
  // The folder gets its key only once its files are in, so containsfolder answers 0 until then. On
  // failure, freeing the folder also takes its files back out of the tables.
  if (hashtab_store(cache->folders, pathKey(path), &folder->ob) != 0) {
    object_free(folder);
    return -1;
  }
  return 0;
}

t_file_entry *pathcache_fast_addfileinfolder(t_pathcache_fast *cache, t_folder_entry *folder, const char *name,
                                             short path, t_fourcc type, void *fileref) {
  if (!cache || !name || !*name || hiddenName(name)) return nullptr;
  auto *e = static_cast<t_file_entry *>(object_alloc(classes().file));
  if (!e) return nullptr;
  if (!type) fileformat_type(name, &type);
  char lower[MAX_PATH_CHARS], base[MAX_PATH_CHARS];
  lowerName(name, lower);
  std::memcpy(base, lower, sizeof base);
  // "Kick.wav" gets the full key "kick.wav" and, if its type has the suffix .wav, the base key
  // "kick". With no known type nothing is cut and both keys are the same.
  if (type) fileformat_stripsuffixnosub(base, &type, 1, 0);
  e->type = type;
  e->name = gensym(name);
  e->fullkey = gensym(lower);
  e->basekey = gensym(base);
  e->path = path;
  e->flags = folder ? 0u : static_cast<uint32_t>(kNoFolder);
  uint64_t modified = 0, size = 0;
  if (fileref) {
    if (zel::files::fileref_getdatesandsize(*static_cast<FileRef *>(fileref), &modified, nullptr, nullptr, &size) != 0)
      modified = size = 0;
  } else {
    t_ptr_uint m = 0, s = 0;
    // Dates that cannot be read leave 0 for both values, and the file is still added.
    if (path_getfiledatesandsize(name, path, nullptr, &m, nullptr, &s) == 0) {
      modified = m;
      size = s;
    }
  }
  e->moddate = modified;
  e->size = size;
  e->folder = folder;

  BasenameEntry *b = basenameOf(cache, e->basekey);
  if (!b) {
    b = static_cast<BasenameEntry *>(object_alloc(classes().basename));
    if (b) {
      b->key = e->basekey;
      b->files = linklist_new();
    }
    if (!b || !b->files || hashtab_store(cache->basenames, e->basekey, &b->ob) != 0) {
      if (b) object_free(b);
      object_free(e);  // not yet known to any table: its destructor finds nothing
      return nullptr;
    }
  }
  t_object *first = nullptr;
  if (hashtab_lookup(cache->files, e->fullkey, &first) == 0 && first) {
    auto *held = reinterpret_cast<t_file_entry *>(first);
    // The flag goes on the entry that holds the key, not on the new one, because a full-name
    // look-up answers with the holder. The record is kept under the holder's name: "Foo.txt" in
    // folder A followed by "foo.txt" in folder B records B under "Foo.txt".
    held->flags |= kDuplicate;
    pathcache_fast_add_duplicate(cache, held->name, path);
  } else {
    hashtab_store(cache->files, e->fullkey, &e->ob);
  }
  linklist_append(b->files, e);
  e->cache = cache;
  if (folder) linklist_append(folder->files, e);
  return e;
}

long pathcache_fast_addfile(t_pathcache_fast *cache, const char *name, short path, t_fourcc type) {
  return pathcache_fast_addfileinfolder(cache, nullptr, name, path, type, nullptr) ? 0 : -1;
}

void pathcache_fast_removefolder(t_pathcache_fast *cache, short path) {
  // Deleting the key frees the folder entry, and with it the watcher and the files. A null cache
  // must stay accepted, as some callers pass the main cache without checking it.
  if (cache) hashtab_delete(cache->folders, pathKey(path));
}

long pathcache_fast_removefileinfolder(t_pathcache_fast *cache, const char *name, short path) {
  if (!cache || !name) return -1;
  if (path == 0) {
    char copy[MAX_PATH_CHARS];
    // The locator writes the stored name back into its buffer, so it gets a full-size copy and not
    // the caller's constant string. Without a type list it searches by full name.
    std::snprintf(copy, sizeof copy, "%s", name);
    t_file_entry *e = nullptr;
    short p = 0;
    t_fourcc t = 0;
    const long r = pathcache_fast_locate_entry(cache, copy, &p, &t, nullptr, 0, &e);
    if (r == 0 && e) freeFileEntry(e);
    return r;
  }
  t_object *found = nullptr;
  if (hashtab_lookup(cache->files, gensym(name), &found) != 0 || !found) return -1;
  auto *e = reinterpret_cast<t_file_entry *>(found);
  t_fileinfo info;
  if (path_fileinfo(e->name->s_name, e->path, &info) == 0) e->type = info.type;
  if (e->path == path)
    freeFileEntry(e);
  else
    e->flags &= ~kDuplicate;
  return 0;
}

long pathcache_fast_containsfolder(t_pathcache_fast *cache, short path) {
  t_object *found = nullptr;
  return cache && hashtab_lookup(cache->folders, pathKey(path), &found) == 0 && found ? 1 : 0;
}

t_linklist *pathcache_fast_getpaths(t_pathcache_fast *cache) {
  if (!cache) return nullptr;
  t_linklist *list = linklist_new();
  if (!list) return nullptr;
  // The items are path ids cast to pointers, so freeing the list must not treat them as objects.
  // The new list is handed to the caller, who has to free it.
  linklist_flags(list, ownflag_reference);
  long n = 0;
  t_symbol **keys = nullptr;
  if (hashtab_getkeys(cache->folders, &n, &keys) == 0 && keys) {
    for (long i = 0; i < n; ++i) linklist_append(list, keys[i]);
    sysmem_freeptr(keys);
  }
  return list;
}

}  // extern "C"
