// The general file search and the older entry points built on its pieces.
// Order: a path in the name, the collectives, the patcher's folder, the
// default path, the search-path cache, the search path (slow but complete
// searching only), a low-priority collective match, and for a search limited
// to collectives the support list. A search that finds nothing leaves the
// name as it was.

#include <cstring>
#include <string>

#include "kernel/core/interfaces.h"
#include "kernel/files/locatefile_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "kernel/files/unicode_internal.h"
#include "zel/fileformat.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace zel::files::locate {

namespace {

// A match that later ones outrank.
struct LowMatch {
  // The other fields mean something only while this is set, since 0 is also what an empty path and
  // type hold.
  bool held = false;
  short path = 0;
  t_fourcc type = 0;
  std::string name;
};

// Writes a result to the caller. Either pointer may be null, which means the caller does not want
// that part.
void answer(short *path, t_fourcc *type, short p, t_fourcc t) {
  if (path) *path = p;
  if (type) *type = t;
}

// Rewrites the name in place in composed Unicode form, so an accented letter typed as letter plus
// combining mark becomes one code point before any lookup sees it.
void normalise(char *name) { setName(name, toNfc(name)); }

// Collectives by name, then by the wanted types' suffixes. True for a match
// that ends the search; a low-priority one is remembered instead.
bool collectiveStep(char *name, const std::string &saved, short *path, t_fourcc *type, const t_fourcc *types,
                    short ntypes, LowMatch &low) {
  short p = 0, lowpriority = 0;
  t_fourcc t = 0;
  // Called after a hit with p, t and lowpriority filled in. An ordinary match is answered at once;
  // a low-priority one is put aside and the search goes on as if nothing had been found.
  const auto take = [&]() {
    if (!lowpriority) {
      answer(path, type, p, t);
      return true;
    }
    // The first low-priority match is kept, so a hit on the name as given outranks a later one
    // made by adding a suffix.
    if (!low.held) low = {true, p, t, name};
    // The suffix search writes the name it found into the buffer. Later steps must start from the
    // name that was asked for, so it is put back here.
    setName(name, saved);
    return false;
  };
  if (locatefile_extended_flags_internal_xpcoll(name, &p, &t, types, ntypes, &lowpriority) == 0 && take())
    return true;
  // Suffixes are derived from the wanted types, so with no types there is nothing to add and the
  // call is skipped.
  if (ntypes > 0 && path_xpcollextendedsearch(name, &p, &t, types, ntypes, &lowpriority) == 0 && take())
    return true;
  return false;
}

// The patcher's folder F stands alone for the default path, unless a
// project or a start-up context keeps the default path as it is (then the
// next step searches that). The default list itself is never changed, so a
// search on another thread never sees it altered.
bool patcherFolderStep(char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes) {
  const short folder = links::patcher_folder();
  // Only a negative id counts as a patcher's folder here. When it equals the default path, the
  // step that follows in the caller searches that folder anyway.
  if (folder >= 0 || folder == path_getdefault()) return false;
  if (links::current_project() || links::startup_context_active()) return false;
  // A list of one link on the stack, which is enough for searchList to do both its exact and its
  // suffix pass. It must not outlive this call.
  t_pathlink alone{folder, folder, 0, nullptr, 0, 0};
  return searchList(&alone, name, path, type, types, ntypes) == 0;
}

bool searchPathStep(char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes) {
  t_fourcc t = 0;
  short p = 0;
  // The cache gets local results, and the caller's outputs are filled only on a hit.
  if (links::pathcache_locatefile(name, &p, &t, types, ntypes)) {
    answer(path, type, p, t);
    return true;
  }
  // With the switch off, a cache miss ends the step, and folders of the search path are not walked
  // one by one.
  if (!slowButCompleteSearching()) return false;
  // Held from the fetch of the first link to the end of the walk. searchList opens another one
  // inside it, so this guard has to stay nestable on one thread.
  PathListRead reading;
  return searchList(pathlist_first(&g_path_pathlist_search), name, path, type, types, ntypes) == 0;
}

// First the name as given in each support folder, then the name with the suffixes of the wanted
// types. The second pass needs types to get suffixes from.
bool supportStep(char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes) {
  PathListRead reading;
  t_pathlink *support = pathlist_first(&g_path_pathlist_support);
  if (path_searchfilelist(support, name, path, type, types, 0, ntypes, 1) == 0) return true;
  return ntypes > 0 && path_pathlistextendedsearch(support, name, path, type, types, ntypes) == 0;
}

// The default list, then the search list, folder by folder, for a file that
// is no alias and passes the test.
template <typename Test>
bool walkBothLists(const char *name, short *path, Test test) {
  // One guard covers both lists, so it stays held while the caller's test runs.
  PathListRead reading;
  for (t_pathlink *const *list : {&g_path_pathlist_default, &g_path_pathlist_search})
    for (t_pathlink *l = pathlist_first(list); l; l = pathlink_next(l)) {
      t_fileinfo info{};
      if (path_extendedfileinfo(name, l->pl_path, &info, nullptr, 0, 1) != 0) continue;
      // The alias check comes first, so the test sees real files only. Callers record the type
      // inside their test and can rely on it after a true result, because the walk stops at the
      // first file that passes.
      if ((info.flags & PATH_FILEINFO_ALIAS) || !test(info)) continue;
      if (path) *path = l->pl_path;
      return true;
    }
  return false;
}

// Accepts a found file that matches the list: by its registered type or
// lower-cased suffix (bytype), else by its exact suffix or the type found.
short acceptFound(const t_filetypelist *list, char *name, short p, t_fourcc t, short *path,
                  t_filetypelist_entry *entry, bool bytype) {
  t_filetypelist_entry e{};
  if (bytype) {
    // A list without entries accepts whatever was found, and the entry reported is then all
    // zeroes.
    if (list->count > 0 && !fileformat_filetypelist_containsfiletype(name, &e, list)) return -1;
  } else {
    long index = -1;
    if (!filetypelist_file_matches(list, name, t, &index)) return -1;
    // A match may leave the index at -1, in which case the zeroed entry is reported.
    if (index >= 0) e = list->entries[index];
  }
  // Outputs are written after acceptance, so a rejected candidate leaves nothing behind for the
  // next try to inherit.
  if (path) *path = p;
  if (entry) *entry = e;
  return 0;
}

}  // namespace

}  // namespace zel::files::locate

using namespace zel::files;
using namespace zel::files::locate;

extern "C" {

// Runs the whole search and returns 0 for a match, 1 for none. It does not normalise the name or
// ask the project object; its callers do that first.
short locatefile_extended_flags_internal(char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                         short ntypes, long flags) {
  if (!name) return 1;
  // Several steps write into the name buffer, so this copy is what each restore, and the error
  // text, goes back to.
  const std::string saved = name;
  // A negative count is treated as no wanted types, which means any type matches.
  if (ntypes < 0) ntypes = 0;
  if (isPathName(name)) {
    if (path_searchpathname(name, path, type, types, 0, ntypes) == 0) return 0;
    setName(name, saved);
    // A relative name such as "./a.txt" may still be found by the later steps, but "dir/a.txt"
    // named one place, and the search ends when it is not there.
    if (!isRelativeName(name)) return 1;
  }
  LowMatch low;
  if (!(flags & LOCATEFILE_NOCOLLECTIVES) && collectiveStep(name, saved, path, type, types, ntypes, low))
    return 0;
  // Either the global switch or the caller's flag confines the search to collectives; all folder
  // steps below are then skipped.
  const bool limited = collectiveExclusive() || (flags & LOCATEFILE_COLLECTIVESONLY);
  if (!limited) {
    // This flag leaves out the default path along with the patcher's folder, so only the cache and
    // the search path remain.
    if (!(flags & LOCATEFILE_NOPATCHERFOLDER)) {
      if (patcherFolderStep(name, path, type, types, ntypes)) return 0;
      if (path_locatefile_defaultsearchpath(name, path, type, types, ntypes) == 0) return 0;
    }
    if (searchPathStep(name, path, type, types, ntypes)) return 0;
  }
  setName(name, saved);
  // A remembered low-priority match is used now that the steps that outrank it have failed. Its
  // own name is copied back, since it may carry an added suffix.
  if (low.held) {
    setName(name, low.name);
    answer(path, type, low.path, low.type);
    return 0;
  }
  if (limited) {
    if (supportStep(name, path, type, types, ntypes)) return 0;
    setName(name, saved);
    error("%s: no such file in collective", saved.c_str());
  }
  return 1;
}

// Asks the collective loader first, then hands the whole search to the project if one is current.
// That branch fails with -1 while the plain search fails with 1, so test the result against 0.
short locatefile_extended(char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes) {
  if (!name) return 1;
  normalise(name);
  if (zel::zelcore_get_interface()->event_locatefile_collectiveload(name, path, type, types, ntypes) == 0)
    return 0;
  if (t_object *project = links::current_project())
    return zel::get_project_interface()->project_object_locatefile(project, name, path, type, types, ntypes, 0) == 0
               ? 0
               : -1;
  return locatefile_extended_flags_internal(name, path, type, types, ntypes, 0);
}

short locatefile_extended_flags(char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes,
                                long flags) {
  if (!name) return 1;
  normalise(name);
  // A search limited to collectives bypasses the project object. The project still matters there,
  // because the collective search looks only in the volumes of its device.
  if (!collectiveExclusive() && !(flags & LOCATEFILE_COLLECTIVESONLY))
    if (t_object *project = links::current_project())
      return zel::get_project_interface()->project_object_locatefile(project, name, path, type, types, ntypes,
                                                                     flags) == 0
                 ? 0
                 : -1;
  return locatefile_extended_flags_internal(name, path, type, types, ntypes, flags);
}

// Tries up to three ways: the name limited to the list's types, the name with any type, and the
// name plus each suffix. On failure the name is emptied, the path is 0 and the result is -1.
short path_locatefile_filetypelist(char *name, short *path, t_filetypelist_entry *entry,
                                   const t_filetypelist *list) {
  const auto fail = [&]() -> short {
    if (name) name[0] = 0;
    if (path) *path = 0;
    return -1;
  };
  t_types_and_suffixes *split = nullptr;
  if (!name || !list || !filetypelist_to_types_and_suffixes(list, &split)) return fail();
  const std::string saved = name;
  const short ntypes = static_cast<short>(split->typecount);
  short p = 0;
  t_fourcc t = 0;
  short result = -1;
  if (locatefile_extended(name, &p, &t, split->types, ntypes) == 0)
    result = acceptFound(list, name, p, t, path, entry, true);
  if (result != 0 && split->suffixcount > 0) {
    // When the list has no types the first search was already unrestricted, so repeating it would
    // give the same file.
    if (split->typecount > 0) {
      setName(name, saved);
      if (locatefile_extended(name, &p, &t, nullptr, 0) == 0) result = acceptFound(list, name, p, t, path, entry, false);
    }
    char last[MAX_PATH_CHARS];
    path_lastname(saved.c_str(), last);
    // A last component that already holds a dot gets no suffix: "report.v2" is left alone, while
    // "my.folder/report" is extended, because the folder part is not looked at.
    for (t_atom_long i = 0; result != 0 && !std::strchr(last, '.') && i < split->suffixcount; ++i) {
      // Built from the saved name, so suffixes of failed tries do not pile up.
      const std::string candidate = saved + split->suffixes[i]->s_name;
      // A length equal to the limit leaves no room for the terminator. Such a candidate is
      // skipped, since a cut name could match a different file.
      if (candidate.size() >= MAX_PATH_CHARS) continue;
      setName(name, candidate);
      if (locatefile_extended(name, &p, &t, nullptr, 0) == 0) result = acceptFound(list, name, p, t, path, entry, false);
    }
  }
  // The split lists belong to this function and are still read in the loop above, so they are
  // released last.
  types_and_suffixes_free(split);
  return result == 0 ? 0 : fail();
}

// Collectives first, then the two folder lists, where only the two types tested below count. The
// low-priority mark is ignored, so any collective match ends the search.
short locatefile(char *name, short *path, short *isbinary) {
  if (!name) return 1;
  short p = 0, lowpriority = 0;
  t_fourcc t = 0;
  if (locatefile_extended_flags_internal_xpcoll(name, &p, &t, nullptr, 0, &lowpriority) == 0) {
    if (path) *path = p;
    if (isbinary) *isbinary = t == fourcc("zelb") ? 1 : 0;
    return 0;
  }
  if (collectiveExclusive()) {
    error("%s: can't find in collective", name);
    return 1;
  }
  t_fourcc found = 0;
  if (!walkBothLists(name, path, [&](const t_fileinfo &info) {
        found = info.type;
        return info.type == fourcc("zelb") || info.type == fourcc("TEXT");
      }))
    return 1;
  if (isbinary) *isbinary = found == fourcc("zelb") ? 1 : 0;
  return 0;
}

// Leaves name untouched and reports in foundname, which must hold MAX_PATH_CHARS bytes. No type is
// checked.
short locateanyfile(const char *name, char *foundname, short *path) {
  if (!name || !foundname) return 1;
  setName(foundname, name);
  if (isPathName(foundname)) {
    char resolved[MAX_PATH_CHARS];
    // Resolving replaces the path in its buffer with the bare file name, so it works on a separate
    // copy.
    setName(resolved, name);
    short folder = 0;
    t_fileinfo info{};
    if (path_resolvefile_pack(resolved, 0, &folder, 1) == 0 &&
        path_extendedfileinfo(resolved, folder, &info, nullptr, 0, 0) == 0) {
      std::strcpy(foundname, resolved);
      if (path) *path = folder;
      return 0;
    }
    // When the path leads nowhere, its last component is looked for instead: "old/place/a.txt"
    // becomes a search for "a.txt" in both lists.
    path_lastname(name, foundname);
  }
  PathListRead reading;
  if (path_searchanyfile(pathlist_first(&g_path_pathlist_default), foundname, path) == 0) return 0;
  return path_searchanyfile(pathlist_first(&g_path_pathlist_search), foundname, path) == 0 ? 0 : 1;
}

// A type or creator of 0 matches anything. The creator is compared in the folder walk, not in the
// collective search.
short locatefiletype(char *name, short *path, t_fourcc type, t_fourcc creator) {
  if (!name) return 1;
  const std::string saved = name;
  LowMatch low;
  if (collectiveStep(name, saved, path, nullptr, type ? &type : nullptr, type ? 1 : 0, low)) return 0;
  const auto useLow = [&]() -> short {
    if (!low.held) return 1;
    setName(name, low.name);
    if (path) *path = low.path;
    return 0;
  };
  // A search limited to collectives has no folders to try, so a held low-priority match is the
  // last chance here.
  if (collectiveExclusive()) return useLow();
  if (walkBothLists(name, path, [&](const t_fileinfo &info) {
        return (!type || info.type == type) && (!creator || info.creator == creator);
      }))
    return 0;
  return useLow();
}

// Walks the two folder lists and asks no collective. With no wanted types, the first file of that
// name that is no alias is taken.
short locatefilelist(char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes) {
  if (!name) return 1;
  t_fourcc found = 0;
  if (!walkBothLists(name, path, [&](const t_fileinfo &info) {
        found = info.type;
        return wanted(info.type, types, ntypes);
      }))
    return 1;
  if (type) *type = found;
  return 0;
}

}  // extern "C"
