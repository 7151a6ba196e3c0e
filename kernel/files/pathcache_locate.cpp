// Look-ups in a search-path file cache, and the duplicate-name record of the
// main cache. Every candidate's information is read again from disk, so a
// file deleted outside the program is never answered: a base-name look-up
// passes it over and drops it from its folder, a full-name look-up drops its
// key and fails, and the locator goes on to its next place.

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/files/pathcache_internal.h"
#include "zel/fileformat.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace zel::files::pathcache {

namespace {

// Maps a name, in the case of the entry that held the key, to a list of path ids. It is separate
// from the file entries, so a record outlives them.
t_hashtab *g_duplicates = nullptr;  // s_pathcache_fast_duplicates: never cleared

long rankOf(t_fourcc type, const t_fourcc *types, long ntypes) {
  for (long i = 0; i < ntypes; ++i)
    if (types[i] == type) return i;
  return -1;
}

struct Found {
  t_file_entry *entry = nullptr;
  t_fileinfo info{};
};

Found byBasename(t_pathcache_fast *cache, t_symbol *base, const t_fourcc *types, long ntypes) {
  Found best;
  t_object *held = nullptr;
  if (hashtab_lookup(cache->basenames, base, &held) != 0 || !held) return best;
  auto *b = reinterpret_cast<BasenameEntry *>(held);
  std::vector<t_file_entry *> entries(static_cast<size_t>(linklist_getsize(b->files)));
  entries.resize(static_cast<size_t>(
      linklist_makearray(b->files, reinterpret_cast<void **>(entries.data()), static_cast<long>(entries.size()))));
  long bestRank = -1;
  bool stale = false;
  for (t_file_entry *e : entries) {
    t_fileinfo info{};
    if (path_extendedfileinfo(e->name->s_name, e->path, &info, types, static_cast<short>(ntypes), 1) != 0) {
      // The mark keeps dropFileKey from handing a full-name key to an entry that is about to be
      // freed. An entry without a folder is marked too, but the loop at the end does not free it.
      e->stale = 1;
      stale = true;
      continue;
    }
    e->type = info.type;
    const long rank = rankOf(e->type, types, ntypes);
    if (rank < 0) continue;
    // A file whose whole name is the one asked for wins at once, whatever its rank: "foo" beats
    // "foo.aif" if its type is in the list. The entries after it are not read in this call.
    if (e->fullkey == base) {
      best = {e, info};
      break;
    }
    // An equal rank does not replace, so the earlier file stays. With types {A, B} and files of
    // type B, A, A, the ranks are 1, 0, 0 and the second file is chosen.
    if (!best.entry || rank < bestRank) {
      best = {e, info};
      bestRank = rank;
    }
  }
  // Freeing may free the base-name entry itself: the snapshot is what is read.
  if (stale)
    for (t_file_entry *e : entries)
      if (e->stale && e->folder) freeFileEntry(e);
  return best;
}

Found byFullname(t_pathcache_fast *cache, t_symbol *full) {
  Found found;
  t_object *held = nullptr;
  if (hashtab_lookup(cache->files, full, &held) != 0 || !held) return found;
  auto *e = reinterpret_cast<t_file_entry *>(held);
  if (path_extendedfileinfo(e->name->s_name, e->path, &found.info, nullptr, 0, 1) != 0) {
    // Only the key is given up; the entry stays in its folder and its base-name list. A later call
    // can then find the next file of that name.
    dropFileKey(e);
    return found;
  }
  e->type = found.info.type;
  found.entry = e;
  return found;
}

void warnDuplicate(t_pathcache_fast *cache, t_file_entry *e) {
  char text[MAX_PATH_CHARS];
  object_warn(nullptr, "you have multiple files in your search path with the name %s", e->name->s_name);
  if (path_topathname(e->path, e->name->s_name, text) != 0) text[0] = 0;
  object_warn(nullptr, "  using this file: %s", text);
  // Limits the warning to once per entry, however often it is located. A folder that is read again
  // gets new entries without this mark.
  e->flags |= kReported;
  pathcache_fast_post_duplicates(cache, e->name);
}

}  // namespace

}  // namespace zel::files::pathcache

using namespace zel::files::pathcache;

extern "C" {

long pathcache_fast_locatefile(t_pathcache_fast *cache, char *name, short *path, t_fourcc *type,
                               const t_fourcc *types, long ntypes) {
  return pathcache_fast_locate_entry(cache, name, path, type, types, ntypes, nullptr);
}

// The name buffer must hold MAX_PATH_CHARS bytes: on success it receives the stored name with its
// case, or the name an alias resolves to. path and type are written only on success.
long pathcache_fast_locate_entry(t_pathcache_fast *cache, char *name, short *path, t_fourcc *type,
                                 const t_fourcc *types, long ntypes, t_file_entry **entry) {
  if (entry) *entry = nullptr;
  if (!cache || !name || !*name) return -1;
  if (!types) ntypes = 0;
  char full[MAX_PATH_CHARS], base[MAX_PATH_CHARS];
  lowerName(name, full);
  std::memcpy(base, full, sizeof base);
  // When no wanted suffix is cut, as with "foo", any wanted type will do and the base name is
  // searched. "foo.wav", with a type of suffix .wav in the list, is searched by its full name.
  if (ntypes > 0) fileformat_stripsuffixnosub(base, types, ntypes, 0);
  const Found found = ntypes > 0 && std::strcmp(base, full) == 0 ? byBasename(cache, gensym(base), types, ntypes)
                                                                  : byFullname(cache, gensym(full));
  t_file_entry *e = found.entry;
  if (!e) return -1;
  if ((e->flags & kDuplicate) && !(e->flags & kReported)) warnDuplicate(cache, e);
  char saved[MAX_PATH_CHARS];
  std::memcpy(saved, name, std::strlen(name) + 1);
  std::snprintf(name, MAX_PATH_CHARS, "%s", e->name->s_name);
  short folder = e->path;
  // An alias answers with the folder it resolves to, while the type stays the entry's. If it
  // cannot be resolved, the caller gets the original name back.
  if ((found.info.flags & PATH_FILEINFO_ALIAS) && path_resolvefile(name, e->path, &folder) != 0) {
    std::memcpy(name, saved, std::strlen(saved) + 1);
    return -1;
  }
  if (path) *path = folder;
  if (type) *type = e->type;
  if (entry) *entry = e;
  return 0;
}

void pathcache_fast_add_duplicate(t_pathcache_fast *cache, t_symbol *name, short path) {
  if (!cache || cache != mainCache() || !name) return;
  if (!g_duplicates && !(g_duplicates = hashtab_new(0))) return;
  t_object *held = nullptr;
  auto *list = hashtab_lookup(g_duplicates, name, &held) == 0 ? reinterpret_cast<t_linklist *>(held) : nullptr;
  if (!list) {
    if (!(list = linklist_new())) return;
    linklist_flags(list, ownflag_reference);
    if (hashtab_store(g_duplicates, name, reinterpret_cast<t_object *>(list)) != 0) {
      object_free(list);
      return;
    }
  }
  void *id = pathKey(path);
  // Reading a folder again can report the same id again, so each id is kept once per name.
  if (linklist_objptr2index(list, id) < 0) linklist_append(list, id);
}

void pathcache_fast_post_duplicates(t_pathcache_fast *cache, t_symbol *name) {
  if (!cache || cache != mainCache() || !name) return;
  object_warn(nullptr, "here are the other files with this name:");
  t_object *held = nullptr;
  if (!g_duplicates || hashtab_lookup(g_duplicates, name, &held) != 0 || !held) return;
  auto *list = reinterpret_cast<t_linklist *>(held);
  char text[MAX_PATH_CHARS];
  for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i) {
    // Undoes pathKey: an id of -5 was widened to a pointer-sized -5 and narrows back to -5, so
    // negative ids survive.
    const auto path = static_cast<short>(reinterpret_cast<intptr_t>(linklist_getindex(list, static_cast<long>(i))));
    if (path_topathname(path, name->s_name, text) != 0) continue;
    object_warn(nullptr, "  %s", text);
  }
}

}  // extern "C"
