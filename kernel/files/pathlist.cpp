// Path lists: ordered lists of folders (each at most once) that form the
// search path, the default path, the startup, help and support lists;
// building them from folder trees and pruning them. The lists have no lock:
// they are changed on the main thread and read on any (pathlist_internal.h
// says how): a change stores each link with a release store, and what it
// takes out waits in the retired set until no reader can hold it.
//
// The search path is mirrored by the search-path cache and the file
// database, and its top folders are reported to the remote path sync object;
// every change to it goes through appendLink and unlinkIf below.

#include "kernel/files/pathlist_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>
#include <string>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kernel/core/interfaces.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace zel::files {

t_pathlink *g_path_pathlist_search = nullptr;
t_pathlink *g_path_pathlist_startup = nullptr;
t_pathlink *g_path_pathlist_help = nullptr;
t_pathlink *g_path_pathlist_default = nullptr;
t_pathlink *g_path_pathlist_support = nullptr;

namespace {

// Readers inside a PathListRead, and the elements taken out while one may
// have held them.
std::atomic<long> g_readers{0};
std::mutex g_retiredLock;
std::vector<t_pathlink *> g_retired;
std::atomic<bool> g_anyRetired{false};

// Frees every retired element when no reader is inside. The fence pairs with
// the one readers pass on entry: a reader that could still see an element
// taken out before the retired set was read is counted here.
void reclaim() {
  std::vector<t_pathlink *> done;
  {
    std::lock_guard<std::mutex> hold(g_retiredLock);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (g_readers.load(std::memory_order_seq_cst) != 0) return;
    done.swap(g_retired);
    g_anyRetired.store(false, std::memory_order_relaxed);
  }
  for (t_pathlink *link : done) sysmem_freeptr(link);
}

// Hands over an element already out of its list; reclaim() frees it later.
void retire(t_pathlink *link) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  std::lock_guard<std::mutex> hold(g_retiredLock);
  try {
    g_retired.push_back(link);
    g_anyRetired.store(true, std::memory_order_seq_cst);
  } catch (const std::bad_alloc &) {
    // Without room in the set the element stays allocated: a few bytes
    // lost rather than freed under a reader.
  }
}

void retireChain(t_pathlink *link) {
  while (link) {
    t_pathlink *next = link->pl_next;
    retire(link);
    link = next;
  }
  reclaim();
}

inline void publish(t_pathlink **at, t_pathlink *link) { __atomic_store_n(at, link, __ATOMIC_RELEASE); }

bool g_skip_on = false;
std::unordered_set<std::string> g_skip_names;

bool isSearch(t_pathlink **list) { return list == &g_path_pathlist_search; }

void forgetSearchFolder(short path) {
  links::pathcache_removefolder(path);
  zel::get_zeldb_interface()->zeldb_removefolder(path);
}

// Unlinks every element that pred picks (at most one with first); each is
// freed once no reader holds it.
template <typename Pred>
void unlinkIf(t_pathlink **list, Pred pred, bool first) {
  t_pathlink **at = list;
  while (*at) {
    t_pathlink *link = *at;
    if (!pred(link)) {
      at = &link->pl_next;
      continue;
    }
    publish(at, link->pl_next);
    if (isSearch(list)) forgetSearchFolder(link->pl_path);
    retire(link);
    if (first) break;
  }
  reclaim();
}

bool skipped(const std::string &name) {
  if (name.empty() || name[0] == '.' || name == "node_modules") return true;
  if (g_skip_on && g_skip_names.count(name)) {
    cpost("skipping %s\n", name.c_str());
    return true;
  }
  return false;
}

// One recursive build: the ids already in its list and where the list
// ends, so each new folder is found and appended in constant time, and the
// folders reached, by device and inode, so a link is followed only once.
struct Build {
  t_pathlink **list = nullptr;
  t_pathlink **tail = nullptr;
  std::unordered_set<short> ids;
  std::set<std::pair<uint64_t, uint64_t>> reached;
  std::string top;    // the listed folder; a link never leads out of it
  long leftOut = 0;   // folders found with no room left in the path table
};
thread_local Build *t_build = nullptr;

bool inside(const std::string &path, const std::string &top) {
  if (top.empty() || path.size() <= top.size() || path.compare(0, top.size(), top) != 0) return false;
  return top.back() == '/' || path[top.size()] == '/';
}

// The sub-folders of a folder in listing order (names compared ignoring
// ASCII case), links followed; packages are files, not folders.
std::vector<PathObject> subFolders(PathObject &folder) {
  std::vector<std::string> names;
  std::vector<PathObject> found;
  if (!platform::listFolder(folder.folder, names)) return found;
  std::sort(names.begin(), names.end(),
            [](const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  for (const std::string &name : names) {
    if (name == ".DS_Store" || skipped(name)) continue;
    FileRef ref;
    if (pathobject_getfileref_name_doit(folder, ref, name.c_str(), true) != 0) continue;
    if (!(ref.flags & FILEREF_FOLDER) || fileref_ispackage(ref)) continue;
    if (Build *b = t_build) {
      if (ref.wasalias && !inside(ref.ref.path, b->top)) continue;
      if ((ref.ref.dev || ref.ref.ino) && !b->reached.insert({ref.ref.dev, ref.ref.ino}).second) continue;
    }
    PathObject sub;
    sub.folder = ref.ref;
    found.push_back(std::move(sub));
  }
  return found;
}

// The folder and every folder below it.
long countTree(PathObject &folder) {
  long n = 1;
  for (PathObject &sub : subFolders(folder)) n += countTree(sub);
  return n;
}

// A folder a walk may not add: the table's walk room is used up and the
// folder has no id yet. Counted with what lies below it.
bool leftOut(PathObject &sub) {
  if (path_table_walkroom() || pathobject_lookup(sub)) return false;
  if (t_build) t_build->leftOut += countTree(sub);
  return true;
}

void walkSubFolders(PathObject &folder, t_pathlink_step step, t_pathlink **list, short root) {
  const short parent = pathobject_genpath_pack(folder);
  if (!parent) return;
  for (PathObject &sub : subFolders(folder))
    if (!leftOut(sub) && step(list, &sub, root, parent)) walkSubFolders(sub, step, list, root);
}

// Once per listed folder, however often its tree is walked again.
void reportLeftOut(const Build &build) {
  static std::mutex lock;
  static auto *reported = new std::set<std::string>();
  if (build.leftOut == 0) return;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!reported->insert(build.top).second) return;
  }
  error("search path: %ld folders below %s were left out: the path table is full (%ld folders)", build.leftOut,
        build.top.c_str(), path_table_limit());
}

}  // namespace

PathListRead::PathListRead() {
  g_readers.fetch_add(1, std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

PathListRead::~PathListRead() {
  // The last reader out frees what waited for it (seq_cst: a change that
  // saw this reader inside has set the flag before this load).
  if (g_readers.fetch_sub(1, std::memory_order_seq_cst) == 1 && g_anyRetired.load(std::memory_order_seq_cst))
    reclaim();
}

void pathlist_replace(t_pathlink **list, t_pathlink *fresh) {
  retireChain(__atomic_exchange_n(list, fresh, __ATOMIC_ACQ_REL));
}

long pathlist_retiredcount() {
  std::lock_guard<std::mutex> hold(g_retiredLock);
  return (long)g_retired.size();
}

t_pathlink *pathlink_new(short path, short root, short parent, short subfolders) {
  auto *link = static_cast<t_pathlink *>(sysmem_newptrclear(sizeof(t_pathlink)));
  if (!link) return nullptr;
  link->pl_path = path;
  link->pl_root = root;
  link->pl_parent = parent;
  link->pl_subfolders = subfolders;
  return link;
}

void path_skiptable_set(const std::vector<std::string> &names) {
  g_skip_names.clear();
  g_skip_names.insert(names.begin(), names.end());
  g_skip_on = true;
}

void path_skiptable_clear() {
  g_skip_on = false;
  g_skip_names.clear();
}

void pathlink_freelist(t_pathlink **list) { pathlist_replace(list, nullptr); }

t_pathlink *pathlink_find(t_pathlink *list, short path) {
  for (; list; list = pathlink_next(list))
    if (list->pl_path == path) return list;
  return nullptr;
}

void path_getsubdirectories(PathObject &folder, t_pathlink_step step, t_pathlink **list,
                            short root) {
  if (t_build || !list) return walkSubFolders(folder, step, list, root);
  Build build;
  build.list = list;
  build.top = folder.folder.path;
  if (folder.folder.dev || folder.folder.ino) build.reached.insert({folder.folder.dev, folder.folder.ino});
  t_pathlink **at = list;
  for (; *at; at = &(*at)->pl_next) build.ids.insert((*at)->pl_path);
  build.tail = at;
  t_build = &build;
  walkSubFolders(folder, step, list, root);
  t_build = nullptr;
  reportLeftOut(build);
}

}  // namespace zel::files

using namespace zel::files;

extern "C" {

long pathlink_append(t_pathlink **list, t_pathlink *element, t_pathlink **existing) {
  if (!list || !element) return 0;
  Build *b = t_build && t_build->list == list ? t_build : nullptr;
  t_pathlink **at = list;
  if (b && !b->ids.count(element->pl_path)) {
    // Nothing to compare: only the end of the list is sought.
    at = b->tail;
    while (*at) at = &(*at)->pl_next;
  } else {
    for (; *at; at = &(*at)->pl_next)
      if ((*at)->pl_path == element->pl_path) {
        if (existing) *existing = *at;
        return 0;
      }
  }
  element->pl_next = nullptr;
  publish(at, element);
  if (b) {
    b->ids.insert(element->pl_path);
    b->tail = &element->pl_next;
  }
  if (isSearch(list)) {
    if (links::pathcache_addfolder(element->pl_path))
      zel::get_zeldb_interface()->zeldb_addfolder(element->pl_path);
    if (element->pl_root == element->pl_path)
      links::remotesync_pathadded(element->pl_path, element->pl_subfolders);
  }
  return 1;
}

long pathlink_add(t_pathlink **list, void *folder, short root, short parent) {
  auto *po = static_cast<PathObject *>(folder);
  const short id = po ? pathobject_genpath_pack(*po) : 0;
  if (!id) return 0;
  if (t_build && t_build->list == list ? t_build->ids.count(id) != 0 : pathlink_find(*list, id) != nullptr) return 0;
  t_pathlink *link = pathlink_new(id, root, parent, 1);
  return link ? pathlink_append(list, link, nullptr) : 0;
}

short path_eachdo(short path, t_pathlink_step step, t_pathlink **list, short root) {
  PathObject po;
  if (!step || !path_indexlookup(path, po)) return -1;
  path_getsubdirectories(po, step, list, root);
  return 0;
}

short path_build(t_pathlink **list, short path, short subfolders) {
  if (!list || path == 0) return 0;
  if (subfolders && path_isroot(path)) {
    object_error(nullptr, "cannot build search path from root directory");
    return -1;
  }
  if (t_pathlink *top = pathlink_new(path, path, 0, subfolders)) {
    if (!pathlink_append(list, top, nullptr)) sysmem_freeptr(top);
  }
  if (subfolders) path_eachdo(path, pathlink_add, list, path);
  return 0;
}

void path_remove(t_pathlink **list, short path, short withchildren) {
  if (!list) return;
  if (withchildren) path_removechildren(list, path, 1);
  unlinkIf(list, [path](t_pathlink *l) { return l->pl_path == path; }, true);
}

void path_removechildren(t_pathlink **list, short path, short recursive) {
  if (!list) return;
  std::vector<short> children;
  for (t_pathlink *l = *list; l; l = l->pl_next)
    if (l->pl_parent == path && l->pl_path != path) children.push_back(l->pl_path);
  unlinkIf(list, [path](t_pathlink *l) { return l->pl_parent == path && l->pl_path != path; }, false);
  if (recursive)
    for (short child : children) path_removechildren(list, child, 1);
}

void path_removefromlist(t_pathlink **list, short root) {
  if (!list) return;
  if (isSearch(list))
    for (t_pathlink *l = *list; l; l = l->pl_next)
      if (l->pl_root == root && l->pl_path == l->pl_root) links::remotesync_pathwillberemoved(l->pl_path);
  unlinkIf(list, [root](t_pathlink *l) { return l->pl_root == root; }, false);
}

short path_addnamed(long kind, const char *text, short subfolders) {
  short id = 0;
  char name[MAX_PATH_CHARS];
  if (path_frompathname(text, &id, name) != 0 || name[0]) return -1;
  switch (kind) {
    case 0: return path_build(&g_path_pathlist_startup, id, subfolders);
    case 1: return path_build(&g_path_pathlist_search, id, subfolders);
    case 3: return path_build(&g_path_pathlist_help, id, subfolders);
    default: return 0;
  }
}

short path_removenamed(long, const char *text) {
  short id = 0;
  char name[MAX_PATH_CHARS];
  if (path_frompathname(text, &id, name) != 0 || name[0]) return -1;
  path_removefromlist(&g_path_pathlist_search, id);
  return 0;
}

short path_addpath(short path, short subfolders, short slot) {
  const short err = path_build(&g_path_pathlist_search, path, subfolders);
  if (err == 0 && slot) {
    char text[MAX_PATH_CHARS];
    if (path_topathname(path, "", text) == 0) links::searchpath_slot_store(slot, text);
  }
  return err;
}

void path_removepath(short path) { path_removefromlist(&g_path_pathlist_search, path); }

void path_removetree(short path) {
  if (path) path_remove(&g_path_pathlist_search, path, 1);
}

short path_folder_filtered_by_name(const char *name) {
  return name && (name[0] == '.' || std::strcmp(name, "node_modules") == 0) ? 1 : 0;
}

short path_folder_filtered(short path) {
  char name[MAX_PATH_CHARS];
  return path_getname(path, name, nullptr) == 0 ? path_folder_filtered_by_name(name) : 0;
}

short path_nameinpath(const char *name, short key, short *path) {
  if (!name || !*name) return -1;
  char text[MAX_PATH_CHARS], last[MAX_PATH_CHARS];
  PathListRead reading;
  for (t_pathlink *l = pathlist_first(&g_path_pathlist_search); l; l = pathlink_next(l)) {
    if (key && l->pl_path != key && l->pl_parent != key) continue;
    if (path_topathname(l->pl_path, "", text) != 0) continue;
    path_lastname(text, last);
    if (std::strcmp(last, name) == 0) {
      if (path) *path = l->pl_path;
      return 0;
    }
  }
  t_object *project = links::current_project();
  std::vector<short> ids;
  if (!project || !links::project_pathlist(project, ids)) return -1;
  for (short id : ids) {
    if (key && id != key) continue;
    if (path_getname(id, last, nullptr) == 0 && std::strcmp(last, name) == 0) {
      if (path) *path = id;
      return 0;
    }
  }
  return -1;
}

void path_setpermanent(void) {}

}  // extern "C"
