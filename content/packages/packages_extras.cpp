// The two Extras menus (the application's own "extras" folder, shown only
// with an English translation, and the packages' "extras" folders), opening
// one of their items, and package entries of standalone file-usage lists.

#include <cstring>
#include <string>

#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "zel/host/symbols.h"

namespace zel::packages {

namespace {

constexpr long kSubmenus = 0x1, kNoSuffix = 0x2, kAppend = 0x8;
constexpr long kDocumentTypes = 0x1;

// Both tables are owned here and map menu ids to files: each enumeration fills one, and
// extras_openfile later reads it to turn a chosen id back into a name and path.
struct ExtrasState {
  bool appLookedUp = false;
  short appFolder = 0;
  t_hashtab *appItems = nullptr;
  t_hashtab *packageItems = nullptr;
};

ExtrasState &extras() {
  static ExtrasState e;
  return e;
}

// The old table goes first, so ids from an earlier build of the menu no longer resolve. The
// reference lets the same call store the new table in ExtrasState.
t_hashtab *renew(t_hashtab *&table) {
  if (table) object_free(table);
  table = hashtab_new(0);
  return table;
}

long filter(long type, const char *name, short path) { return extras_filter(type, name, path); }

short appExtrasFolder() {
  ExtrasState &e = extras();
  if (e.appLookedUp) return e.appFolder;
  // Set before the tests below, so a missing translation or folder is remembered as 0 too and
  // later calls don't search again; only resetExtrasForTests clears it.
  e.appLookedUp = true;
  t_object *z = ps_zel->s_thing;
  t_symbol *translation = z ? object_attr_getsym(z, ps_translation) : nullptr;
  if (!translation || !std::strstr(translation->s_name, "(en)")) return 0;
  short found = 0;
  if (path_sysnameinpath("extras", &found) != 0 || !found)
    if (nameinpath("extras", &found) != 0) found = 0;
  e.appFolder = found;
  return found;
}

// Gives false for a table that was never built and for an id it doesn't hold, which lets
// extras_openfile try one table after the other.
bool fileOf(t_hashtab *table, long id, char *name, short *path, t_fourcc *type) {
  long kind = 0;
  void *extra = nullptr;
  if (!table || jmenu_enumerate_getfile(table, id, &kind, name, path, &extra) != 0) return false;
  *type = static_cast<t_fourcc>(kind);
  return true;
}

}  // namespace

void resetExtrasForTests() {
  ExtrasState &e = extras();
  if (e.appItems) object_free(e.appItems);
  if (e.packageItems) object_free(e.packageItems);
  e = ExtrasState();
}

}  // namespace zel::packages

using namespace zel::packages;

extern "C" {

// Gives 0 for a name that contains ".zelpat" and 1 for others, a null name included.
long extras_filter(long, const char *name, short) { return name && std::strstr(name, ".zelpat") ? 0 : 1; }

void extras_enumerate(struct _jmenu *menu, struct _jcommand *command) {
  const short folder = appExtrasFolder();
  if (!folder) return;
  jmenu_enumerate_path(menu, command, folder, kSubmenus | kNoSuffix, filter, kDocumentTypes,
                       renew(extras().appItems), nullptr);
}

void extras_packages_enumerate(struct _jmenu *menu, struct _jcommand *command) {
  State &s = state();
  // The folder list is built once and kept in the shared state; later calls reuse it while it is
  // set.
  if (!s.extrasFolders) s.extrasFolders = packages_createsubpathlist("extras", 0);
  const t_atom_long n = s.extrasFolders ? linklist_getsize(s.extrasFolders) : 0;
  if (n == 0) return;
  t_hashtab *table = renew(extras().packageItems);
  for (t_atom_long i = 0; i < n; ++i) {
    const short folder = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(s.extrasFolders, i)));
    // One table serves all the folders, so the first call goes without kAppend and the later ones
    // with it: three folders give the flags 0x3, 0xB, 0xB.
    const long flags = kSubmenus | kNoSuffix | (i ? kAppend : 0);
    jmenu_enumerate_path(menu, command, folder, flags, filter, kDocumentTypes, table, nullptr);
  }
}

void extras_openfile(long id) {
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  // The packages' items are asked first and the application's only when that fails; an id in
  // neither opens nothing.
  if (!fileOf(extras().packageItems, id, name, &path, &type) && !fileOf(extras().appItems, id, name, &path, &type))
    return;
  auto *made = static_cast<t_object *>(fileload_unique(name, path, type, 1));
  if (!made) return;
  object_method(made, ps_vis);
  if (object_classname(made) == ps_jpatcher)
    if (t_object *view = jpatcher_get_firstview(made)) object_attr_setlong(view, ps_listwindow, 0);
}

void fileusage_addpackage(t_binbuf *list, const char *name, t_object *parts) {
  if (!list || !name) return;
  std::string key;
  long n = 0;
  t_atom *atoms = nullptr;
  if (parts && atomarray_getatoms(reinterpret_cast<t_atomarray *>(parts), &n, &atoms) == KERR_NONE) {
    key = name;
    // Package "demo" with the parts "a" and "b" gets the key "demo_a_b"; without a parts array the
    // key stays empty.
    for (long i = 0; i < n; ++i) key += std::string("_") + atom_getsym(atoms + i)->s_name;
  }
  // A package that can't be located leaves the list untouched.
  if (packages_getpackagepath(name) == 0) {
    object_error(nullptr, "unable to locate package '%s', could not add to standalone", name);
    return;
  }
  t_atom message[4];
  atom_setsym(message, ps_pound_CX);
  atom_setsym(message + 1, ps_addpackage);
  atom_setsym(message + 2, gensym(name));
  atom_setsym(message + 3, gensym(key.c_str()));
  binbuf_insert(list, nullptr, 4, message);
}

}  // extern "C"
