// The pieces of the file locator: one folder, a path list, the suffix
// search, names that are paths, alias targets, the collectives and the
// folders that apply to the current event. A match through an alias reports
// the target's folder and name.

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/files/fileformat_internal.h"
#include "kernel/files/locatefile_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "zel/eventcontext.h"
#include "zel/fileformat.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::files::locate {

namespace {

// Suffixes tried per wanted type.
constexpr size_t kMaxSuffixesPerType = 64;
// The context the patcher code opens while a patcher from a collective
// builds its boxes.
constexpr t_atom_long kCollectiveBuildContext = 10;

// Both switches are shared by all searches in the process and start off.
bool g_collective_exclusive = false;
bool g_zel_use_slow_but_complete_searching = false;

// The reference of name in the folder; for path 0 a relative name lies in
// the default folder and any other may be an absolute text.
bool refFor(const char *name, short path, FileRef &ref) {
  // Gives one of three results: a folder id resolves the name in that folder, an absolute text
  // resolves by itself, and the rest is looked up under the default folder.
  if (!name) return false;
  if (path != 0) return fileref_frompath(ref, path, name) == 0;
  std::string rest = name;
  if (isRelativeName(name)) {
    // Drops the leading ":" (one character) or "./" (two). ":sub:a.txt" leaves "sub:a.txt", which
    // the loop below turns into "sub/a.txt".
    rest = rest[0] == ':' ? rest.substr(1) : rest.substr(2);
    for (char &c : rest)
      if (c == ':' || c == '\\') c = '/';
    // Tested after the separators are unified, so a climb written with ":" or "\" is seen as well.
    if (path_text_climbsout(rest)) return false;
  } else if (fileref_fromstring_impl(ref, name, true) == 0) {
    return true;
  }
  PathObject po;
  // A name that is not relative arrives here unchanged after failing as an absolute text, and must
  // pass the same check before it is joined to the default folder.
  return !rest.empty() && !path_text_climbsout(rest) && path_indexlookup(0, po) &&
         pathobject_getfileref_name_doit(po, ref, rest.c_str(), true) == 0;
}

// Turns a folder reference into a path id. The caller treats 0 as failure.
short folderId(const platform::FsRef &folder) {
  PathObject po;
  po.folder = folder;
  return pathobject_genpath_pack(po);
}

// The file in one folder with its type (info read with the wanted types);
// an alias is followed when resolve is set. False when absent or refused.
bool lookIn(short folder, std::string &name, const t_fourcc *types, long ntypes, t_fourcc creator,
            bool resolve, bool checktypes, short &outpath, t_fourcc &outtype) {
  // The shared test behind the list searches. Name and outputs change only when the file is
  // accepted, so a caller can go on to the next folder after a false result.
  t_fileinfo info{};
  if (name.empty() || path_extendedfileinfo(name.c_str(), folder, &info, types, static_cast<short>(ntypes), 1) != 0)
    return false;
  short where = folder;
  std::string found = name;
  if (info.flags & PATH_FILEINFO_ALIAS) {
    if (!resolve) return false;
    char target[MAX_PATH_CHARS];
    // The buffer is input and output at once: it goes in with the alias's name and comes back with
    // the target's, while where receives the target's folder.
    setName(target, name);
    if (path_resolvefile_pack(target, folder, &where, 1) != 0) return false;
    found = target;
  }
  if (creator && info.creator != creator) return false;
  // The suffix search passes false for checktypes, because the suffix it added already stands for
  // the type.
  if (checktypes && !wanted(info.type, types, ntypes)) return false;
  outpath = where;
  outtype = info.type;
  name = found;
  return true;
}

// True when the name already ends with a suffix of a wanted type.
bool hasWantedSuffix(const char *name, const t_fourcc *types, long ntypes) {
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  fileformat_typesuffix(name, suffix, types, ntypes);
  // A name without a suffix skips the loop. The comparison ignores case, so "Foo.TXT" counts as
  // ending in ".txt".
  for (long i = 0; suffix[0] && i < ntypes; ++i)
    for (const t_fileformat *f : format::formatsOf(types[i]))
      if (strcasecmp(f->suffix->s_name, suffix) == 0) return true;
  return false;
}

}  // namespace

// The order is by type, then by the formats of that type. If the first type has ".aif" and ".aiff"
// and the second ".wav", "kick" yields "kick.aif", "kick.aiff", "kick.wav".
std::vector<std::string> suffixedNames(const char *name, const t_fourcc *types, long ntypes) {
  std::vector<std::string> out;
  if (!name || !types || ntypes <= 0 || hasWantedSuffix(name, types, ntypes)) return out;
  const size_t base = std::strlen(name);
  for (long i = 0; i < ntypes; ++i) {
    const std::vector<t_fileformat *> formats = format::formatsOf(types[i]);
    // The limit counts formats looked at, including those that are then skipped.
    for (size_t k = 0; k < formats.size() && k < kMaxSuffixesPerType; ++k) {
      t_symbol *suffix = formats[k]->suffix;
      // Strictly less than the limit, so that the terminator fits when the candidate is copied
      // into a name buffer.
      if (fileformat_subok(suffix) && base + std::strlen(suffix->s_name) < MAX_PATH_CHARS)
        out.push_back(std::string(name) + suffix->s_name);
    }
  }
  return out;
}

namespace {

// One collective search by name: volume 0 is every open collective.
bool collectiveFind(const char *name, short volume, const t_fourcc *types, short ntypes, short &outpath,
                    t_fourcc &outtype, short &outlow) {
  // The interface writes to locals, and the caller's values are set only on a match.
  char low = 0;
  short where = 0;
  t_fourcc type = 0;
  if (zel::get_xpcoll_interface()->xpcoll_filesearch(name, volume, &where, &type, types, ntypes, &low) != 0)
    return false;
  outpath = where;
  outtype = type;
  outlow = low ? 1 : 0;
  return true;
}

// The volumes of the project's device, frozen one first; none counts.
std::vector<short> deviceVolumes(t_object *project) {
  // Collects at most two volumes, and their order is the order in which they are searched.
  std::vector<short> vols;
  auto *ixp = zel::get_xpcoll_interface();
  t_object *frozen = nullptr;
  if (object_method(project, ps_isfrozendevice, &frozen) && frozen)
    if (const short v = ixp->xpcoll_getvol(frozen)) vols.push_back(v);
  if (auto *device = static_cast<t_object *>(object_method(project, ps_getdevice)))
    if (auto *coll = static_cast<t_object *>(object_attr_getobj(device, ps_openfile_xpcoll)))
      if (const short v = ixp->xpcoll_getvol(coll)) vols.push_back(v);
  return vols;
}

bool collectiveSearch(const char *name, const t_fourcc *types, short ntypes, short &outpath, t_fourcc &outtype,
                      short &outlow) {
  t_object *project = links::current_project();
  // Without a project all open collectives are searched. With one, only its device's volumes are,
  // so a project that has none finds nothing.
  if (!project) return collectiveFind(name, 0, types, ntypes, outpath, outtype, outlow);
  for (short v : deviceVolumes(project))
    if (collectiveFind(name, v, types, ntypes, outpath, outtype, outlow)) return true;
  return false;
}

}  // namespace

void setCollectiveExclusive(bool on) { g_collective_exclusive = on; }
bool collectiveExclusive() { return g_collective_exclusive; }
void setSlowButCompleteSearching(bool on) { g_zel_use_slow_but_complete_searching = on; }
bool slowButCompleteSearching() { return g_zel_use_slow_but_complete_searching; }

bool isRelativeName(const char *name) {
  // The second character is read only after a leading ".", so a name of one character is not read
  // past its terminator.
  return name && (name[0] == ':' || (name[0] == '.' && (name[1] == '/' || name[1] == '\\')));
}

// Any separator is enough, so "a:b" and "dir/a" both count as paths. A null name is no path.
bool isPathName(const char *name) { return name && (isRelativeName(name) || std::strpbrk(name, "/:\\")); }

bool wanted(t_fourcc type, const t_fourcc *types, long ntypes) {
  if (!types || ntypes <= 0) return true;
  for (long i = 0; i < ntypes; ++i)
    if (types[i] == type) return true;
  return false;
}

void setName(char *name, const std::string &text) { path_copycut(name, text); }

// Makes two passes: the exact name in all folders, then the suffixes. So "kick" in the last folder
// wins over "kick.wav" in the first.
short searchList(t_pathlink *list, char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes) {
  if (!name) return -1;
  PathListRead reading;
  for (t_pathlink *l = list; l; l = pathlink_next(l)) {
    // The lookup works on a copy, and the caller's buffer changes only on a hit.
    std::string n = name;
    short where = 0;
    t_fourcc t = 0;
    if (!lookIn(l->pl_path, n, types, ntypes, 0, true, true, where, t)) continue;
    setName(name, n);
    if (path) *path = where;
    if (type) *type = t;
    return 0;
  }
  // Reached when no folder has a suitable file of the exact name. Name, path and type are still as
  // the caller passed them.
  return path_pathlistextendedsearch(list, name, path, type, types, ntypes);
}

}  // namespace zel::files::locate

using namespace zel::files;
using namespace zel::files::locate;

extern "C" {

// Splits a name into the id of its folder and its last component. "/a/b/c.txt" gives the id of
// "/a/b" and leaves "c.txt" in the name.
short path_resolvefile_pack(char *name, short path, short *outpath, short packages) {
  FileRef ref;
  if (!refFor(name, path, ref)) return -1;
  char last[MAX_PATH_CHARS];
  path_lastname(ref.ref.path.c_str(), last);
  ref.name = gensym(last);
  short id = 0;
  // A folder is answered by its own id and an empty name. If packages is set, a folder that is a
  // package is treated like a file: parent's id plus its own name.
  if ((ref.flags & FILEREF_FOLDER) && !(packages && fileref_ispackage(ref))) {
    id = folderId(ref.ref);
    last[0] = 0;
  } else {
    platform::FsRef parent;
    if (!platform::refParent(ref.ref, parent)) return -1;
    id = folderId(parent);
  }
  // Checked before anything is written, so a failed call leaves both name and outpath alone.
  if (!id) return -1;
  if (outpath) *outpath = id;
  if (name) std::strcpy(name, last);
  return 0;
}

short path_resolvefile(char *name, short path, short *outpath) {
  return path_resolvefile_pack(name, path, outpath, 1);
}

// Looks in a single folder. The folder reported can differ from the one passed when an alias is
// followed. A null name becomes an empty one, which is refused.
short path_findfile(const char *name, short path, short *outpath, t_fourcc *type, const t_fourcc *types,
                    t_fourcc creator, short ntypes, short resolve) {
  std::string n = name ? name : "";
  short where = 0;
  t_fourcc t = 0;
  if (!lookIn(path, n, types, ntypes, creator, resolve != 0, true, where, t)) return -1;
  if (outpath) *outpath = where;
  if (type) *type = t;
  return 0;
}

// Returns the first folder's match without trying suffixes. Not found is 1 here but -1 in
// path_findfile, so compare with 0.
short path_searchfilelist(t_pathlink *list, const char *name, short *path, t_fourcc *type, const t_fourcc *types,
                          t_fourcc creator, short ntypes, short resolve) {
  PathListRead reading;
  for (t_pathlink *l = list; l; l = pathlink_next(l))
    if (path_findfile(name, l->pl_path, path, type, types, creator, ntypes, resolve) == 0) return 0;
  return 1;
}

// Takes a file of any type. An alias whose target cannot be resolved is passed over, and the next
// folder is tried.
short path_searchanyfile(t_pathlink *list, const char *name, short *path) {
  if (!name || !*name) return 1;
  PathListRead reading;
  for (t_pathlink *l = list; l; l = pathlink_next(l)) {
    t_fileinfo info{};
    if (path_extendedfileinfo(name, l->pl_path, &info, nullptr, 0, 0) != 0) continue;
    short where = l->pl_path;
    if (info.flags & PATH_FILEINFO_ALIAS) {
      char target[MAX_PATH_CHARS];
      setName(target, name);
      if (path_resolvefile_pack(target, l->pl_path, &where, 1) != 0) continue;
    }
    if (path) *path = where;
    return 0;
  }
  return 1;
}

// Candidates form the outer loop, so the first suffix found in any folder beats the second suffix
// in the first folder. Without candidates the list is not walked at all.
short path_pathlistextendedsearch(t_pathlink *list, char *name, short *path, t_fourcc *type,
                                  const t_fourcc *types, short ntypes) {
  PathListRead reading;
  for (const std::string &candidate : suffixedNames(name, types, ntypes))
    for (t_pathlink *l = list; l; l = pathlink_next(l)) {
      std::string n = candidate;
      short where = 0;
      t_fourcc t = 0;
      if (!lookIn(l->pl_path, n, nullptr, 0, 0, true, false, where, t)) continue;
      // The caller's name now carries the added suffix, or is the target's name if the match was
      // an alias.
      setName(name, n);
      if (path) *path = where;
      if (type) *type = t;
      return 0;
    }
  return -1;
}

short path_locatefile_defaultsearchpath(char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                        short ntypes) {
  PathListRead reading;
  return searchList(pathlist_first(&g_path_pathlist_default), name, path, type, types, ntypes);
}

// Accepts a name that is a path and, once type and creator fit, reduces it to the bare file name
// with its folder in path. On failure the name keeps its path.
short path_searchpathname(char *name, short *path, t_fourcc *type, const t_fourcc *types, t_fourcc creator,
                          short ntypes) {
  if (!name || !isPathName(name)) return -1;
  char resolved[MAX_PATH_CHARS];
  setName(resolved, name);
  short folder = 0;
  // Path 0 lets the name be absolute or relative to the default folder, and the 1 keeps a package
  // whole.
  if (path_resolvefile_pack(resolved, 0, &folder, 1) != 0) return -1;
  t_fileinfo info{};
  if (path_extendedfileinfo(resolved, folder, &info, types, ntypes, 1) != 0) return -1;
  if (creator && info.creator != creator) return -1;
  if (!wanted(info.type, types, ntypes)) return -1;
  std::strcpy(name, resolved);
  if (path) *path = folder;
  if (type) *type = info.type;
  return 0;
}

short locatefile_extended_flags_internal_xpcoll(char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                                short ntypes, short *lowpriority) {
  // Cleared before the name is checked, so the caller can read it even after a failure.
  if (lowpriority) *lowpriority = 0;
  short where = 0, low = 0;
  t_fourcc t = 0;
  // The name itself is not altered by this search, and path and type are written only on a match.
  if (!name || !collectiveSearch(name, types, ntypes, where, t, low)) return -1;
  if (lowpriority) *lowpriority = low;
  if (path) *path = where;
  if (type) *type = t;
  return 0;
}

short path_xpcollextendedsearch(char *name, short *path, t_fourcc *type, const t_fourcc *types, short ntypes,
                                short *lowpriority) {
  if (lowpriority) *lowpriority = 0;
  for (const std::string &candidate : suffixedNames(name, types, ntypes)) {
    char n[MAX_PATH_CHARS];
    setName(n, candidate);
    // No types are passed, since the added suffix already expresses the type. The first candidate
    // found ends the loop, even a low-priority one, and the mark goes to the caller to judge.
    if (locatefile_extended_flags_internal_xpcoll(n, path, type, nullptr, 0, lowpriority) == 0) {
      std::strcpy(name, n);
      return 0;
    }
  }
  return -1;
}

// Walks the event contexts from the current one outwards. The first collective build context
// decides; otherwise a current project answers. With no context open the result is empty.
short path_getsearchpath_forcontext(short *count, short **ids) {
  if (count) *count = 0;
  if (ids) *ids = nullptr;
  if (!count || !ids) return 0;
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous) {
    if (c->ec_class == kCollectiveBuildContext) {
      t_object *patcher = c->ec_object;
      // A patcher that is missing or no longer valid gives volume 0, and so no folder.
      const short vol = patcher && !object_isnogood(patcher)
                            ? static_cast<short>(object_attr_getlong(patcher, ps_vol))
                            : 0;
      auto *ixp = zel::get_xpcoll_interface();
      t_object *coll = vol > 0 ? ixp->xpcoll_fromvolid(vol) : nullptr;
      const short temp = coll ? ixp->xpcoll_gettemppath_forinstance(coll) : 0;
      if (temp) {
        // The caller receives this block of one id. Nothing here keeps or frees it.
        auto *one = static_cast<short *>(sysmem_newptr(sizeof(short)));
        if (!one) return 0;
        *one = temp;
        *ids = one;
        *count = 1;
      }
      // Returns even when no temporary folder was found, so outer contexts and the project are not
      // asked while a collective is being built.
      return *count;
    }
    if (t_object *project = links::current_project()) {
      // The project fills both count and ids through the pointers.
      object_method(project, ps_getsearchpath, count, ids);
      return *count;
    }
  }
  return *count;
}

}  // extern "C"
