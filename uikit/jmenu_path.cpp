// Folder menus: the files of a folder as enumerated items, its subfolders
// as generated submenus, and watchers that enumerate again when a folder
// changes. The walk skips folders already on it (by device and inode), so a
// link to an ancestor cannot recurse without end, and stops at a depth cap.
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "uikit/jmenu_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::uikit::menus {
namespace {

constexpr int kMaxFolderDepth = 16;
// The type code by which walkFolder tells subfolders from files; it is also the type handed to the
// folder filter.
constexpr t_fourcc kFolder = (t_fourcc)'f' << 24 | (t_fourcc)'o' << 16 | (t_fourcc)'l' << 8 | (t_fourcc)'d';

t_class *s_enum_class = nullptr;
t_class *s_watcher_class = nullptr;

// What the table keeps for an enumerated file, so that an item id can be turned back into name,
// folder and type.
struct t_jenum {
  t_object ob;
  t_symbol *name;
  short path;
  t_fourcc type;
  void *extra;
};

struct t_pathwatcher {
  t_object ob;
  // Borrowed, and read by watcherChanged, so jcommand_freewatchers has to run before the command
  // goes away.
  _jcommand *command;
  short path;
  void *data;
  t_object *watcher;
};

using Walked = std::vector<std::pair<uint64_t, uint64_t>>;

// The settings of one enumeration, passed by reference through the recursion. Only walked changes
// on the way; it holds the folders from the root down to the current one.
struct Walk {
  long flags;
  long (*filter)(long, const char *, short);
  long (*folderfilter)(long, const char *, short);
  t_fourcc types[16];
  // Number of entries used in types; 0 means that files of every type are listed.
  short ntypes;
  t_hashtab *table;
  const char *key;
  Walked walked;
};

t_object *jenum_new(long type, const char *name, short path, void *extra) {
  auto *e = static_cast<t_jenum *>(object_alloc(s_enum_class));
  if (!e) return nullptr;
  e->type = (t_fourcc)type;
  e->name = gensym(name ? name : "");
  e->path = path;
  e->extra = extra;
  return &e->ob;
}

bool identity(short path, std::pair<uint64_t, uint64_t> *out) {
  t_fsref ref;
  // The empty name asks for the folder itself rather than for a file in it.
  if (path_tofsref(path, "", &ref) != 0) return false;
  *out = {ref.fsr_dev, ref.fsr_ino};
  return true;
}

bool typeListed(const Walk &w, t_fourcc type) {
  if (w.ntypes == 0) return true;
  for (short i = 0; i < w.ntypes; ++i)
    if (w.types[i] == type) return true;
  return false;
}

void addFile(_jmenu *m, _jcommand *c, const Walk &w, const char *name, t_fourcc type, short path) {
  // A filter returns non-zero to leave the file out.
  if (!typeListed(w, type) || (w.filter && w.filter((long)type, name, path))) return;
  char shown[kTextBytes];
  std::snprintf(shown, sizeof shown, "%s", name);
  // Only the text shown is altered by flags 0x2 and 0x4; the jenum below gets the name as it is on
  // disk, so the file can still be found.
  if (w.flags & 0x2) fileformat_stripsuffix(shown, w.ntypes ? w.types : nullptr, w.ntypes);
  if (w.flags & 0x4) {
    const size_t n = std::strlen(shown);
    // The four bytes are three dots and the terminator. With a 512-byte buffer the longest text
    // that gets them has 508 characters, filling bytes 508 to 511; a longer one stays without
    // dots.
    if (n + 3 < sizeof shown) std::memcpy(shown + n, "...", 4);
  }
  _jmenuitem *item = nullptr;
  const long id = jmenu_addenum2(m, c, shown, &item);
  // The item id itself serves as the hash key, cast to a symbol pointer. It is not a real symbol
  // and must not be dereferenced; jmenu_enumerate_getfile makes the same cast to look it up. An id
  // of 0 is not stored.
  if (w.table && id) hashtab_store(w.table, reinterpret_cast<t_symbol *>(id), jenum_new((long)type, name, path, nullptr));
}

void walkFolder(_jmenu *m, _jcommand *c, short path, Walk &w, int depth);

void addSubfolder(_jmenu *m, _jcommand *c, const char *name, short path, Walk &w, int depth) {
  if (w.folderfilter && w.folderfilter((long)kFolder, name, path)) return;
  char id[kFolderIdBytes];
  // Folder "Drums" under path 7 with key "kits" gives "enumeratepath_Drums_kits_7". The path and
  // key keep folders of the same name in different places or enumerations apart.
  std::snprintf(id, sizeof id, "enumeratepath_%s_%s_%d", name, w.key ? w.key : "", (int)path);
  // The submenu of an earlier enumeration has the same id, so it is freed before a new one is
  // made. This happens ahead of the checks below, so a folder that can no longer be opened loses
  // its old submenu too.
  if (_jmenu *old = jmenu_lookup(gensym(id))) freeobject(&old->ob);
  short sub = 0;
  if (path_getpath(path, name, &sub) != 0) return;
  std::pair<uint64_t, uint64_t> self;
  // The root is walked at depth 0, so submenus go down to depth 16 and folders below that are left
  // out. A subfolder whose identity cannot be read is also left out, since a loop through it could
  // not be noticed.
  if (depth >= kMaxFolderDepth || !identity(sub, &self)) return;
  for (auto &seen : w.walked)
    if (seen == self) return;
  _jmenu *menu = jmenu_new(gensym(id), gensym(name), emptySym(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0x3,
                           0, nullptr);
  if (!menu) return;
  // Pushed for the time of the recursion only. Two sibling links to one folder therefore both get
  // a submenu, while a link back to a folder still being walked does not.
  w.walked.push_back(self);
  walkFolder(menu, c, sub, w, depth + 1);
  w.walked.pop_back();
  // Tested after the recursion, so a folder that holds nothing but empty folders disappears as
  // well.
  if (!menu->items->empty())
    jmenu_addsubmenu(m, menu, c);
  else
    freeobject(&menu->ob);
}

void walkFolder(_jmenu *m, _jcommand *c, short path, Walk &w, int depth) {
  t_folderstate *folder = path_openfolder(path);
  if (!folder) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  // Types are known only by reading the file table; ask only when listing by type.
  const short next = w.ntypes ? PATH_NEXT_SNIFF : 0;
  while (path_foldernextfile(folder, &type, name, next)) {
    name[sizeof name - 1] = 0;
    // Skips hidden files, and with them "." and "..".
    if (name[0] == '.') continue;
    if (type != kFolder) addFile(m, c, w, name, type, path);
    if ((w.flags & 0x1) && type == kFolder) addSubfolder(m, c, name, path, w, depth);
  }
  path_closefolder(folder);
}

void watcherFree(t_pathwatcher *x) {
  // Stops the notifications along with the object they are sent to.
  if (x->watcher) object_free(x->watcher);
  x->watcher = nullptr;
}

void watcherChanged(t_pathwatcher *x, const char *, void *) {
  if (updatesInhibited() || !x->command) return;
  // Looks the command up again by its message and works on the one found; without an enumeration
  // message there is nothing to refresh. The command is only marked as out of date here, the
  // folder is not walked.
  _jcommand *c = jcommand_lookup_imp(x->command->message);
  if (!c || isEmpty(c->enummsg)) return;
  jmenu_command_invalidate(c->message, nullptr, nullptr);
}

}  // namespace

void jmenu_pathinitclass() {
  // The class pointers are used by jenum_new and jcommand_watchpath, so this must run before the
  // first enumeration or watch.
  if (s_enum_class) return;
  t_class *e = class_new("jenum", nullptr, nullptr, sizeof(t_jenum), nullptr, 0);
  class_register(ps_nobox, e);
  s_enum_class = e;
  t_class *w = class_new("jmenu_pathwatcher", nullptr, asMethod(watcherFree), sizeof(t_pathwatcher), nullptr, 0);
  class_addmethod(w, asMethod(watcherChanged), "filechanged", atomtype_cant, 0);
  s_watcher_class = w;
}

void jmenu_enumerate_path_ext(_jmenu *m, _jcommand *c, short path, long flags,
                              long (*filter)(long, const char *, short),
                              long (*folderfilter)(long, const char *, short), long typekind, t_hashtab *table,
                              const char *key) {
  if (!m || !c) return;
  // The count of types starts at 0, so with typekind 0 no type filter applies and walkFolder does
  // not ask for types to be sniffed.
  Walk w{flags, filter, folderfilter, {}, 0, table, key, {}};
  if (typekind) typelist_make(w.types, typekind, &w.ntypes);
  if (w.ntypes < 0 || w.ntypes > 16) w.ntypes = 0;
  std::pair<uint64_t, uint64_t> self;
  // Puts the root on the list so that a link back to it is refused. If its identity cannot be
  // read, the walk still goes ahead.
  if (identity(path, &self)) w.walked.push_back(self);
  walkFolder(m, c, path, w, 0);
}

long jmenu_enumerate_getfilebyname(t_hashtab *table, t_symbol *name, long *type, char *namebuf, short *path,
                                   void **extra) {
  long count = 0;
  t_symbol **keys = nullptr;
  if (!table || hashtab_getkeys(table, &count, &keys) != 0) return -1;
  long result = -1;
  for (long i = 0; i < count && result != 0; ++i) {
    t_object *v = nullptr;
    if (hashtab_lookup(table, keys[i], &v) != 0 || !v || object_classname(v) != ps_jenum) continue;
    // Symbols are unique per string, so comparing pointers compares names. The name is the one on
    // disk, not the text shown in the menu.
    if (reinterpret_cast<t_jenum *>(v)->name == name)
      result = jmenu_enumerate_getfile(table, (long)(intptr_t)keys[i], type, namebuf, path, extra);
  }
  // The key array was allocated for this call and has to be freed here; the keys in it belong to
  // the table.
  if (keys) sysmem_freeptr(keys);
  return result;
}

// Adds a watcher without looking for an earlier one on the same path; jcommand_iswatchingpath
// answers that question beforehand.
void jcommand_watchpath(_jcommand *c, short path, void *data) {
  if (!c) return;
  auto *x = static_cast<t_pathwatcher *>(object_alloc(s_watcher_class));
  if (!x) return;
  x->command = c;
  x->path = path;
  x->data = data;
  x->watcher = filewatcher_new(&x->ob, path, "");
  if (x->watcher) filewatcher_start(x->watcher);
  if (!c->pathwatchers) c->pathwatchers = new std::vector<t_object *>();
  // Recorded even if no file watcher could be made, so the path then counts as watched and the
  // record is still freed with the others.
  c->pathwatchers->push_back(&x->ob);
}

long jcommand_iswatchingpath(_jcommand *c, short path) {
  if (!c || !c->pathwatchers) return 0;
  for (t_object *o : *c->pathwatchers)
    if (reinterpret_cast<t_pathwatcher *>(o)->path == path) return 1;
  return 0;
}

void jcommand_freewatchers(_jcommand *c) {
  if (!c->pathwatchers) return;
  // Freeing a record runs watcherFree, which releases its file watcher.
  for (t_object *o : *c->pathwatchers) object_free(o);
  delete c->pathwatchers;
  c->pathwatchers = nullptr;
}

}  // namespace zel::uikit::menus

using namespace zel::uikit::menus;

extern "C" {

void jmenu_enumerate_path(_jmenu *m, _jcommand *c, short path, long flags, long (*filter)(long, const char *, short),
                          long typekind, t_hashtab *table, const char *key) {
  if (!c) return;
  // Flag 0x8 keeps the items already enumerated, so that several folders can be gathered in one
  // menu.
  if (!(flags & 0x8)) jmenu_clearenums(m, c);
  jmenu_enumerate_path_ext(m, c, path, flags, filter, nullptr, typekind, table, key);
}

// Any of the output pointers may be null. A name buffer must have room for kTextBytes, 512 bytes,
// because that is the limit passed to snprintf. The outputs are written only on success.
long jmenu_enumerate_getfile(t_hashtab *table, long id, long *type, char *name, short *path, void **extra) {
  t_object *v = nullptr;
  const long err = table ? (long)hashtab_lookup(table, reinterpret_cast<t_symbol *>(id), &v) : -1;
  if (err != 0) return err;
  // The table can hold other objects, so the class is checked before the cast.
  if (!v || object_classname(v) != ps_jenum) return -1;
  auto *e = reinterpret_cast<t_jenum *>(v);
  if (type) *type = (long)e->type;
  if (name) std::snprintf(name, kTextBytes, "%s", e->name->s_name);
  if (path) *path = e->path;
  if (extra) *extra = e->extra;
  return 0;
}

}  // extern "C"
