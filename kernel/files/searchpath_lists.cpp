// Search-path folders found by name, the small walks and printouts of path
// lists, and the two steps that refresh a search-path folder after a change
// on disk.

#include <cstring>
#include <string>

#include "kernel/files/path_internal.h"
#include "kernel/files/pathobject_internal.h"
#include "zel/class.h"
#include "zel/locatefile.h"
#include "zel/post.h"
#include "zel/searchpath.h"
#include "zel/sysmem.h"

using namespace zel::files;

namespace {

// The loader's types: plug-in bundles and documents.
constexpr long kLoaderKinds = 0x3;
constexpr long kStepGoOn = 255;

}  // namespace

extern "C" {

short nameinpath(const char *name, short *path) { return path_nameinpath(name, 0, path); }

// Tries four places in order, and the first hit wins: directly in the support folder, directly in
// the application folder, below the support folder's "support" subfolder, then the whole search
// path.
short path_sysnameinpath(const char *name, short *path) {
  // An empty name would answer the support folder itself.
  if (!name || !*name) return -1;
  short found = 0;
  const short support = path_getsupportpath();
  if (support && path_getpath(support, name, &found) == 0) {
    if (path) *path = found;
    return 0;
  }
  const short app = path_getapppath();
  if (app && path_getpath(app, name, &found) == 0) {
    if (path) *path = found;
    return 0;
  }
  short sub = 0;
  if (support && path_getpath(support, "support", &sub) == 0 &&
      path_nameinpath(name, sub, path) == 0)
    return 0;
  return nameinpath(name, path);
}

// Returns the folder where the file is now found, or 0 when nothing changed or nothing was found.
// With path 5, a hit in folder 7 gives 7. A hit in 5 gives 0 only if the name found is also
// identical, otherwise 5.
short updatepath_pathhaschanged(const char *name, short path) {
  if (!name || !*name) return 0;
  char found[MAX_PATH_CHARS];
  path_copycut(found, name);
  t_fourcc types[16];
  short ntypes = 0;
  typelist_make(types, kLoaderKinds, &ntypes);
  short where = 0;
  t_fourcc type = 0;
  if (locatefile_extended_flags(found, &where, &type, types, ntypes, 0) != 0) return 0;
  return where == path && std::strcmp(found, name) == 0 ? 0 : where;
}

// Start with *path at 0 and call until -1. The folder id is the only cursor and is looked up
// afresh each time, so the walk ends early if that folder has left the list in between.
short path_getnext(t_pathlink *list, short *path) {
  if (!list || !path) return -1;
  if (*path == 0) {
    *path = list->pl_path;
    return 0;
  }
  PathListRead reading;
  const t_pathlink *at = pathlink_find(list, *path);
  const t_pathlink *next = at ? pathlink_next(at) : nullptr;
  if (!next) return -1;
  *path = next->pl_path;
  return 0;
}

void path_printlist(t_pathlink *list) {
  char text[MAX_PATH_CHARS];
  PathListRead reading;
  for (; list; list = pathlink_next(list))
    if (path_topathname(list->pl_path, "", text) == 0) post(" %s", text);
}

// The caller owns the handle, which is null when memory runs out. Its size counts a newline per
// folder and the closing zero: texts of 3 and 4 characters give 10 bytes, and an empty list gives
// 1.
t_handle path_tobuffer(t_pathlink *list) {
  std::string all;
  char text[MAX_PATH_CHARS];
  {
    PathListRead reading;
    for (; list; list = pathlink_next(list))
      if (path_topathname(list->pl_path, "", text) == 0) all.append(text).push_back('\n');
  }
  all.push_back('\0');
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(all.size()));
  if (h) std::memcpy(*h, all.data(), all.size());
  return h;
}

void path_printnamed(const char *name) {
  short found = 0;
  char text[MAX_PATH_CHARS];
  if (path_sysnameinpath(name, &found) == 0 && path_topathname(found, "", text) == 0)
    post(" %s", text);
  else
    post(" <no named path>");
}

// Returns the same value on every path, failures included, so the result does not tell whether the
// folder was added.
long path_watch_updatefolder(t_pathlink **list, void *folder, short root, short parent) {
  auto *po = static_cast<PathObject *>(folder);
  const short id = po ? pathobject_genpath_pack(*po) : 0;
  if (!list || !id) return kStepGoOn;
  t_pathlink *link = pathlink_new(id, root, parent, 1);
  if (!link) return kStepGoOn;
  t_pathlink *existing = nullptr;
  if (!pathlink_append(list, link, &existing)) {
    // A refused link was not taken over by the list and must be freed here. If the folder was
    // already listed, its entry's mark is cleared, undoing a value set by path_settemp_children.
    sysmem_freeptr(link);
    if (existing) existing->pl_mark = 0;
  }
  return kStepGoOn;
}

void path_settemp_children(t_pathlink *list, short parent, short recursive, short value) {
  for (t_pathlink *l = list; l; l = l->pl_next) {
    // The parent itself is not marked. Without the second test, an entry that is its own parent
    // would recurse without end. With 2 under 1 and 3 under 2, a recursive call for 1 marks 2 and
    // 3, a plain one only 2.
    if (l->pl_parent != parent || l->pl_path == parent) continue;
    l->pl_mark = value;
    if (recursive) path_settemp_children(list, l->pl_path, 1, value);
  }
}

}  // extern "C"
