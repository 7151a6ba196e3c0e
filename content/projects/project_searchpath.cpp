// A project's own search path: its slots (the project folder first, then the
// folders added in the search-path window), the path cache built from them
// and from the project's private packages, the folder list handed to the
// kernel, and the watchers of the project's folders and item files.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "content/projects/project_internal.h"
#include "content/projects/projectstate_testing.h"
#include "zel/filewatcher.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/locatefile.h"
#include "zel/packages.h"
#include "zel/path_folder.h"

namespace zel::projects {

using zel::files::fourcc;

namespace {

// Folders one slot's walk enters at most: a quarter of the kernel's path
// table (32,768 folders), so that no slot fills it for the rest.
constexpr size_t kMostWalkFolders = 8192;
// Slots of the project's path cache, whose tables do not grow: a project of
// 100,000 files keeps its chains a few entries long (the default's 59 slots
// made each look-up walk thousands).
constexpr long kPathCacheSlots = 16381;

// Marks a slot that holds no path. searchpathDoadd stores it when it is given no path text, and
// the window methods compare against it by pointer to treat such a slot as empty.
t_symbol *none() { return ps_bracket_none; }

// A variable rather than the constant itself, so that setMostWalkFoldersForTests can lower the
// limit and, given 0, put it back.
size_t g_mostWalkFolders = kMostWalkFolders;

// The folder's place on disk with every link resolved; "" when it has none.
std::string realFolder(short folder) {
  char sys[MAX_PATH_CHARS];
  if (path_toabsoluteplatformpath(folder, "", sys, 0) != 0) return "";
  // With a null buffer realpath allocates the result, so it is copied and then released with free.
  char *real = ::realpath(sys, nullptr);
  if (!real) return "";
  std::string out = real;
  std::free(real);
  return out;
}

// The character after the prefix has to be a slash: "/a/bc" starts with "/a/b" but is not inside
// it. The root "/" is answered first because its own slash would make that test fail.
bool inside(const std::string &path, const std::string &root) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// Folders entered on walks from one folder down, by file identity: a link
// back to a parent folder is entered once, a link leading out of the
// walk's first folder is not followed, and a walk enters at most
// g_mostWalkFolders folders. A walk that says who it is for reports once
// when it stops there.
struct Walk {
  // Not cleared by begin, so one Walk used for several slots enters a shared folder once, while
  // the count and the full mark start again with each slot.
  std::set<std::pair<dev_t, ino_t>> seen;
  std::string root, named;  // where the walk started: on disk, and as shown
  size_t entered = 0;
  bool full = false;
  const Project *reportFor = nullptr;

  // Starts a walk from the folder (shown: the slot's own text for it);
  // false when it was entered before.
  bool begin(short folder, const char *shown = nullptr) {
    root = realFolder(folder);
    char sys[MAX_PATH_CHARS] = "";
    if (!shown || !*shown) {
      path_toabsoluteplatformpath(folder, "", sys, 0);
      shown = sys;
    }
    named = shown;
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    // The limit message shows both places when they differ, as in "/a/link (/b/real)".
    if (named != root) named += " (" + root + ")";
    entered = 0;
    full = false;
    // The starting folder is itself counted and remembered: with a limit of 3 a walk takes the
    // start and two folders below it.
    return !root.empty() && enterFolder(folder, root);
  }
  bool enter(short folder) {
    // Once the limit is hit, later calls end here before any disk access, which also keeps the
    // message to one per begin.
    if (full) return false;
    const std::string real = realFolder(folder);
    if (real.empty() || !inside(real, root)) return false;
    if (entered >= g_mostWalkFolders) {
      full = true;
      if (reportFor)
        error("project %s: the search path folder %s holds more than %zu folders; those past them are not searched",
              reportFor->name ? reportFor->name->s_name : "", named.c_str(), g_mostWalkFolders);
      return false;
    }
    return enterFolder(folder, real);
  }

 private:
  bool enterFolder(short, const std::string &real) {
    // Device and inode together identify the folder on disk, so two paths that lead to the same
    // place count as one.
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return false;
    ++entered;
    return true;
  }
};

// The names of the folder's subfolders, in folder order.
std::vector<std::string> subfolderNames(short folder) {
  // All names are collected and the folder is closed before the caller goes deeper, so a deep walk
  // does not hold a chain of open folders.
  std::vector<std::string> out;
  t_folderstate *s = path_openfolder_flags(folder, PATH_LIST_PACKAGESASFOLDERS);
  if (!s) return out;
  char name[MAX_PATH_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(s, &type, name, PATH_NEXT_PACKAGEASFOLDER))
    if (type == fourcc("fold")) out.push_back(name);
  path_closefolder(s);
  return out;
}

// Every subfolder passing the non-strict filter, depth first.
void eachSubfolder(Project *x, short folder, Walk &walk, const std::function<void(short)> &fn) {
  // The caller must have called walk.begin on the starting folder, because enter compares against
  // its root. fn is not called for that starting folder, and it gets a parent before the folders
  // inside it.
  for (const std::string &n : subfolderNames(folder)) {
    if (folderFiltered(x, folder, n.c_str(), false)) continue;
    short sub = 0;
    // walk.enter comes last because it records and counts the folder; filtered or unresolvable
    // names must not use up the limit.
    if (path_getpath(folder, n.c_str(), &sub) != 0 || !sub || !walk.enter(sub)) continue;
    fn(sub);
    eachSubfolder(x, sub, walk, fn);
  }
}

// Trailing slashes are dropped, except for a lone "/", so that texts can be compared as equal or
// as prefixes. Folder 0 and a failed conversion give "".
std::string folderText(short folder) {
  char text[MAX_PATH_CHARS];
  if (!folder || path_topathname(folder, "", text) != 0) return "";
  std::string t = text;
  while (t.size() > 1 && t.back() == '/') t.pop_back();
  return t;
}

// The path calls split a text into a folder and a remaining name. An empty name means the folder
// itself; otherwise the name is looked up inside it, and a failed look-up gives 0.
short folderOfEntry(short folder, const char *name) {
  if (!name || !*name) return folder;
  short inner = 0;
  return path_getpath(folder, name, &inner) == 0 ? inner : 0;
}

// The folder a slot's path text names: relative to the project folder, an
// absolute text, or whatever the kernel's locator finds without the project.
short folderOfText(Project *x, const char *text) {
  if (!text || !*text) return 0;
  short base = project_getprojectfolder_impl(&x->ob, 1);
  short kind = 0;
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  // A text starting with "../" is treated as relative whatever path_nameisrelative says. When a
  // relative text leads nowhere the answer is 0 at once, so the locator cannot pick a folder of
  // the same name elsewhere.
  if ((path_nameisrelative(text, &kind) || std::strncmp(text, "../", 3) == 0) && base && base != kNoFolder) {
    if (path_fromrelativepath(base, text, name, &path, 0) == 0) return folderOfEntry(path, name);
    return 0;
  }
  if (path_frompathname(text, &path, name) == 0) return folderOfEntry(path, name);
  char buffer[MAX_PATH_CHARS];
  std::strncpy(buffer, text, sizeof(buffer) - 1);
  // strncpy writes no terminator when the text fills the buffer.
  buffer[sizeof(buffer) - 1] = 0;
  t_fourcc type = 0;
  path = 0;
  // The locator may find a file of that name; the type test accepts nothing but a folder.
  if (locatefile_extended_flags_internal(buffer, &path, &type, nullptr, 0, LOCATEFILE_NOPATCHERFOLDER) == 0 &&
      type == fourcc("fold"))
    return folderOfEntry(path, buffer);
  return 0;
}

// Null for a missing dictionary or key alike, so that retry can go from one key to the next.
const char *stringOf(t_dictionary *d, const char *key) {
  const char *text = nullptr;
  if (!d || dictionary_getstring(d, gensym(key), &text) != KERR_NONE) return nullptr;
  return text;
}

// Both "/a/b/" and "disk:b" give "b"; null and a text of slashes alone give "".
std::string lastComponent(const char *text) {
  std::string t = text ? text : "";
  while (!t.empty() && t.back() == '/') t.pop_back();
  size_t at = t.find_last_of("/:");
  return at == std::string::npos ? t : t.substr(at + 1);
}

// The slot of window slot n (1-based), or null.
Pathslot *windowSlot(Project *x, long n) {
  if (!x->slots || n < 1 || n > static_cast<long>(x->slots->size())) return nullptr;
  return &(*x->slots)[static_cast<size_t>(n - 1)];
}

// The slot owns its stored entry, and erasing the vector element alone would not free it.
void eraseSlot(Project *x, size_t at) {
  Pathslot &s = (*x->slots)[at];
  if (s.entry) object_free(s.entry);
  x->slots->erase(x->slots->begin() + static_cast<long>(at));
}

void addfolder(Project *x, short folder, bool recursive, Walk &walk) {
  // A folder already in the cache ends this branch, subfolders included.
  if (!x->pathCache || !folder || pathcache_fast_containsfolder(x->pathCache, folder)) return;
  if (!x->noFileDatabase) {
    // The event context names the project as the source while the file database takes in the
    // folder.
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->ob);
    interface_zeldb_addfolder(folder);
    eventcontext_end();
  }
  pathcache_fast_addfolder(x->pathCache, folder);
  if (!recursive) return;
  for (const std::string &n : subfolderNames(folder)) {
    if (folderFiltered(x, folder, n.c_str(), false)) continue;
    short sub = 0;
    // Subfolders count against the walk the caller began, so the limit covers the whole tree and
    // not each level.
    if (path_getpath(folder, n.c_str(), &sub) != 0 || !sub || !walk.enter(sub)) continue;
    addfolder(x, sub, true, walk);
  }
}

// An unresolved slot looks its stored entry up again: a folder made since
// the project was read takes effect at the next rebuild.
void retry(Project *x, Pathslot &slot) {
  if (slot.folder || !slot.entry) return;
  short folder = 0;
  short base = project_getprojectfolder_impl(&x->ob, 1);
  // The text relative to the project folder is tried first, so a project that was moved together
  // with its folders finds them at the new place before the stored full path is looked at.
  const char *rel = stringOf(slot.entry, "projectrelativepath");
  if (rel && *rel && base && base != kNoFolder) {
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    if (path_fromrelativepath(base, rel, name, &path, 0) == 0) folder = folderOfEntry(path, name);
  }
  if (!folder) {
    const char *boot = stringOf(slot.entry, "path");
    // "bootpath" is read only when "path" holds no string.
    if (!boot) boot = stringOf(slot.entry, "bootpath");
    folder = folderOfText(x, boot);
  }
  if (!folder) return;
  std::string text = folderText(folder);
  if (text.empty()) return;
  slot.path = gensym(text.c_str());
  slot.folder = folder;
  slot.resolved = true;
  // Freed only now, since rel and boot were read from it. From here on the slot's folder and path
  // stand in for the entry, and the test at the top makes later calls return at once.
  object_free(slot.entry);
  slot.entry = nullptr;
}

// Both the exact name and the place must agree: a folder whose name the table resolves to some
// other location is left out of the cache.
bool knownPackage(const std::string &name, short folder) {
  t_symbol *key = packages_verifypackagename(gensym(name.c_str()));
  // The table's own answer only (exact name); a miss would fall back on the
  // current project's package folder.
  return key == gensym(name.c_str()) && packages_getpackagepath(name.c_str()) == folder;
}

// ---- search-path window methods (window slot numbers are 1-based)

void markStale(Project *x) { x->pathCacheStale = 1; }

void getname(Project *x, long n, t_symbol **out) {
  if (!out) return;
  Pathslot *s = windowSlot(x, n);
  // The first slot has a fixed name whatever its label says.
  if (n == 1) {
    *out = gensym("project default");
  } else if (s && s->label && s->label->s_name[0]) {
    *out = s->label;
  } else {
    char text[64];
    // Window slot 2 without a label becomes "project_searchpath_1". A number past the end gets a
    // name in the same way.
    std::snprintf(text, sizeof(text), "project_searchpath_%ld", n - 1);
    *out = gensym(text);
  }
}

// The cache is not marked stale, because labels play no part in building it.
void setname(Project *x, long n, t_symbol *label) {
  if (Pathslot *s = windowSlot(x, n)) {
    s->label = label ? label : ps_;
    scheduleSave(x);
  }
}

void getpath(Project *x, long n, t_symbol **out) {
  if (!out) return;
  Pathslot *s = windowSlot(x, n);
  *out = s && s->path && s->path != none() ? s->path : ps_;
}

// Replaces the slot by taking it out and adding a new one, since searchpathDoadd only inserts. The
// old values are carried over, and a number past the end adds a slot that is enabled, not
// recursive and not included in a collective.
void setpath(Project *x, long n, t_symbol *path) {
  if (!x->slots || n < 1) return;
  Pathslot *s = windowSlot(x, n);
  if (s && s->own) return;  // read-only
  long recursive = s ? s->recursive : 0, enabled = s ? s->enabled : 1, incl = s ? s->includeincollective : 0;
  t_symbol *label = s ? s->label : ps_;
  Pathslot old;
  bool had = s != nullptr;
  if (had) {
    old = *s;
    // A plain erase and not eraseSlot: the copy in old still needs the stored entry if the slot
    // has to be put back.
    x->slots->erase(x->slots->begin() + (n - 1));
  }
  // The 255 has bit 0x80 set, which tells searchpathDoadd to work out for itself whether the
  // folder lies in the project. It refuses a path before touching the list, so on failure putting
  // old back is enough.
  if (searchpathDoadd(x, path, recursive, n - 1, enabled, incl, 255, label, nullptr, false) < 0) {
    // A path that names no folder leaves the slot as it was.
    if (had) x->slots->insert(x->slots->begin() + std::min<long>(n - 1, static_cast<long>(x->slots->size())), old);
    return;
  }
  // The new slot was added without an entry, so the old one has no owner left.
  if (had && old.entry) object_free(old.entry);
  markStale(x);
  scheduleSave(x);
}

// Bit 1 stands for recursive and 0x100 for included in a collective; a slot with both gives 0x101.
// The first slot does not report 0x100, though isincludedincollective answers 1 for it.
void getflags(Project *x, long n, long *out) {
  if (!out) return;
  Pathslot *s = windowSlot(x, n);
  *out = 0;
  if (!s) return;
  if (s->recursive) *out |= 1;
  if (n != 1 && s->includeincollective) *out |= 0x100;
}

// Bits other than 1 and 0x100 are ignored, and 0x100 is dropped for the first slot: 0x101 sets
// both marks on slot 3 but only recursive on slot 1.
void setflags(Project *x, long n, long flags) {
  Pathslot *s = windowSlot(x, n);
  if (!s) return;
  s->recursive = (flags & 1) ? 1 : 0;
  s->includeincollective = (n != 1 && (flags & 0x100)) ? 1 : 0;
  markStale(x);
  scheduleSave(x);
}

long isreadonly(Project *, long n) { return n == 1 ? 1 : 0; }
long isincludedincollective(Project *x, long n) {
  if (n == 1) return 1;
  Pathslot *s = windowSlot(x, n);
  return s && s->includeincollective ? 1 : 0;
}
long getprefsize(Project *x) { return x->slots ? static_cast<long>(x->slots->size()) : 0; }

// Window number 1 while the project's own slot is in front lands in second place, and number 0
// becomes index -1, which appends. A refused path changes nothing and schedules no save.
void addslot(Project *x, long n, t_symbol *path, long flags, t_symbol *label) {
  long incl = (n != 1 && (flags & 0x100)) ? 1 : 0;
  if (searchpathDoadd(x, path, flags & 1, n - 1, 1, incl, 255, label, nullptr, false) >= 0) {
    markStale(x);
    scheduleSave(x);
  }
}

// The project's own slot stays; searchpathAddself is what replaces it.
void removeslot(Project *x, long n) {
  Pathslot *s = windowSlot(x, n);
  if (!s || s->own) return;
  eraseSlot(x, static_cast<size_t>(n - 1));
  markStale(x);
  scheduleSave(x);
}

// Returns one path per line, each ended by a newline, in a sysmem block that the caller has to
// free. With nothing to list the block holds an empty string. Disabled slots are listed too.
char *listpaths(Project *x) {
  std::string text;
  if (x->slots)
    for (const Pathslot &s : *x->slots) {
      if (!s.path || s.path == none() || s.folder >= 0) continue;
      char sys[MAX_PATH_CHARS];
      if (path_toabsoluteplatformpath(s.folder, "", sys, 0) != 0) continue;
      text += sys;
      text += "\n";
      if (!s.recursive) continue;
      // A new walk for each slot, so a folder reached from two recursive slots appears under both.
      Walk walk;
      walk.begin(s.folder);
      eachSubfolder(x, s.folder, walk, [&](short sub) {
        if (path_toabsoluteplatformpath(sub, "", sys, 0) == 0) text += std::string(sys) + "\n";
      });
    }
  auto *block = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
  if (!block) return nullptr;
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// The answer goes by what the slot has stored; the disk is not looked at again.
long isvalid(Project *x, long n) {
  Pathslot *s = windowSlot(x, n);
  return s && s->path && s->path != none() && s->folder < 0 && s->resolved ? 1 : 0;
}

// ---- the kernel's questions

void listFolders(Project *x, std::vector<short> &list) {
  // Folders of located items come first, then the slots in order, each recursive slot followed by
  // its subfolders. A folder found twice keeps its first position.
  list.reserve(128);
  std::unordered_set<short> seen;
  auto add = [&](short f) {
    // The cap is the largest value a short can hold, because getsearchpath hands the count out as
    // one.
    if (f && list.size() < 32767 && seen.insert(f).second) list.push_back(f);
  };
  // Locating an item may search again on the project's behalf.
  if (!x->listingSearchPath) {
    // While this is set, a nested call skips the items and lists only the slots, which ends the
    // recursion.
    x->listingSearchPath = 1;
    // Gives the lambda a type that can be named, so that the callback, which captures nothing, can
    // cast its void pointer back to it.
    std::function<void(short)> adder = add;
    iterateItemRecords(x,
                 [](Project *p, ItemRecord *s, void *arg) -> long {
                   if (s->unresolved || s->folder == kNoFolder) return 0;
                   char name[MAX_PATH_CHARS];
                   short folder = 0;
                   if (locateItemRecord(p, s, name, &folder, nullptr) == 0)
                     (*static_cast<std::function<void(short)> *>(arg))(folder);
                   return 0;
                 },
                 &adder);
    x->listingSearchPath = 0;
  }
  if (x->slots)
    for (const Pathslot &s : *x->slots) {
      // A disabled slot is not searched, and one whose folder is still unknown has nothing to add.
      if (!s.enabled || !s.folder) continue;
      add(s.folder);
      if (!s.recursive) continue;
      Walk walk;
      walk.begin(s.folder);
      eachSubfolder(x, s.folder, walk, add);
    }
}

long getsearchpath(Project *x, short *count, short **ids) {
  if (!count || !ids) return 0;
  *count = 0;
  *ids = nullptr;
  // Both outputs are already cleared, so each failure below leaves a count of 0 and a null
  // pointer.
  std::vector<short> list;
  try {
    listFolders(x, list);
  } catch (const std::bad_alloc &) {
    // An exception skips the reset in listFolders; with the mark left set, later lists would lack
    // the item folders.
    x->listingSearchPath = 0;
    return 0;  // nothing rather than part of the list
  }
  if (list.empty()) return 0;
  // The block passes to the caller, who frees it.
  auto *block = static_cast<short *>(sysmem_newptr(static_cast<t_ptr_size>(list.size() * sizeof(short))));
  if (!block) return 0;  // nothing rather than part of the list
  std::memcpy(block, list.data(), list.size() * sizeof(short));
  *ids = block;
  *count = static_cast<short>(list.size());
  return *count;
}

// Null until the cache has been built. pathcacheFree disposes of the list it gets from the same
// call with linklist_chuck.
t_linklist *getpathlist(Project *x) { return x->pathCache ? pathcache_fast_getpaths(x->pathCache) : nullptr; }

// Serves both kinds of watcher: an empty name means a watched folder changed, any other name is
// that of an item's file.
void filechanged(Project *x, char *name, t_ptr_int) {
  if (!isAlive(x) || x->freeing) return;
  if (!name || !*name) {
    // A folder changed: sort it (the pass stops the watchers around its own
    // moves, so they report nothing).
    filewatchersStop(x);
    // Rebuilt before the sorting pass, so that items are located through folders that are current.
    pathcacheRebuild(x);
    filewatchersStart(x);
    projectOrganizeSetup(x, false);
    return;
  }
  ItemRecord *record = findItemRecord(x, -1, gensym(name), true);
  if (!record) return;
  // Collected first and deleted after the loops, since deleting a record could change the very
  // lists being walked.
  std::vector<ItemRecord *> orphans;
  for (Category &c : *x->items)
    for (ItemRecord *s : c.items) {
      auto before = s->parents.size();
      s->parents.erase(std::remove(s->parents.begin(), s->parents.end(), record), s->parents.end());
      // An orphan has just lost its last parent and was not added explicitly. With parents
      // {record} it goes, with {record, other} it stays, and one that had no parents to begin with
      // is untouched.
      if (before != s->parents.size() && s->parents.empty() && !s->explicit_ && s != record) orphans.push_back(s);
    }
  for (ItemRecord *o : orphans) deleteItemRecord(x, o, true);
  char found[MAX_PATH_CHARS];
  short folder = 0;
  // When the file cannot be located, perhaps because it was removed, the notification still goes
  // out with the record's stored name and folder.
  if (locateItemRecord(x, record, found, &folder, nullptr) != 0) {
    std::strncpy(found, record->name->s_name, sizeof(found) - 1);
    found[sizeof(found) - 1] = 0;
    folder = record->folder;
  }
  if (t_dictionary *d = dictionary_new()) {
    dictionary_appendsym(d, ps_filename, gensym(found));
    dictionary_appendlong(d, ps_path, folder);
    object_notify(x, ps_modified, d);
    // Freed right after the notification, so a receiver must copy what it wants to keep.
    object_free(d);
  }
  scheduleViewUpdate(x);
}

// The order matches folderWatchers index by index; the empty name stands for the project folder
// itself.
const char *const kWatched[6] = {"", "patchers", "media", "data", "code", "other"};

}  // namespace

// A folder counts as inside itself, and an unknown folder is inside nothing.
bool folderInside(short inner, short outer) {
  if (!inner || !outer) return false;
  if (inner == outer) return true;
  std::string a = folderText(inner), b = folderText(outer);
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  // The added slash keeps "/a/bc" from counting as inside "/a/b"; a root of "/" already ends in
  // one.
  if (b.back() != '/') b += '/';
  return a.compare(0, b.size(), b) == 0;
}

bool inCollective(Project *x) {
  if (!isDevice(x)) return false;
  if (x->collectiveVolume > 0) return true;
  return x->ownerPatcher && object_attr_getlong(x->ownerPatcher, ps_vol) > 0;
}

// True means leave the folder out. The non-strict form serves the search walks; strict adds the
// tests after the early return. The project may be null, in which case the slots are not
// consulted.
bool folderFiltered(Project *x, short parent, const char *name, bool strict) {
  if (!name || !*name) return true;
  // The last two names are compared as prefixes, so "discarded 2" and "duplicates-old" match as
  // well; the others must match in full.
  if (name[0] == '.' || !std::strcmp(name, "CVS") || !std::strcmp(name, "_DeletedItems") ||
      !std::strcmp(name, "node_modules") || !std::strcmp(name, "packages") || !std::strncmp(name, "discarded", 9) ||
      !std::strncmp(name, "duplicates", 10))
    return true;
  short folder = 0;
  // A name that cannot be resolved to a folder is filtered too.
  if (path_getpath(parent, name, &folder) != 0 || !folder) return true;
  if (path_exists(folder, ".zelignore")) return true;
  if (!strict) return false;
  if (path_exists(folder, "package.json")) {
    t_dictionary *d = nullptr;
    if (dictionary_read("package.json", folder, &d) == KERR_NONE && d) {
      // Both entries are needed: a package.json without a version, or one that cannot be read,
      // does not filter the folder.
      bool package = dictionary_hasentry(d, ps_name) && dictionary_hasentry(d, ps_version);
      object_free(d);
      if (package) return true;
    }
  }
  if (!std::strcmp(name, "export")) return true;
  // Leaves out a folder that is, or contains, the folder of another slot, since that slot stands
  // for it separately.
  if (x && x->slots)
    for (const Pathslot &s : *x->slots)
      if (!s.own && s.folder && folderInside(s.folder, folder)) return true;
  return false;
}

// Returns the index where the slot was put, or -1 when it was refused. Every refusal comes before
// the list is changed, which setpath relies on.
long searchpathDoadd(Project *x, t_symbol *path, long recursive, long index, long enabled, long includeincollective,
                     long relativeFlags, t_symbol *label, t_dictionary *kept, bool noFolder) {
  if (!x->slots) return -1;
  Pathslot slot;
  short folder = 0;
  if (!path || path == ps_ || path == none()) {
    slot.path = none();
  } else {
    slot.path = path;
    folder = folderOfText(x, path->s_name);
    // A text that names no folder is accepted only with a stored entry, which is cloned below so
    // that retry can look it up again.
    if (!folder && !kept) return -1;
  }
  short own = project_getprojectfolder_impl(&x->ob, 1);
  if (own == kNoFolder) own = 0;
  // A device in a collective gets no slot for its own project folder.
  if (folder && folder == own && inCollective(x)) return -1;
  if (folder) {
    // One slot per folder: the old one makes way for the new values.
    for (size_t i = 0; i < x->slots->size(); ++i)
      if ((*x->slots)[i].folder == folder) {
        // Later slots move down by one, which is why the insert position is worked out only after
        // this.
        eraseSlot(x, i);
        break;
      }
  }
  // noFolder leaves the folder at 0 even if the text named one, while resolved still goes by the
  // look-up.
  slot.folder = noFolder ? 0 : folder;
  slot.recursive = recursive ? 1 : 0;
  slot.enabled = enabled ? 1 : 0;
  slot.includeincollective = includeincollective ? 1 : 0;
  slot.label = label ? label : ps_;
  slot.resolved = folder != 0;
  slot.relative = static_cast<unsigned char>(relativeFlags);
  // With bit 0x80 the value is derived: 1 for a folder inside the project, or for an unresolved
  // text that starts with "./", and 255 otherwise. Without the bit the given value is stored as it
  // is.
  if (relativeFlags & 0x80) {
    if (folder ? (own && folderInside(folder, own)) : std::strncmp(slot.path->s_name, "./", 2) == 0)
      slot.relative = 1;
    else
      slot.relative = 255;
  }
  long at;
  // The project folder's slot is forced to be first, recursive and enabled, whatever was asked
  // for.
  if (folder && folder == own) {
    slot.recursive = slot.enabled = 1;
    slot.own = true;
    slot.includeincollective = 0;
    at = 0;
  } else {
    // An index out of range appends: with three slots both -1 and 4 give 3. Index 0 is moved to 1
    // when the project's own slot is in front.
    at = index < 0 || index > static_cast<long>(x->slots->size()) ? static_cast<long>(x->slots->size()) : index;
    if (at == 0 && !x->slots->empty() && x->slots->front().own) at = 1;
  }
  if (kept && !folder) slot.entry = dictionary_clone(kept);
  x->slots->insert(x->slots->begin() + at, slot);
  return at;
}

void searchpathAddself(Project *x) {
  if (!x->slots) return;
  if (!x->name || !x->name->s_name[0])
    object_warn(&x->ob, "project has invalid name (project_has_path()): what went wrong?");
  short folder = x->folder != 0 && x->folder != kNoFolder ? x->folder : project_getprojectfolder_impl(&x->ob, 1);
  if (folder == 0 || folder == kNoFolder) return;
  char text[MAX_PATH_CHARS];
  if (path_topotentialname(folder, "", text, 0) != 0) return;
  // Own slots are removed here because searchpathDoadd drops only a slot with the same folder;
  // after a move the one for the old place would remain. Going backwards keeps the indexes still
  // to be visited correct.
  for (size_t i = x->slots->size(); i-- > 0;)
    if ((*x->slots)[i].own) eraseSlot(x, i);
  // Relative flags of 0 keep pathcacheRebuild from matching this slot by its last path component.
  searchpathDoadd(x, gensym(text), 1, -1, 1, 0, 0, ps_, nullptr, false);
}

// Frees the stored entries and empties the list; the vector itself stays in place for new slots.
void freeSlots(Project *x) {
  if (!x->slots) return;
  for (Pathslot &s : *x->slots)
    if (s.entry) object_free(s.entry);
  x->slots->clear();
}

void pathcacheFree(Project *x) {
  if (!x->pathCache) return;
  if (t_linklist *paths = pathcache_fast_getpaths(x->pathCache)) {
    // The folders leave the file database while the cache can still list them. The list's items
    // are folder numbers stored as pointers, not objects, so only the list is disposed of.
    for (t_atom_long i = 0; i < linklist_getsize(paths); ++i)
      interface_zeldb_removefolder(static_cast<short>(reinterpret_cast<intptr_t>(linklist_getindex(paths, static_cast<long>(i)))));
    linklist_chuck(paths);
  }
  pathcache_fast_free(x->pathCache);
  x->pathCache = nullptr;
}

// Drops the old cache and builds a new one from the slots in order, then from the project's
// packages. It also updates the slots themselves, through retry and the look-up in the project
// folder.
void pathcacheRebuild(Project *x) {
  short pf = project_getprojectfolder_impl(&x->ob, 1);
  const bool pfIsFolder = pf < 0;
  pathcacheFree(x);
  x->pathCache = pathcache_fast_new(kPathCacheSlots);
  x->pathCacheStale = 0;
  if (!x->pathCache || !x->slots) return;
  // Shared by all slots and packages, so a folder reached twice is walked once.
  Walk walk;
  walk.reportFor = x;
  for (Pathslot &slot : *x->slots) {
    retry(x, slot);
    // A slot without a folder, or one marked relative or 255 that lies outside the project, is
    // looked for in the project folder by its last component. If the project has a "media" folder,
    // a slot for "/old/place/media" becomes "./media".
    if (pfIsFolder && ((!slot.folder) || (slot.folder && slot.relative && !folderInside(slot.folder, pf)))) {
      std::string last = lastComponent(slot.path ? slot.path->s_name : "");
      short sub = 0;
      if (!last.empty() && last != "<none>" && path_getpath(pf, last.c_str(), &sub) == 0 && sub) {
        slot.path = gensym(("./" + last).c_str());
        slot.folder = sub;
        slot.resolved = true;
        if (slot.entry) object_free(slot.entry);
        slot.entry = nullptr;
      }
    }
    if (!slot.folder) continue;
    // Folders within the project are left to the walk of its own slot.
    if (!slot.own && pfIsFolder && folderInside(slot.folder, pf)) continue;
    if (!pathcache_fast_containsfolder(x->pathCache, slot.folder) && slot.enabled && slot.resolved) {
      walk.begin(slot.folder, slot.path ? slot.path->s_name : nullptr);
      addfolder(x, slot.folder, slot.recursive != 0, walk);
    }
  }
  short packages = 0;
  // folderFiltered keeps the walks out of any folder named "packages", so the project's private
  // packages are added here, and only the search folders of each.
  if (!pfIsFolder || path_getpath(pf, "packages", &packages) != 0 || !packages) return;
  const char *const *kinds = packages_getsearchpaths();
  for (const std::string &n : subfolderNames(packages)) {
    short package = 0;
    if (path_getpath(packages, n.c_str(), &package) != 0 || !package) continue;
    if (!knownPackage(n, package) || !kinds) continue;
    for (const char *const *k = kinds; *k; ++k) {
      short kf = 0;
      // begin fails for a folder that was entered before, which is then not added again.
      if (path_getpath(package, *k, &kf) == 0 && kf && walk.begin(kf)) addfolder(x, kf, true, walk);
    }
  }
}

void setMostWalkFoldersForTests(size_t most) { g_mostWalkFolders = most ? most : kMostWalkFolders; }

// Returns 0 when found, 1 when not and -1 for a missing argument; out is written only on success.
// The folder itself is checked before its subfolders, and the first match in depth-first order
// wins. Reaching the walk limit is not reported here.
short resolveFileRecursive(const char *name, short folder, short *out) {
  if (!name || !folder || !out) return -1;
  Walk walk;
  walk.begin(folder);
  std::function<bool(short)> find = [&](short f) -> bool {
    if (path_exists(f, name)) {
      *out = f;
      return true;
    }
    for (const std::string &n : subfolderNames(f)) {
      if (folderFiltered(nullptr, f, n.c_str(), false)) continue;
      short sub = 0;
      if (path_getpath(f, n.c_str(), &sub) != 0 || !sub || !walk.enter(sub)) continue;
      if (find(sub)) return true;
    }
    return false;
  };
  return find(folder) ? 0 : 1;
}

// Looks at the folder's direct entries only, not into subfolders.
bool containsProject(short folder) {
  if (!folder) return false;
  t_folderstate *s = path_openfolder(folder);
  if (!s) return false;
  char name[MAX_PATH_CHARS];
  t_fourcc type = 0;
  bool found = false;
  while (!found && path_foldernextfile(s, &type, name, 0)) {
    size_t n = std::strlen(name);
    // The suffix has 8 characters, and a longer name is required, so a file called just ".zelproj"
    // does not count by name.
    found = type == fourcc("mPrj") || (n > 8 && strcasecmp(name + n - 8, ".zelproj") == 0);
  }
  path_closefolder(s);
  return found;
}

// Safe to repeat: existing watchers are kept and only those not running are started, so it also
// resumes after filewatchersStop. With organizing off, or a project being freed, all of them are
// released.
void filewatchersStart(Project *x) {
  if (!x->autoorganize || x->freeing) {
    filewatchersFree(x);
    return;
  }
  short pf = project_getprojectfolder_impl(&x->ob, 1);
  for (int i = 0; i < 6; ++i) {
    // A project without a folder, or without this subfolder, gets no watcher here; a subfolder
    // made later gets one at the next call.
    short folder = pf < 0 ? (i == 0 ? pf : folderOfEntry(pf, kWatched[i])) : 0;
    if (!folder) {
      if (x->folderWatchers[i]) object_free(x->folderWatchers[i]);
      x->folderWatchers[i] = nullptr;
      continue;
    }
    if (!x->folderWatchers[i]) x->folderWatchers[i] = filewatcher_new(&x->ob, pf, kWatched[i]);
    if (x->folderWatchers[i] && !object_attr_getlong(x->folderWatchers[i], ps_started))
      filewatcher_start(x->folderWatchers[i]);
  }
}

// Keeps the objects, so that filewatchersStart can start them again.
void filewatchersStop(Project *x) {
  for (t_object *w : x->folderWatchers)
    if (w) filewatcher_stop(w);
}

void filewatchersFree(Project *x) {
  // The loop variable is a reference, so clearing it clears the array entry and no freed pointer
  // is left behind.
  for (t_object *&w : x->folderWatchers) {
    if (w) object_free(w);
    w = nullptr;
  }
}

// Read from the watcher itself, so the record keeps no second copy; 0 when it has none.
short watchedFolder(ItemRecord *record) {
  return record->watcher ? static_cast<short>(object_attr_getlong(record->watcher, ps_path)) : 0;
}

void unwatchItemRecord(ItemRecord *record) {
  if (record->watcher) object_free(record->watcher);
  record->watcher = nullptr;
}

// Folder 0 means locate the item first. Afterwards the record has either a watcher on the given or
// found folder or none at all.
void watchItemRecord(Project *x, ItemRecord *record, short folder) {
  if (x->freeing || !record) return;
  if (!folder) {
    unwatchItemRecord(record);
    char name[MAX_PATH_CHARS];
    if (locateItemRecord(x, record, name, &folder, nullptr) != 0 || !folder) return;
  }
  // A watcher already on this folder is kept running.
  if (record->watcher && watchedFolder(record) == folder) return;
  unwatchItemRecord(record);
  if (record->unresolved || folder >= 0 || folder == kNoFolder) return;
  record->watcher = filewatcher_new(&x->ob, folder, record->name->s_name);
  if (record->watcher) filewatcher_start(record->watcher);
}

// The struct stores every function as the same method type, so argument types are no longer
// checked: a caller must pass exactly what the function named here declares.
void addSearchPathMethods(t_class *c) {
  struct M {
    const char *name;
    method fn;
  };
  const M methods[] = {
      {"pathslot_getname", zel::asMethod(getname)},
      {"pathslot_setname", zel::asMethod(setname)},
      {"pathslot_getpath", zel::asMethod(getpath)},
      {"pathslot_setpath", zel::asMethod(setpath)},
      {"pathslot_getflags", zel::asMethod(getflags)},
      {"pathslot_setflags", zel::asMethod(setflags)},
      {"pathslot_isreadonly", zel::asMethod(isreadonly)},
      {"pathslot_isincludedincollective", zel::asMethod(isincludedincollective)},
      {"pathslot_getprefsize", zel::asMethod(getprefsize)},
      {"pathslot_addslot", zel::asMethod(addslot)},
      {"pathslot_removeslot", zel::asMethod(removeslot)},
      {"pathslot_listpaths", zel::asMethod(listpaths)},
      {"pathslot_isvalid", zel::asMethod(isvalid)},
      {"getsearchpath", zel::asMethod(getsearchpath)},
      {"getpathlist", zel::asMethod(getpathlist)},
      {"filechanged", zel::asMethod(filechanged)},
  };
  for (const M &m : methods) class_addmethod(c, m.fn, m.name, atomtype_cant, 0);
}

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

// Finds a package in the "packages" folder of the project that event_getproject reports. Returns 0
// without a project, a folder or such a package.
short project_getpackagepath(const char *name) {
  if (!name || !*name) return 0;
  t_object *o = event_getproject(nullptr);
  if (!o || !isProject(o)) return 0;
  Project *x = P(o);
  short folder = x->folder != 0 && x->folder != kNoFolder ? x->folder : 0;
  // A device in a collective has no folder of its own here, so the collective's temporary folder
  // takes its place. When collectiveVolume is not positive, inCollective has already made sure
  // that ownerPatcher is set.
  if (!folder && inCollective(x)) {
    t_object *coll = nullptr;
    short vol = x->collectiveVolume > 0 ? x->collectiveVolume
                                        : static_cast<short>(object_attr_getlong(x->ownerPatcher, ps_vol));
    coll = interface_xpcoll_fromvolid(vol);
    folder = coll ? interface_xpcoll_gettemppath_forinstance(coll) : 0;
  }
  short packages = 0, found = 0;
  if (!folder || path_getpath(folder, "packages", &packages) != 0 || !packages) return 0;
  return path_getpath(packages, name, &found) == 0 ? found : 0;
}

}  // extern "C"
