// Keeping a project folder in order: sorting its files into the category
// folders, consolidating every item's file into the project (and moving the
// copies out again), and packing a project into a ".zelzip" archive or
// unpacking one.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "content/projects/project_internal.h"
#include "content/projects/projectstate_testing.h"
#include "zel/filedialog.h"
#include "zel/filekind.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/path_file.h"
#include "zel/path_folder.h"
#include "zel/recent.h"

namespace zel::projects {

using zel::files::fourcc;

namespace {

// Top-level folder of the project in which consolidation parks the entries while it sorts them
// out. Organizing skips a folder of this name at any depth.
const char kTemp[] = "_ConsolidateTemp";
// Takes what is left of the parked entries once the items are placed, so that leftovers are kept
// rather than erased.
const char kDeleted[] = "_DeletedItems";

// One step of organizing, noted while a folder is scanned and carried out after the scan.
struct Queued {
  std::string name;
  short folder = 0;
  t_symbol *category = nullptr;  // null: a removal
};

// Null gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative char values, which bytes outside ASCII can be.
std::string lower(const char *t) {
  std::string out = t ? t : "";
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An empty result means the path could not be made; removeIfEmpty relies on that to leave such a
// folder alone.
std::string absolute(short folder, const char *name = "") {
  char text[MAX_PATH_CHARS] = "";
  if (path_toabsoluteplatformpath(folder, name, text, 0) != 0) return std::string();
  return text;
}

// True when the folder on disk holds no entry at all, dot-files included.
bool holdsNothing(const std::string &dir) {
  DIR *d = ::opendir(dir.c_str());
  // A folder that cannot be read counts as not empty, so a failed look does not lead to its
  // removal.
  if (!d) return false;
  bool empty = true;
  while (dirent *e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) {
      empty = false;
      break;
    }
  ::closedir(d);
  return empty;
}

// Removes name in folder when it holds nothing at all.
void removeIfEmpty(short folder, const std::string &name) {
  // The disk is asked just before the deletion, so a file that arrived since the caller's scan
  // keeps the folder.
  const std::string dir = absolute(folder, name.c_str());
  if (!dir.empty() && holdsNothing(dir)) path_deletefolder(folder, name.c_str());
}

// A copy of one directory entry, independent of the open folder it was read from.
struct Listed {
  std::string name;
  bool folder;
  t_fourcc type;  // as the listing gave it
};

// Reads the folder to its end and closes it before returning, so callers can move, delete or
// create entries while they loop over the result. A folder that cannot be opened gives an empty
// list.
std::vector<Listed> listing(short folder) {
  std::vector<Listed> out;
  t_folderstate *s = path_openfolder(folder);
  if (!s) return out;
  char name[MAX_PATH_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(s, &type, name, 0)) out.push_back({name, type == fourcc("fold"), type});
  path_closefolder(s);
  return out;
}

// The counter is the quick answer; the walk over the records also catches an item that holds an
// open document while the counter stands at zero.
bool anyOpen(Project *x) {
  if (x->openItems > 0) return true;
  if (x->items)
    for (Category &c : *x->items)
      for (ItemRecord *s : c.items)
        if (s->openDocument) return true;
  return false;
}

// The category folder, made when missing, without touching the watchers.
short categoryFolderQuiet(Project *x, const char *name) {
  short project = projectFolder(x);
  // Zero stands for no folder: it comes back when the project has none or the category folder can
  // be neither found nor made, so callers test for it before moving anything.
  short out = 0;
  if (!project) return 0;
  if (path_getpath(project, name, &out) == 0 && out) return out;
  if (path_createfolder(project, name, &out) != 0) return 0;
  return out;
}

// A snapshot of pointers the project still owns. It goes stale as soon as a record is freed, so
// take it again after a step such as updateDependencies.
std::vector<ItemRecord *> allItems(Project *x) {
  std::vector<ItemRecord *> out;
  if (x->items)
    for (Category &c : *x->items) out.insert(out.end(), c.items.begin(), c.items.end());
  return out;
}

// True for a device project's embedded patcher whose record has no folder. It has no separate file
// to move, so consolidation saves it in place and otherwise passes it by.
bool ownDevicePatcher(Project *x, ItemRecord *s) {
  return isDevice(x) && s->folder == kNoFolder && s->embeddedPatcher;
}

// Tells the open documents to look up their path ids again once files have changed folders;
// documents that are no longer valid objects are passed over.
void refreshItems(Project *x) {
  for (ItemRecord *s : allItems(x))
    if (s->openDocument && !object_isnogood(s->openDocument)) object_method(s->openDocument, gensym("updatepathids"));
}

void reopenLater(Project *x, ItemRecord *s);

// The first folder of T's tree (T, then its unfiltered subfolders, depth
// first) holding name; 0 when none.
short findInTree(Project *x, short folder, const char *name) {
  if (path_exists(folder, name)) {
    // A folder of that name does not count.
    short sub = 0;
    // The name exists, but if it resolves to a folder it is not the wanted file, and the search
    // goes on into the subfolders.
    if (path_getpath(folder, name, &sub) != 0 || !sub) return folder;
  }
  for (const Listed &l : listing(folder)) {
    if (!l.folder || folderFiltered(x, folder, l.name.c_str(), false)) continue;
    short sub = 0;
    if (path_getpath(folder, l.name.c_str(), &sub) != 0 || !sub) continue;
    if (short f = findInTree(x, sub, name)) return f;
  }
  return 0;
}

long doOrganizeFolder(Project *x, short folder, const char *folderName, long *changed, const std::string &dupName,
                      bool force);

struct Closed {
  std::vector<ItemRecord *> reopen;
};

}  // namespace

// Names that organizing and consolidating leave where they are; null counts as one. The two strstr
// tests match anywhere in the name, so "Song.zelproj.bak" stays put just like "Song.zelproj". The
// comparisons are case-sensitive.
bool neverMoved(const char *name) {
  return !name || name[0] == '.' || !std::strcmp(name, "openactions.txt") || std::strstr(name, ".tzdv") ||
         std::strstr(name, ".zelproj") || !std::strcmp(name, "package.json") ||
         !std::strcmp(name, "package-lock.json");
}

namespace {

// Works in two passes: the first recurses into subfolders and queues this folder's misplaced
// files, the second carries the queue out. Returns 1 when the folder ends up empty on disk. In
// changed, callers can rely on zero or nonzero, not on a count of files.
long doOrganizeFolder(Project *x, short folder, const char *folderName, long *changed, const std::string &dupName,
                      bool force) {
  std::vector<Queued> queue;
  for (const Listed &l : listing(folder)) {
    const char *n = l.name.c_str();
    if (l.folder) {
      if (l.name == kTemp || folderFiltered(x, folder, n, true)) continue;
      short sub = 0;
      if (path_getpath(folder, n, &sub) != 0 || !sub) continue;
      long subChanged = 0;
      // The subfolder finishes its own moves before this folder's queue starts, so its empty
      // result is already final here. It is queued for removal only if it also bears a category's
      // name; other emptied folders stay.
      long empty = doOrganizeFolder(x, sub, n, &subChanged, dupName, force);
      *changed += subChanged;
      // Only a folder this pass emptied goes, not one that was empty.
      if (empty && subChanged && categoryNamed(n) >= 0 && catrefs()[categoryNamed(n)].name->s_name == lower(n))
        queue.push_back({l.name, folder, nullptr});
      continue;
    }
    if (neverMoved(n)) continue;
    // Without force, a file that no item record names is left where the user put it.
    if (!force && !findItemRecord(x, -1, gensym(n), true)) continue;
    t_symbol *kind = nullptr;
    // The listing's type spares the disk where the suffix settles the kind.
    filekind_getname_listed(n, folder, l.type, &kind);
    // A file whose kind cannot be told is sorted as the general kind "file".
    long c = categoryOfKind(kind && kind->s_name[0] ? kind->s_name : "file");
    t_symbol *cat = catrefs()[static_cast<size_t>(c)].name;
    // Only the name of the directly enclosing folder is compared. If a file's category were called
    // "media", a copy in "takes/media" would stay, while one in "media/takes" would be queued.
    if (std::strcmp(cat->s_name, folderName)) queue.push_back({l.name, folder, cat});
  }
  // Set from the queue, before any move is tried, so it reports that work was found and not that
  // each move succeeded.
  if (!queue.empty()) *changed = 1;
  const short project = projectFolder(x);
  for (const Queued &q : queue) {
    const char *n = q.name.c_str();
    if (!q.category) {
      // The folder may have received files since it was queued, so emptiness is tested again.
      removeIfEmpty(q.folder, q.name);
      continue;
    }
    // The record's watch is dropped before its file moves and set on the category folder
    // afterwards, so the move is not taken for an outside change.
    ItemRecord *record = findItemRecord(x, -1, gensym(n), true);
    if (record) unwatchItemRecord(record);
    short to = categoryFolderQuiet(x, q.category->s_name);
    if (!to) continue;
    if (path_exists(to, n)) {
      t_ptr_uint c1 = 0, m1 = 0, a1 = 0, s1 = 0, c2 = 0, m2 = 0, a2 = 0, s2 = 0;
      path_getfiledatesandsize(n, q.folder, &c1, &m1, &a1, &s1);
      path_getfiledatesandsize(n, to, &c2, &m2, &a2, &s2);
      // Equal modification time and size pass for identical; the contents are not read. Two
      // 2048-byte files with the same time are merged, while 2048 against 2049 bytes counts as a
      // conflict.
      if (m1 == m2 && s1 == s2) {
        object_warn(&x->ob, "Multiple identical files named %s were found in the project folder. Merged to %s.", n,
                    q.category->s_name);
        path_movefile(q.folder, n, to, n);
      } else if (q.folder == project) {
        // A differing copy in the project root gives way to the one in the category folder. Both
        // folder levels are made on demand, and if either cannot be made the file stays in the
        // root.
        short dups = 0, dated = 0;
        if (path_getpath(project, "duplicates", &dups) != 0 || !dups)
          if (path_createfolder(project, "duplicates", &dups) != 0) dups = 0;
        if (dups && (path_getpath(dups, dupName.c_str(), &dated) != 0 || !dated))
          if (path_createfolder(dups, dupName.c_str(), &dated) != 0) dated = 0;
        if (dated && path_movefile(q.folder, n, dated, n) == 0)
          object_warn(&x->ob,
                      "Multiple files named %s were found in the project folder. The copy in the root was disabled "
                      "to %s.",
                      n, dupName.c_str());
      } else {
        // When the differing copy lies in a subfolder, neither file is touched and the user has to
        // choose.
        bug("Multiple files named %s were found in the project folder (this one in %s). Please remove or rename any "
            "unused copies.",
            n, q.category->s_name);
      }
    } else {
      path_movefile(q.folder, n, to, n);
    }
    // After a name conflict the record follows the copy in the category folder, not the one that
    // was set aside or left.
    if (record) watchItemRecord(x, record, to);
  }
  // Asked of the disk: the listing may not have seen the moves yet.
  return holdsNothing(absolute(folder)) ? 1 : 0;
}

// Local time, with tm_year counted from 1900 and tm_mon from 0: tm_year 101 and tm_mon 2 print as
// 2001-03. Zero padding makes the folder names sort by time.
std::string datedName() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[64];
  std::snprintf(text, sizeof(text), "duplicates_%.4u-%.2u-%.2u_%.2u-%.2u-%.2u", unsigned(t.tm_year + 1900),
                unsigned(t.tm_mon + 1), unsigned(t.tm_mday), unsigned(t.tm_hour), unsigned(t.tm_min),
                unsigned(t.tm_sec));
  return text;
}

}  // namespace

// doOrganizeFolder tests the filter only on the subfolders it meets, so the starting folder has to
// be tested here. Force skips the path check but not the filter.
long projectDoOrganize(Project *x, short folder, const char *folderName, long *changed, const std::string &dupName,
                       bool force) {
  if (!force && !hasPath(x, "project_has_path()")) return 0;
  char own[MAX_PATH_CHARS] = "";
  short parent = 0;
  if (path_getname(folder, own, &parent) == 0 && parent && folderFiltered(x, parent, own, true)) return 0;
  return doOrganizeFolder(x, folder, folderName, changed, dupName, force);
}

// Returns 1 when there was something to sort, 0 when there was not or when a precondition failed.
long projectOrganize(Project *x, bool force) {
  if (!x->name || !x->name->s_name[0]) {
    object_warn(&x->ob, "project has invalid name (project_has_path()): what went wrong?");
    return 0;
  }
  if (!hasPath(x, "project_has_path()")) return 0;
  // Moving files under open documents is avoided unless the caller forces it.
  if (!force && anyOpen(x)) return 0;
  short folder = projectFolder(x);
  if (!folder) return 0;
  // The order matters: the watchers rest while files move, and the path cache is rebuilt before
  // they start again, so they resume on the new layout.
  filewatchersStop(x);
  long changed = 0;
  // The dated name is made once per run, so all duplicates set aside in one pass share a folder.
  projectDoOrganize(x, folder, x->name->s_name, &changed, datedName(), force);
  if (changed) pathcacheRebuild(x);
  filewatchersStart(x);
  return changed ? 1 : 0;
}

// Does nothing for a project without a path cache. With autoorganize on, projectOrganize pauses
// and restarts the watchers itself; with it off they are freed.
void projectOrganizeSetup(Project *x, bool force) {
  if (!x->pathCache) return;
  if (x->autoorganize)
    projectOrganize(x, force);
  else
    filewatchersFree(x);
}

// ---- consolidating

namespace {

// Runs later from the low-priority queue, when the project itself may be gone, hence the isAlive
// test before anything in it is read.
void deferredReopen(Project *x, t_symbol *s, long, t_atom *) {
  if (!isAlive(x) || !x->items) return;
  // The item is named by its symbol: it may have gone meanwhile.
  if (ItemRecord *r = findItemRecord(x, -1, s, false))
    if (!r->openDocument) openItem(x, r, 1);
}

// The flag is cleared before queuing, so an item closed once is reopened once, even though
// consolidation calls this both when it places the item and in its final sweep.
void reopenLater(Project *x, ItemRecord *s) {
  if (!s->reopen) return;
  s->reopen = 0;
  defer_low(x, zel::asMethod(deferredReopen), s->name, 0, nullptr);
}

// Closes the item's document; false when it refused.
bool prepareItem(Project *x, ItemRecord *s) {
  if (s->openDocument && !ownDevicePatcher(x, s)) {
    t_object *doc = s->openDocument;
    // The project detaches first so that it is not notified of a close it started itself. If the
    // document survives the close and is still the item's, it is attached again and the item
    // counts as refused.
    object_detach_byptr(x, doc);
    object_method(doc, ps_wclose);
    if (!object_isnogood(doc) && s->openDocument == doc) {
      object_attach_byptr(x, doc);
      return false;
    }
    s->openDocument = nullptr;
    s->reopen = 1;
    // Keeps the count in step with the document just let go, without letting it fall below zero.
    if (x->openItems > 0) --x->openItems;
    // Unforced, so it does nothing while another item is still open.
    if (x->autoorganize) projectOrganize(x, false);
  }
  // The embedded patcher stays open; unsaved changes are written through its first view, if it has
  // one.
  if (ownDevicePatcher(x, s) && jpatcher_get_dirty(s->embeddedPatcher))
    if (t_object *view = jpatcher_get_firstview(s->embeddedPatcher)) object_method(view, ps_rawsave);
  return true;
}

// Each item leaves the parents sets; implicit items left without a user go.
// Named first: a removal may free records further on in the list.
void updateDependencies(Project *x) {
  std::vector<std::pair<long, t_symbol *>> names;
  for (ItemRecord *s : allItems(x)) names.push_back({s->category, s->name});
  for (const auto &n : names)
    if (ItemRecord *s = findItemRecord(x, n.first, n.second, false)) removeFromParents(x, s);
}

// Reports a failed file; false.
bool failed(Project *x, const char *what, short folder, const char *name) {
  object_error(&x->ob, "%s: could not %s %s", x->name->s_name, what, absolute(folder, name).c_str());
  return false;
}

// Moves the entries of from into to; false (reported) when a move failed.
bool moveEntries(Project *x, short from, short to) {
  // Looks at the top level of from only: a subfolder moves whole, including any neverMoved files
  // inside it. Stops at the first failure and leaves what has already moved in to, from where
  // putBack can return it.
  for (const Listed &l : listing(from)) {
    const char *n = l.name.c_str();
    if (l.folder) {
      if (folderFiltered(x, from, n, true)) continue;
      short sub = 0, copy = 0;
      if (path_getpath(from, n, &sub) != 0 || !sub) continue;
      if (path_movefolder(sub, to, n, &copy) != 0) return failed(x, "move", from, n);
      continue;
    }
    if (neverMoved(n)) continue;
    if (path_movefile(from, n, to, n) != 0) return failed(x, "move", from, n);
  }
  return true;
}

// Puts the entries of T back where they came from (the project folder),
// merging folders; false when something stayed.
bool putBack(Project *x, short temp, short project) {
  // Unlike moveEntries it carries on after a failure, so as much as possible returns to its place.
  bool ok = true;
  for (const Listed &l : listing(temp)) {
    const char *n = l.name.c_str();
    if (l.folder) {
      short sub = 0, there = 0;
      if (path_getpath(temp, n, &sub) != 0 || !sub) continue;
      if (path_getpath(project, n, &there) == 0 && there) {
        // The recursive call stands before "&& ok" on purpose: the other way round, an earlier
        // failure would short-circuit it and leave this folder's files behind.
        ok = putBack(x, sub, there) && ok;
        removeIfEmpty(temp, n);
      } else if (path_exists(project, n)) {
        // A file of that name is back in its place: never replaced.
        ok = failed(x, "put back", temp, n);
      } else {
        short moved = 0;
        if (path_movefolder(sub, project, n, &moved) != 0) ok = failed(x, "put back", temp, n);
      }
    } else if (path_exists(project, n) || path_movefile(temp, n, project, n) != 0) {
      ok = failed(x, "put back", temp, n);
    }
  }
  return ok;
}

void postConsolidate(Project *x, ItemRecord *s, short temp) {
  if (ownDevicePatcher(x, s)) return;
  char name[MAX_PATH_CHARS];
  short found = 0;
  long local = s->local;
  // An item whose file cannot be found keeps its record as it is.
  if (locateItemRecord(x, s, name, &found, &local) != 0 || !found) return;
  const short project = projectFolder(x);
  const char *catName = s->category >= 0 ? catrefs()[static_cast<size_t>(s->category)].name->s_name : nullptr;
  short cat = catName ? categoryFolderQuiet(x, catName) : 0;
  bool done = false;
  // Tells a file that was parked from one that lies elsewhere: if the search found it in the
  // parked tree it is moved to its category, otherwise it is copied.
  short inTree = found == temp ? temp : findInTree(x, temp, name);
  if (found != temp && inTree != found) {
    if (folderInside(found, project) && found != project) {
      // Climbs from the found folder to the project root. For a file in "a/b" it tests b within a,
      // then a within the project; if either is filtered, the item is left exactly where it is.
      for (short f = found; f && f != project;) {
        char own[MAX_PATH_CHARS];
        short parent = 0;
        if (path_getname(f, own, &parent) != 0) break;
        if (folderFiltered(x, parent, own, true)) return;
        f = parent;
      }
    }
    if (!cat) return;
    // The original stays where it was found, since it may serve others. A file of that name
    // already in the category folder is kept and not overwritten.
    if (found != cat && !path_exists(cat, name) && path_copyfile(found, name, cat, name) != 0) {
      failed(x, "copy", found, name);
      return;
    }
    done = true;
  } else {
    if (!cat) return;
    if (path_movefile(inTree, name, cat, name) != 0) {
      failed(x, "move", inTree, name);
      return;
    }
    done = true;
  }
  if (done) {
    watchItemRecord(x, s, cat);
    reopenLater(x, s);
  }
  // Reached only when the category folder holds the file, because each failure above has returned;
  // the record can therefore be marked local.
  s->local = 1;
  s->locationChanged = 0;
  s->folder = 0;
}

void deconsolidateItem(Project *x, ItemRecord *s, short temp) {
  if (ownDevicePatcher(x, s)) return;
  char name[MAX_PATH_CHARS];
  std::strncpy(name, s->name->s_name, sizeof(name) - 1);
  name[sizeof(name) - 1] = 0;
  long count = 0;
  t_fourcc *types = nullptr;
  char allocated = 0;
  // Items of the general kind "file" are looked up without a type filter; others accept only the
  // types of their kind.
  if (s->kind != "file") filekind_getfiletypes(gensym(s->kind.c_str()), &count, &types, &allocated);
  long local = 0;
  short found = 0;
  short r = locateFileFlags(x, name, &found, nullptr, types, count, &local, 0);
  // The list is freed only when the call says it allocated one.
  if (allocated && types) sysmem_freeptr(types);
  // The item can do without the project's copy, so it stops being watched. That copy stays parked,
  // and clearTemp then moves it to the deleted items.
  if (r == 0 && found) {
    s->local = local;
    s->folder = 0;
    unwatchItemRecord(s);
    reopenLater(x, s);
    return;
  }
  // Nothing was found by the search, so a parked copy goes back into its category folder.
  short in = findInTree(x, temp, s->name->s_name);
  if (!in) return;
  const char *catName = s->category >= 0 ? catrefs()[static_cast<size_t>(s->category)].name->s_name : nullptr;
  short cat = catName ? categoryFolderQuiet(x, catName) : 0;
  if (!cat) return;
  if (path_copyfile(in, s->name->s_name, cat, s->name->s_name) != 0) {
    failed(x, "copy", in, s->name->s_name);
    return;
  }
  // Deleted only after the copy has succeeded; a failed copy leaves the parked file as it was.
  path_deletefile(s->name->s_name, in);
  watchItemRecord(x, s, cat);
  reopenLater(x, s);
  s->locationChanged = 0;
}

void setOwnSlotEnabled(Project *x, bool on) {
  if (x->slots)
    for (Pathslot &p : *x->slots)
      if (p.own) p.enabled = on ? 1 : 0;
}

// Moves T's rests into "_DeletedItems" and deletes T.
void clearTemp(Project *x, short project, short temp) {
  std::vector<Listed> rests = listing(temp);
  short deleted = 0;
  // Makes the folder when the first leftover needs it and remembers its id, so a clean run creates
  // none. It must be called before deleted is read, which the order of each "||" below ensures.
  auto deletedFolder = [&]() -> short {
    if (!deleted && (path_getpath(project, kDeleted, &deleted) != 0 || !deleted))
      if (path_createfolder(project, kDeleted, &deleted) != 0) deleted = 0;
    return deleted;
  };
  for (const Listed &l : rests) {
    const char *n = l.name.c_str();
    if (!l.folder) {
      if (!deletedFolder() || path_movefile(temp, n, deleted, n) != 0) failed(x, "keep", temp, n);
      continue;
    }
    short sub = 0;
    if (path_getpath(temp, n, &sub) != 0 || !sub) continue;
    // Both tests have to agree before the folder is deleted; otherwise it is merged into the
    // deleted items.
    if (path_folder_is_essentially_empty(sub) && listing(sub).empty()) {
      path_deletefolder(temp, n);
      continue;
    }
    short merged = 0;
    if (!deletedFolder() || path_mergefolder(sub, deleted, n, 1, &merged) != 0) {
      failed(x, "keep", temp, n);
      continue;
    }
    // Follows a successful merge only; on failure the folder stays where it is.
    path_deletefolder(temp, n);
  }
  // Anything that could not be moved keeps the temporary folder alive, and the next consolidation
  // picks the folder up again.
  if (listing(temp).empty()) path_deletefolder(project, kTemp);
}

}  // namespace

// Closes the items, parks the project's entries in the temporary folder, then places each item's
// file and sets the rest aside. Returns -1 when parking failed and was undone, 0 otherwise,
// including when a precondition failed or a document refused to close.
long projectConsolidate(Project *x, bool consolidate) {
  if (!x->name || !x->name->s_name[0]) {
    object_warn(&x->ob, "project has invalid name (project_has_path()): what went wrong?");
    return 0;
  }
  if (!hasPath(x, "project_has_path()")) return 0;
  const short project = projectFolder(x);
  if (!project) return 0;
  std::vector<ItemRecord *> items = allItems(x);
  // Runs before any entry is parked, so a document that refuses to close ends the operation with
  // the files not yet in the temporary folder.
  for (ItemRecord *s : items)
    if (!prepareItem(x, s)) return 0;
  updateDependencies(x);
  // updateDependencies may have freed records, so the earlier pointers must not be used again.
  items = allItems(x);
  for (ItemRecord *s : items) unwatchItemRecord(s);
  // Sorting is switched off while files are parked; left on, it could move them in the middle of
  // the operation. The old setting returns on both ways out.
  const char wasOrganizing = x->autoorganize;
  if (wasOrganizing) {
    x->autoorganize = 0;
    projectOrganizeSetup(x, false);
  }
  filewatchersFree(x);
  short temp = 0;
  // A temporary folder already there is used again rather than treated as an error.
  if (path_getpath(project, kTemp, &temp) != 0 || !temp)
    if (path_createfolder(project, kTemp, &temp) != 0) temp = 0;
  bool ok = temp != 0;
  if (!ok) object_error(&x->ob, "%s: could not make %s", x->name->s_name, kTemp);
  std::vector<std::pair<short, std::string>> emptied;
  for (const Listed &l : ok ? listing(project) : std::vector<Listed>()) {
    if (!ok) break;
    const char *n = l.name.c_str();
    if (l.folder) {
      if (l.name == kTemp || folderFiltered(x, project, n, true)) continue;
      short sub = 0, copy = 0;
      if (path_getpath(project, n, &sub) != 0 || !sub) continue;
      if ((path_getpath(temp, n, &copy) != 0 || !copy) && path_createfolder(temp, n, &copy) != 0) continue;
      ok = moveEntries(x, sub, copy);
      // Emptied folders are only noted here. They are deleted once all moves have succeeded, so
      // that until then putBack can merge into them.
      if (path_folder_is_essentially_empty(sub)) emptied.push_back({project, l.name});
      continue;
    }
    if (neverMoved(n)) continue;
    if (path_movefile(project, n, temp, n) != 0) ok = failed(x, "move", project, n);
  }
  if (!ok) {
    // Whatever reached the temporary folder goes back before anything else.
    if (temp && putBack(x, temp, project)) {
      for (const Listed &l : listing(temp))
        if (l.folder) removeIfEmpty(temp, l.name);
      removeIfEmpty(project, kTemp);
    }
    // The cache must match the restored layout before the items are watched again.
    pathcacheRebuild(x);
    for (ItemRecord *s : allItems(x)) {
      watchItemRecord(x, s, 0);
      reopenLater(x, s);
    }
    if (wasOrganizing) x->autoorganize = 1;
    filewatchersStart(x);
    scheduleViewUpdate(x);
    return -1;
  }
  for (const auto &e : emptied) removeIfEmpty(e.first, e.second);
  items = allItems(x);
  if (consolidate) {
    // The files have just moved into the temporary folder, so the items can be located there only
    // after a rebuild.
    pathcacheRebuild(x);
    for (ItemRecord *s : items) postConsolidate(x, s, temp);
  } else {
    // With the own slots off before the rebuild, a hit in the search stands for a copy found by
    // some other route, which is what decides whether the project's copy can go.
    setOwnSlotEnabled(x, false);
    pathcacheRebuild(x);
    short savedDefault = path_getdefault();
    // The default path is shared state, so it is pointed at the application folder for the lookups
    // only. An early exit added before the next lines would have to restore both it and the slots.
    path_setdefault(path_getapppath(), 0);
    for (ItemRecord *s : items) deconsolidateItem(x, s, temp);
    path_setdefault(savedDefault, 0);
    setOwnSlotEnabled(x, true);
  }
  // No cache exists while the leftovers move; the rebuild after it sees the final folders.
  pathcacheFree(x);
  clearTemp(x, project, temp);
  pathcacheRebuild(x);
  refreshItems(x);
  for (ItemRecord *s : allItems(x)) {
    // Items placed above already have their watcher; this catches those that were skipped.
    if (!s->watcher) watchItemRecord(x, s, 0);
    reopenLater(x, s);
  }
  if (wasOrganizing) {
    // Must come before projectOrganizeSetup, which would otherwise free the watchers just started.
    x->autoorganize = 1;
    filewatchersStart(x);
    projectOrganizeSetup(x, false);
  }
  scheduleSave(x);
  scheduleViewUpdate(x);
  return 0;
}

// ---- archives

namespace {
// Borrowed, not copied: the caller's tm must outlive its use. Null means the clock is read.
const std::tm *g_archiveTime = nullptr;
}

void setArchiveTimeForTests(const std::tm *t) { g_archiveTime = t; }

// For the name "a/b", tm_year 101, tm_mon 2, tm_mday 5, the time 14:07:09, an empty tzdv and
// ".zelzip", the result is "a_b_20010305_140709.zelzip".
std::string archiveStamp(const char *name, const std::tm &t, const char *tzdv, const char *extension) {
  std::string base = name ? name : "";
  // The default name is one file name: separators would make a path.
  for (char &c : base)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  char text[MAX_PATH_CHARS];
  std::snprintf(text, sizeof(text), "%s_%4d%02d%02d_%02d%02d%02d%s%s", base.c_str(), t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, tzdv, extension);
  return text;
}

// Returns 0 for a written archive and also when the user cancels the dialog; anything else is a
// failure that wrote no complete archive.
long projectArchive(Project *x) {
  if (!x->name || !x->name->s_name[0]) {
    object_warn(&x->ob, "project has invalid name (project_has_path()): what went wrong?");
    return 0;
  }
  const bool device = isDevice(x);
  if (!device && !hasPath(x, "project_has_path()")) return 0;
  if (!device && !projectFolder(x)) return 0;
  // A device name loses its five-character suffix because archiveStamp adds it after the time:
  // "Lead.tzdv" becomes "Lead". A name that is nothing but the suffix is kept.
  std::string projectName = x->name->s_name;
  if (device && projectName.size() > 5 && projectName.compare(projectName.size() - 5, 5, ".tzdv") == 0)
    projectName.resize(projectName.size() - 5);
  const char *extension = device ? ".zip" : ".zelzip";
  t_fourcc type = fourcc(device ? "zip " : "mZip");
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  if (g_archiveTime) t = *g_archiveTime;
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof(name), "%s", archiveStamp(projectName.c_str(), t, device ? ".tzdv" : "", extension).c_str());
  short folder = device ? 0 : project_get_defaultpath(&x->ob);
  t_fourcc chosenType = type;
  interface_dialog_setkey(fourcc("pZIP"));
  if (interface_saveasdialog_extended(name, &folder, &chosenType, &type, 1) != 0) return 0;
  std::string chosen = name;
  const size_t el = std::strlen(extension);
  // The extension is added when the typed name lacks it, case included: "Song" becomes
  // "Song.zelzip", and "Song.ZELZIP" becomes "Song.ZELZIP.zelzip". The cut below can then rely on
  // it.
  if (chosen.size() < el || chosen.compare(chosen.size() - el, el, extension) != 0) chosen += extension;
  std::string base = chosen.substr(0, chosen.size() - el);
  if (device) {
    // Stamped from the project's name and the time, whatever file name the user typed.
    const std::string frozen = archiveStamp(projectName.c_str(), t, ".tzdv", "");
    long r = project_freezedevice_and_ziptofile(&x->ob, frozen.c_str(), folder, chosen.c_str());
    if (r != 0) object_error(&x->ob, "%s: could not create device project archive", x->name->s_name);
    return r;
  }
  short tempFolder = path_tempfolder();
  // Consolidating moves files about, so it is done on a copy in the temporary folder and the
  // user's own project keeps its layout.
  t_object *clone = project_clone(&x->ob, gensym(base.c_str()), tempFolder);
  if (!clone) {
    object_error(&x->ob, "%s: could not copy the project for its archive", x->name->s_name);
    return -1;
  }
  long consolidated = projectConsolidate(P(clone), true);
  // The path has to be read while the clone is alive; afterwards only the files on disk remain.
  short cloneFolder = projectFolder(P(clone));
  const std::string source = absolute(cloneFolder);
  object_free(clone);
  if (consolidated != 0) {
    path_deletefolder(tempFolder, base.c_str());
    return -1;
  }
  t_object *zip = static_cast<t_object *>(object_new(ps_nobox, ps_zelzlib));
  // A slash would turn the chosen name into a path below the chosen folder, so it is refused.
  if (!zip || chosen.find('/') != std::string::npos) {
    if (zip) object_free(zip);
    return -1;
  }
  const std::string dir = absolute(folder);
  char sys[MAX_PATH_CHARS] = "";
  std::snprintf(sys, sizeof(sys), "%s/%s", dir.c_str(), chosen.c_str());
  void *r = object_method(zip, gensym("zelzip"), const_cast<char *>(source.c_str()), sys);
  object_free(zip);
  // The archiver answers null for success; the cloned folder has then served its purpose.
  if (r == nullptr) {
    path_deletefolder(tempFolder, base.c_str());
    return 0;
  }
  object_error(&x->ob, "%s: could not write the archive %s", x->name->s_name, sys);
  return -1;
}

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

// Null and objects that are not projects are accepted and give 0.
long project_organize(t_object *x, long force) {
  return x && isProject(x) ? projectOrganize(P(x), force != 0) : 0;
}

void project_organize_setup(t_object *x, long force) {
  if (x && isProject(x)) projectOrganizeSetup(P(x), force != 0);
}

// A nonzero archive takes precedence, and consolidate is then ignored.
long project_consolidate(t_object *x, long consolidate, long archive) {
  if (!x || !isProject(x)) return 0;
  return archive ? projectArchive(P(x)) : projectConsolidate(P(x), consolidate != 0);
}

// Unpacks into a staging folder, renames the results into the projects folder and, if wanted,
// loads the project. Null does not necessarily mean failure: it is also the answer when the files
// were unpacked but opening is turned off.
t_object *project_unpack(const char *filename, short folder) {
  if (!filename || !*filename) return nullptr;
  t_object *zip = static_cast<t_object *>(object_new(ps_nobox, ps_zelzlib));
  if (!zip) return nullptr;
  char archive[MAX_PATH_CHARS] = "";
  if (path_toabsoluteplatformpath(folder, filename, archive, 0) != 0) {
    object_free(zip);
    return nullptr;
  }
  short projects = project_get_defaultpath(nullptr);
  const std::string dest = absolute(projects);
  if (dest.empty()) {
    object_free(zip);
    return nullptr;
  }
  // Unpacked beside the projects first: a project folder of the same name
  // already there is never written into.
  std::string stage;
  // Tries names such as ".unpacking-4321-1", with the process id and a counter, until one is free.
  // lstat also sees a dangling link, which counts as taken.
  for (long n = 1; n < 10000; ++n) {
    stage = dest + "/.unpacking-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(n);
    struct stat st{};
    if (::lstat(stage.c_str(), &st) != 0) break;
  }
  char projectFile[2048] = "";
  short where = 0;
  void *r = object_method(zip, gensym("unzelzip"), archive, const_cast<char *>(stage.c_str()), projectFile, &where);
  object_free(zip);
  // As with packing, a non-null answer means failure.
  if (r != nullptr) return nullptr;
  // Each top entry takes a free name in the projects folder.
  std::string found = where ? absolute(where) : std::string();
  // Will hold the project's folder as it is called after the renames, which may differ from its
  // name in the archive.
  std::string loadFrom;
  bool moved = true;
  DIR *d = ::opendir(stage.c_str());
  // The names are gathered first because the renames below would change the directory while it is
  // being read.
  std::vector<std::string> top;
  if (d) {
    while (dirent *e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) top.push_back(e->d_name);
    ::closedir(d);
  }
  for (const std::string &name : top) {
    std::string chosen = name;
    struct stat st{};
    // If "Song" is taken, "Song-1" is tried, then "Song-2", and so on.
    for (long n = 1; ::lstat((dest + "/" + chosen).c_str(), &st) == 0; ++n) chosen = name + "-" + std::to_string(n);
    const std::string from = stage + "/" + name, to = dest + "/" + chosen;
    if (::rename(from.c_str(), to.c_str()) != 0) {
      error("%s: could not move %s into %s", filename, name.c_str(), dest.c_str());
      moved = false;
      continue;
    }
    if (chosen != name) object_warn(nullptr, "The project %s already exists. Using the name %s instead", name.c_str(), chosen.c_str());
    // Carries the project's folder over to its new name: for "Song/sub" unpacked and "Song"
    // renamed to "Song-1", loadFrom ends in "Song-1/sub". The added slash keeps "Song" from
    // matching "Song2".
    if (!found.empty() && (found == from || found.compare(0, from.size() + 1, from + "/") == 0))
      loadFrom = to + found.substr(from.size());
  }
  // The staging folder is removed only when it is truly empty; otherwise the user is told where
  // the remaining files are.
  if (!moved || !holdsNothing(stage)) {
    error("%s: some of the archive stays in %s", filename, stage.c_str());
  } else {
    ::rmdir(stage.c_str());
  }
  t_object *app = ps_zel->s_thing;
  if (!app || !object_attr_getlong(app, gensym("openzelzip")) || !projectFile[0] || loadFrom.empty())
    return nullptr;
  short id = 0;
  char rest[MAX_PATH_CHARS] = "";
  // The id in where belongs to the staging path, so a new one is taken from the final path. Text
  // left in rest means the path did not resolve to a folder as a whole.
  if (path_frompathname(loadFrom.c_str(), &id, rest) != 0 || rest[0] || !id) return nullptr;
  std::string file = projectFile;
  // The project file is named after its folder's first name; a renamed
  // folder keeps the file's own name.
  t_object *p = project_load(file.c_str(), id);
  // Only a project that did load enters the list of recent files.
  if (p) recent_add(file.c_str(), id, fourcc("mPrj"), 0);
  return p;
}

}  // extern "C"
