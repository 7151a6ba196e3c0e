// Locating files on a project's behalf: its items, its own folders (the path
// cache), the global search path and the folder of the document being
// loaded, remembering whether a file was found inside the project (local) or
// outside. While an item opens, failed look-ups and default-folder verdicts
// are remembered so that a patcher with many missing files loads quickly.

#include <algorithm>
#include <cstring>
#include <string>

#include "content/projects/project_internal.h"
#include "zel/fileformat.h"
#include "zel/filekind.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/locatefile.h"

namespace zel::projects {

using zel::files::fourcc;

namespace {

// Also the size of the arrays handed to suffixesOf, which stops filling at this number.
constexpr long kMaxSuffixes = 64;

// Copies only the text and its end, never padding: a caller's name may sit
// in a buffer shorter than MAX_PATH_CHARS. Internal buffers are that long.
void copyName(char *to, const char *from, size_t size = MAX_PATH_CHARS) {
  const size_t n = strnlen(from, size - 1);
  std::memmove(to, from, n);
  to[n] = 0;
}

// Callers of the search hand in a file-name buffer at least (class names
// come in MAX_FILENAME_CHARS bytes), or one as long as the name it holds.
size_t callerRoom(const char *name) { return std::max<size_t>(MAX_FILENAME_CHARS, std::strlen(name) + 1); }

// name + suffix into out; false when it would not fit.
bool withSuffix(char *out, const char *name, const char *suffix) {
  size_t a = std::strlen(name), b = std::strlen(suffix);
  // Equality is refused too, as the closing zero needs a byte of its own.
  if (a + b >= MAX_PATH_CHARS) return false;
  std::memcpy(out, name, a);
  std::memcpy(out + a, suffix, b + 1);
  return true;
}

// The accepted suffixes of a type, at most 64.
long suffixesOf(t_fourcc type, t_symbol **out) {
  long n = 0;
  // The first call only asks for the number, the second fills a list of that size. Suffixes that
  // fileformat_subok refuses are skipped and do not count towards the limit.
  fileformat_typetosuffix(type, nullptr, &n);
  if (n <= 0) return 0;
  std::vector<t_symbol *> all(static_cast<size_t>(n));
  fileformat_typetosuffix(type, all.data(), &n);
  long kept = 0;
  for (long i = 0; i < n && kept < kMaxSuffixes; ++i)
    if (all[static_cast<size_t>(i)] && fileformat_subok(all[static_cast<size_t>(i)])) out[kept++] = all[static_cast<size_t>(i)];
  return kept;
}

// Asks about the file itself; an unrecognized one gives type 0.
void fillType(const char *name, short folder, t_fourcc *type) {
  if (!type) return;
  t_fourcc t = 0;
  *type = fileformat_filetype(name, folder, &t, nullptr, 0, 0) ? t : 0;
}

// The kernel's search without the project.
short globalSearch(char *name, short *path, t_fourcc *type, const t_fourcc *types, long count, long flags) {
  // The search runs on a copy, so name, path and type change only on success. The name must have
  // room for MAX_PATH_CHARS bytes, as a longer one may come back.
  char buffer[MAX_PATH_CHARS];
  copyName(buffer, name);
  short found = 0;
  t_fourcc t = 0;
  if (locatefile_extended_flags_internal(buffer, &found, &t, types, static_cast<short>(count),
                                         flags | LOCATEFILE_NOPATCHERFOLDER) != 0)
    return -1;
  copyName(name, buffer);
  if (path) *path = found;
  if (type) *type = t;
  return 0;
}

// Gives 0 unless this is a device project with an owner patcher, so callers can use the result as
// a condition.
short ownerVol(Project *x) {
  if (!isDevice(x) || !x->ownerPatcher) return 0;
  return static_cast<short>(object_attr_getlong(x->ownerPatcher, ps_vol));
}

// The folder of one item found by name, as the items' look-up answers it.
short itemFolder(Project *x, ItemRecord *s, char *name, bool collective, short *folder) {
  if (short w = watchedFolder(s)) {
    if (path_exists(w, name)) {
      *folder = w;
      return 0;
    }
  }
  if (!s->local) {
    if (globalSearch(name, folder, nullptr, nullptr, 0, collective ? 0 : LOCATEFILE_NOCOLLECTIVES) == 0) return 0;
    *folder = 0;
    return 0;
  }
  if (s->folder == 0) {
    if (doresolveFile(x, name, folder, collective) != 0) *folder = 0;
    return 0;
  }
  *folder = s->folder;
  return 0;
}

ItemRecord *itemNamed(Project *x, const char *name) {
  if (!x->items) return nullptr;
  t_symbol *sym = gensym(name);
  // Each category is searched exactly and then ignoring case before the next one. A match that
  // differs only in case in category 0 therefore beats an exact one in category 3, unlike a
  // findItemRecord call with -1.
  for (long c = 0; c < static_cast<long>(x->items->size()); ++c)
    if (ItemRecord *s = findItemRecord(x, c, sym, true)) return s;
  return nullptr;
}

// Collectives left out (flags bit 0).
short collectiveFree(Project *x, char *name, short *path, t_fourcc *type, const t_fourcc *types, long count,
                     long *local, long flags) {
  ItemRecord *item = nullptr;
  short folder = 0;
  if (docontainsFile(x, name, &folder, types, count, &item, false) == 0 && item && folder) {
    fillType(name, folder, type);
    if (local) *local = item->local;
    *path = folder;
    return 0;
  }
  char buffer[MAX_PATH_CHARS];
  copyName(buffer, name);
  t_fourcc t = 0;
  if (x->pathCache && pathcache_fast_locatefile(x->pathCache, buffer, &folder, &t, types, count) == 0) {
    copyName(name, buffer);
    if (type) *type = t;
    if (local) *local = 1;
    *path = folder;
    return 0;
  }
  if (short vol = ownerVol(x)) {
    if (path_exists(vol, name)) {
      fillType(name, vol, type);
      if (local) *local = 1;
      *path = vol;
      return 0;
    }
  }
  if (globalSearch(name, path, type, types, count, flags) == 0) {
    if (local) *local = 0;
    return 0;
  }
  short found = 0;
  // A result from the default folder counts only when its folder number is negative.
  if (locateDefaultSearchpath(x, name, &found, type, types, count) == 0 && found < 0) {
    if (local) *local = 1;
    *path = found;
    return 0;
  }
  return -1;
}

// ---- methods

t_object *setfilewantsglobal(Project *x, t_symbol *name, long flag) {
  ItemRecord *s = name ? findItemRecord(x, -1, name, true) : nullptr;
  if (!s) return nullptr;
  s->local = flag ? 0 : 1;
  scheduleSave(x);
  return reinterpret_cast<t_object *>(s);
}

long filewantsglobal(Project *x, t_symbol *name) {
  // An unknown name gives 0, the same as a local item.
  ItemRecord *s = name ? findItemRecord(x, -1, name, true) : nullptr;
  return s && !s->local ? 1 : 0;
}

}  // namespace

short docontainsFile(Project *x, char *name, short *path, const t_fourcc *types, long count, ItemRecord **item,
                     bool collective) {
  if (item) *item = nullptr;
  if (!x->items || !name || !*name) return -1;
  // Rewrites name to the item's own spelling and answers 0 even when no folder was found. Callers
  // therefore also test the folder for nonzero.
  auto take = [&](ItemRecord *s) {
    copyName(name, s->name->s_name);
    if (item) *item = s;
    short folder = 0;
    itemFolder(x, s, name, collective, &folder);
    if (path) *path = folder;
    return static_cast<short>(0);
  };
  if (ItemRecord *s = itemNamed(x, name)) return take(s);
  if (count <= 0 || !types) return -1;
  char suffix[MAX_PATH_CHARS] = "";
  fileformat_typesuffix(name, suffix, types, count);
  // A name that already has a recognized suffix gets no second one.
  if (suffix[0]) return -1;
  t_symbol *list[kMaxSuffixes];
  char candidate[MAX_PATH_CHARS];
  // Types are tried in the caller's order. If ".json" is an accepted suffix, "notes" is looked up
  // as "notes.json".
  for (long i = 0; i < count; ++i) {
    long n = suffixesOf(types[i], list);
    for (long k = 0; k < n; ++k) {
      if (!withSuffix(candidate, name, list[k]->s_name)) continue;
      if (ItemRecord *s = itemNamed(x, candidate)) return take(s);
    }
  }
  return -1;
}

short doresolveFile(Project *x, char *name, short *path, bool collective, t_fourcc *type) {
  if (!name || !*name) return -1;
  if (collective && inCollective(x)) {
    // The project's own collective comes before the owner patcher's folder.
    short vol = x->collectiveVolume > 0 ? x->collectiveVolume : ownerVol(x);
    short out = 0;
    t_fourcc t = 0;
    if (vol && path_findfile(name, vol, &out, &t, nullptr, 0, 0, 0) == 0) {
      // The type is not handed back here, nor for the owner folder below; only the path cache
      // fills it. Callers start it at 0 and ask the file when it stays 0.
      if (path) *path = vol;
      return 0;
    }
  }
  if (x->pathCache) {
    char buffer[MAX_PATH_CHARS];
    copyName(buffer, name);
    short folder = 0;
    t_fourcc t = 0;
    if (pathcache_fast_locatefile(x->pathCache, buffer, &folder, &t, nullptr, 0) == 0) {
      copyName(name, buffer);
      if (path) *path = folder;
      if (type) *type = t;
      return 0;
    }
  }
  if (short vol = ownerVol(x)) {
    if (path_exists(vol, name)) {
      if (path) *path = vol;
      return 0;
    }
  }
  return -1;
}

// Searches the project's own places for a name whose suffix may be missing or outdated, and writes
// the name that matched back to the caller.
short resolveFileExtended(Project *x, char *name, short *path, const t_fourcc *types, long count,
                          t_fourcc *type) {
  if (!types || count <= 0 || !name || !*name) return -1;
  const char *dot = std::strrchr(name, '.');
  const char *slash = std::strrchr(name, '/');
  // A dot before the last slash belongs to a folder, as in "a.b/c", and is no suffix.
  if (dot && slash && dot < slash) dot = nullptr;
  char candidate[MAX_PATH_CHARS];
  // Works on a copy, so that a failed attempt leaves the caller's name unchanged for the next one.
  auto attempt = [&](const char *n) -> bool {
    copyName(candidate, n);
    if (doresolveFile(x, candidate, path, true, type) != 0) return false;
    copyName(name, candidate);
    return true;
  };
  // A leading dot does not start a suffix. "song.pat" is tried as "song.zelpat" and then
  // "song.pat", and nothing else; ".help" works the same way with ".zelhelp".
  if (dot && dot != name) {
    std::string base(name, static_cast<size_t>(dot - name));
    char tried[MAX_PATH_CHARS];
    if (!strcasecmp(dot, ".pat") || !strcasecmp(dot, ".help")) {
      const bool pat = !strcasecmp(dot, ".pat");
      const char *first = pat ? ".zelpat" : ".zelhelp";
      if (withSuffix(tried, base.c_str(), first) && attempt(tried)) return 0;
      if (withSuffix(tried, base.c_str(), pat ? ".pat" : ".help") && attempt(tried)) return 0;
      return -1;
    }
    // A suffix with a known type is final. An unknown one, as in "song.v2", is treated as part of
    // the name, and the accepted suffixes are added after it.
    if (fileformat_suffixtotype(gensym(dot)) != 0) return attempt(name) ? 0 : -1;
  }
  t_symbol *list[kMaxSuffixes];
  char tried[MAX_PATH_CHARS];
  for (long i = 0; i < count; ++i) {
    long n = suffixesOf(types[i], list);
    for (long k = 0; k < n; ++k)
      if (withSuffix(tried, name, list[k]->s_name) && attempt(tried)) return 0;
  }
  return -1;
}

short locateDefaultSearchpath(Project *x, char *name, short *path, t_fourcc *type, const t_fourcc *types,
                              long count) {
  short d = path_getdefault();
  if (d == 0 || d == -1) return -1;
  // -1 means not judged yet, 0 means this folder is not searched, 1 means it is. While an item
  // opens, the answer is kept per folder, which saves the repeated folder checks below.
  char verdict = -1;
  if (x->verdicts) {
    auto it = x->verdicts->find(d);
    if (it != x->verdicts->end()) verdict = it->second;
  }
  if (verdict < 0) {
    short projects = project_getdefaultpotentialvol(0), devices = project_getdefaultpotentialvol(1);
    // The default folder is left out when it lies in either default project folder, contains a
    // project, or sits directly in a folder that contains one.
    if (folderInside(d, projects) || folderInside(d, devices)) {
      verdict = 0;
    } else if (containsProject(d)) {
      verdict = 0;
    } else {
      char own[MAX_PATH_CHARS];
      short parent = 0;
      // The comparison with d covers a folder that is reported as its own parent.
      verdict = (path_getname(d, own, &parent) == 0 && parent != d && containsProject(parent)) ? 0 : 1;
    }
    if (x->verdicts) (*x->verdicts)[d] = verdict;
  }
  if (verdict != 1) return -1;
  return path_locatefile_defaultsearchpath(name, path, type, types, static_cast<short>(count)) == 0 ? 0 : -1;
}

// The local argument works both ways: a 0 coming in asks for the global search first, and on
// success it can say where the file was found. Null means the caller does not care. On failure the
// name is put back as it was.
short locateFileFlags(Project *x, char *name, short *path, t_fourcc *type, const t_fourcc *types, long count,
                      long *local, long flags) {
  if (!name || !*name) return -1;
  char saved[MAX_PATH_CHARS];
  copyName(saved, name);
  short dummy = 0;
  if (!path) path = &dummy;
  auto fail = [&]() -> short {
    copyName(name, saved);
    return -1;
  };
  const char *slash = std::strrchr(name, '/');
  // Both sides of the slash must be non-empty: "media/kick" qualifies, "/kick" and "media/" do
  // not.
  const bool bothParts = slash && slash != name && slash[1];
  const bool wantsGlobal = local && *local == 0;
  bool searchedGlobal = false;
  if (bothParts || wantsGlobal) {
    searchedGlobal = true;
    if (globalSearch(name, path, type, types, count, flags) == 0) return 0;
  }
  // The global search has had the full text; the project's own places are searched for the bare
  // file name, so "media/kick" continues as "kick".
  if (bothParts) {
    std::string file = slash + 1;
    copyName(name, file.c_str());
  }
  if (flags & LOCATEFILE_NOCOLLECTIVES) {
    if (collectiveFree(x, name, path, type, types, count, local, flags) == 0) return 0;
    return fail();
  }
  ItemRecord *item = nullptr;
  short itemAt = 0;
  // An item whose folder is 0 is known but not found, so it does not count.
  const bool itemFound = docontainsFile(x, name, &itemAt, types, count, &item, true) == 0 && item && itemAt;
  if (itemFound) {
    if (!local) {
      fillType(name, itemAt, type);
      *path = itemAt;
      return 0;
    }
    // True when the item agrees with the request: a local item when local was wanted, or one that
    // is not local when global was. For a local item with *local at 0 this compares true with true
    // and fails, so the item is kept only as a fallback.
    if ((item->local != 0) != wantsGlobal) {
      fillType(name, itemAt, type);
      *local = item->local;
      *path = itemAt;
      return 0;
    }
  }
  // The name already has the item's spelling; it is kept because the search below may overwrite
  // it.
  char itemName[MAX_PATH_CHARS];
  copyName(itemName, name);
  short found = 0;
  t_fourcc cachedType = 0;
  const short own = count > 0 && types ? resolveFileExtended(x, name, &found, types, count, &cachedType)
                                       : doresolveFile(x, name, &found, true, &cachedType);
  if (own == 0) {
    // The cache knows the type; the disk is asked only when it does not.
    if (cachedType && type) *type = cachedType;
    else fillType(name, found, type);
    if (local) *local = 1;
    *path = found;
    return 0;
  }
  // The project's own folders had nothing, so the item that did not match the request is used
  // after all.
  if (itemFound) {
    copyName(name, itemName);
    fillType(name, itemAt, type);
    if (local) *local = item->local;
    *path = itemAt;
    return 0;
  }
  if (local) *local = 0;
  // Skipped when the global search already failed above.
  if (!searchedGlobal && globalSearch(name, path, type, types, count, flags) == 0) return 0;
  if (locateDefaultSearchpath(x, name, path, type, types, count) == 0) {
    if (local) *local = 1;
    return 0;
  }
  return fail();
}

// Answers 0 with name and folder, or 1 when the file is not found. The name buffer needs
// MAX_PATH_CHARS bytes. The record's local flag is not changed; a difference is only reported
// through local, which createItemRecord then compares.
short locateItemRecord(Project *x, ItemRecord *record, char *name, short *path, long *local) {
  short dummy = 0;
  if (!path) path = &dummy;
  copyName(name, record->name->s_name);
  // Such an item has no file of its own and exists only as long as its embedded patcher is there.
  if (record->folder == kNoFolder) {
    if (record->embeddedPatcher) {
      *path = kNoFolder;
      return 0;
    }
    *path = 0;
    return 1;
  }
  if (short w = watchedFolder(record)) {
    if (path_exists(w, name)) {
      *path = w;
      if (local) *local = record->local;
      return 0;
    }
  }
  // A stored folder is trusted only while the file is still in it; otherwise a new search is made.
  if (record->folder == 0 || !path_exists(record->folder, name)) {
    long count = 0;
    t_fourcc *types = nullptr;
    char allocated = 0;
    // The kind "file" says nothing about types, so the search then runs without any.
    if (record->kind != "file") filekind_getfiletypes(gensym(record->kind.c_str()), &count, &types, &allocated);
    short answer = 1;
    if (record->local) {
      short found = 0;
      if (doresolveFile(x, name, &found, true) == 0) {
        // Found by the project's own look-up, the item needs no fixed folder; 0 makes later calls
        // search again.
        record->folder = 0;
        *path = found;
        if (local) *local = 1;
        answer = 0;
      } else {
        long l = 1;
        t_fourcc t = 0;
        if (locateFileFlags(x, name, &found, &t, types, count, &l, 0) == 0) {
          // A local file outside the project's own look-up has its folder remembered, as that
          // look-up would not find it next time. A global result stores 0.
          record->folder = l == 1 ? found : 0;
          *path = found;
          if (local) *local = l;
          answer = 0;
        }
      }
    } else {
      long l = 0;
      short found = 0;
      t_fourcc t = 0;
      if (locateFileFlags(x, name, &found, &t, types, count, &l, 0) == 0) {
        *path = found;
        if (local) *local = l;
        answer = 0;
      }
    }
    // Released before either return below, so no path leaks the list.
    if (allocated && types) sysmem_freeptr(types);
    if (answer != 0) {
      copyName(name, record->name->s_name);
      return answer;
    }
    // The watcher follows the file.
    if (record->watcher && watchedFolder(record) != *path) watchItemRecord(x, record, *path);
    return 0;
  }
  *path = record->folder;
  if (local) *local = record->local;
  return 0;
}

short objectLocatefile(Project *x, char *name, short *path, t_fourcc *type, const t_fourcc *types, long count,
                       long flags) {
  if (!name || !*name) return -1;
  Missed *entry = nullptr;
  if (x->missed) {
    auto it = x->missed->find(gensym(name));
    if (it != x->missed->end()) {
      entry = &it->second;
      // Typed and untyped misses are kept apart: a miss without types does not answer a later
      // request with types.
      if (count > 0 && types) {
        for (long i = 0; i < count; ++i)
          if (std::find(entry->types.begin(), entry->types.end(), types[i]) != entry->types.end()) return 1;
      } else if (entry->untyped) {
        return 1;
      }
    }
  }
  t_symbol *asked = x->missed ? gensym(name) : nullptr;
  // The search works in a buffer of its own; a found name that would not
  // fit the caller's counts as not found.
  const size_t room = callerRoom(name);
  char work[MAX_PATH_CHARS];
  // A name too long for the work buffer is refused instead of being cut, since a cut name could
  // match a different file.
  if (std::strlen(name) >= sizeof work) return 1;
  copyName(work, name);
  if (locateFileFlags(x, work, path, type, types, count, nullptr, flags) == 0 && std::strlen(work) < room) {
    copyName(name, work, room);
    return 0;
  }
  if (x->missed) {
    if (!entry) {
      (*x->missed)[asked];  // types are recorded from its next miss on
    } else {
      for (long i = 0; types && i < count; ++i)
        if (std::find(entry->types.begin(), entry->types.end(), types[i]) == entry->types.end())
          entry->types.push_back(types[i]);
    }
    if (count <= 0 || !types) (*x->missed)[asked].untyped = true;
  }
  return 1;
}

void openingBegin(Project *x) {
  // Existing maps are kept, so calling this again during an opening loses nothing already
  // remembered.
  if (!x->missed) x->missed = new std::unordered_map<t_symbol *, Missed>();
  if (!x->verdicts) x->verdicts = new std::unordered_map<short, char>();
}

// Ends remembering at once, however often openingBegin was called. It is harmless without a begin,
// and the null pointers make later look-ups search afresh.
void openingEnd(Project *x) {
  delete x->missed;
  delete x->verdicts;
  x->missed = nullptr;
  x->verdicts = nullptr;
}

void addLocateMethods(t_class *c) {
  class_addmethod(c, zel::asMethod(setfilewantsglobal), "setfilewantsglobal", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(filewantsglobal), "filewantsglobal", atomtype_cant, 0);
}

}  // namespace zel::projects
