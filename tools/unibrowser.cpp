// The browser window class (see unibrowser.h). The class is registered with
// its commands and "view" attribute so that the menus and toolbars that
// name them find them, but it stays inert: its constructor makes nothing,
// and with no browser object the commands are never enabled.

#include "tools/unibrowser.h"

#include <cstddef>
#include <cstring>

#include "tools/unibrowser_testing.h"
#include "zel/host/owner_methods.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::tools::unibrowser {
namespace {

// The browser object the class is registered for; none is ever made.
struct t_unibrowser {
  t_object ob;
  t_object *patcher;
  t_object *view;
};

// A window style of one kind.
struct t_unistyle {
  // Must stay first: the kind table stores the address of this member, and styleOf and styleRect
  // cast it back to the whole style.
  t_object ob;
  t_symbol *kind;
  double rect[4];
  const double *source;  // the kind's window rectangle
  double extra[4];
};

// One browser kind with its two preference keys and their labels. The rectangle is the live
// preference value, not just a default: rectSet writes it in place.
struct Kind {
  const char *name;
  const char *rectKey;
  const char *openKey;
  const char *rectLabel;
  const char *openLabel;
  double rect[4];
};

// Not const, since rectSet changes the rectangles. Each style's source points into this table, so
// its entries must not move.
Kind g_kinds[] = {
    {"docs", "unibrowser_docsrect", "unibrowser_docsopen", "Documents Browser Window Location",
     "Documents Browser Open State", {100, 100, 800, 600}},
    {"file", "unibrowser_filerect", "unibrowser_fileopen", "File Browser Window Location",
     "File Browser Open State", {100, 100, 800, 600}},
    {"pman", "unibrowser_pmanrect", "unibrowser_pmanopen", "Package Manager Window Location",
     "Package Manager Open State", {100, 100, 800, 600}},
};

// Also the mark that registration has been done; see unibrowser_initclass.
t_class *g_class = nullptr;
t_class *g_styleClass = nullptr;
t_hashtab *g_styles = nullptr;  // kind -> style
// The "docs" style, which styleOf gives for a kind without a style of its own. Null when that
// style could not be made.
t_unistyle *g_defaultStyle = nullptr;

bool isNumber(const t_atom &a) { return atom_gettype(&a) == atomtype_long || atom_gettype(&a) == atomtype_float; }

// The preference accessors are shared by the three kinds, so they learn which one is meant from
// the name of the attribute they are called with.
t_symbol *attrName(t_object *attr) {
  return attr ? static_cast<t_symbol *>(object_method(attr, ps_getname)) : nullptr;
}

// Compares by text in one key column: the rectangle keys when rect is true, else the open keys.
// With rect true "unibrowser_filerect" gives the "file" entry, while "unibrowser_fileopen" gives
// null.
Kind *kindOfKey(t_symbol *key, bool rect) {
  if (!key) return nullptr;
  for (Kind &k : g_kinds)
    if (std::strcmp(key->s_name, rect ? k.rectKey : k.openKey) == 0) return &k;
  return nullptr;
}

// Floats get six decimals, so 1.5 becomes "1.500000"; an atom that is neither number nor symbol
// becomes "?".
std::string atomText(const t_atom &a) {
  if (atom_gettype(&a) == atomtype_long) return std::to_string((long long)atom_getlong(&a));
  if (atom_gettype(&a) == atomtype_float) return std::to_string(atom_getfloat(&a));
  if (atom_gettype(&a) == atomtype_sym) return atom_getsym(&a)->s_name;
  return "?";
}

// Every request is refused: no browser window exists in this system.
void *unibrowserNew(t_symbol *, long argc, t_atom *argv) {
  // The request is kept as one line before null is returned: the atoms docs and 2 give "unibrowser
  // docs 2". With a null argv the line is the class name alone.
  std::string line = "unibrowser";
  for (long i = 0; i < argc && argv; ++i) line += " " + atomText(argv[i]);
  refusedRequests().push_back(line);
  return nullptr;
}

void *unibrowserNotify(t_unibrowser *, t_symbol *, t_symbol *, void *, void *) { return nullptr; }

// The edit commands belong to the patcher view; the browser's own are
// disabled while no browser exists.
long unibrowserUpdateCommand(t_unibrowser *, t_symbol *command) {
  // A null command matches nothing here and gets 0, like a command outside the list.
  for (const char *edit : {"cut", "copy", "paste", "selectall", "clr", "undo", "redo"})
    if (command && std::strcmp(command->s_name, edit) == 0) return -1;
  return 0;
}

t_zel_err browserCommand(t_unibrowser *, t_symbol *, long, t_atom *, t_atom *) { return KERR_NONE; }
long browserEnabler(t_unibrowser *, t_symbol *) { return 0; }

// A missing table, a failed lookup and a null entry all lead to the default style, which may
// itself be null, so callers must allow for that.
t_unistyle *styleOf(t_symbol *kind) {
  t_object *found = nullptr;
  if (g_styles && hashtab_lookup(g_styles, kind, &found) == KERR_NONE && found)
    return reinterpret_cast<t_unistyle *>(found);
  return g_defaultStyle;
}

// The style holds a copy of its kind's rectangle, so this has to run after each change of the
// table entry; otherwise styleRect goes on giving the old one. A null style is ignored.
void refreshStyle(t_unistyle *s) {
  if (s && s->source) std::memcpy(s->rect, s->source, sizeof s->rect);
}

// Takes the kind by reference because source keeps the address of its rectangle; with a copy it
// would point at a dead local.
t_unistyle *newStyle(Kind &k) {
  auto *s = static_cast<t_unistyle *>(object_alloc(g_styleClass));
  if (!s) return nullptr;
  s->kind = gensym(k.name);
  s->source = k.rect;
  refreshStyle(s);
  for (double &d : s->extra) d = 1.0;
  return s;
}

// ---- preferences

t_zel_err rectGet(t_object *, t_object *attr, long *argc, t_atom **argv) {
  Kind *k = kindOfKey(attrName(attr), true);
  if (!k || !argc || !argv) return KERR_GENERIC;
  char allocated = 0;
  // Nothing is written to the atoms unless there is room for all four.
  if (atom_alloc_array(4, argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  for (int i = 0; i < 4; ++i) atom_setfloat(*argv + i, k->rect[i]);
  *argc = 4;
  return KERR_NONE;
}

// Unusable input (an unknown key, fewer than four atoms, a null array) is ignored and still
// reported as success; atoms after the fourth are not read.
t_zel_err rectSet(t_object *, t_object *attr, long argc, t_atom *argv) {
  Kind *k = kindOfKey(attrName(attr), true);
  if (!k || argc < 4 || !argv) return KERR_NONE;
  // All four are checked before the first is stored, so a list such as 10 20 x 40 leaves the old
  // rectangle whole instead of half replaced.
  for (int i = 0; i < 4; ++i)
    if (!isNumber(argv[i])) return KERR_NONE;
  for (int i = 0; i < 4; ++i) k->rect[i] = atom_getfloat(argv + i);
  refreshStyle(styleOf(gensym(k->name)));
  return KERR_NONE;
}

// The state reads as 0 whatever was set before, since openSet stores nothing. The key is still
// checked, so a foreign attribute gets an error.
t_zel_err openGet(t_object *, t_object *attr, long *argc, t_atom **argv) {
  if (!kindOfKey(attrName(attr), false) || !argc || !argv) return KERR_GENERIC;
  char allocated = 0;
  if (atom_alloc(argc, argv, &allocated) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*argv, 0);
  *argc = 1;
  return KERR_NONE;
}

// Runs from the deferred call in openSet. The class's constructor returns null; an object that did
// come back would be freed at once, as nothing here keeps it.
void requestWindow(t_object *, t_symbol *kind, short, t_atom *) {
  t_atom args[2];
  atom_setsym(args, ps_);
  atom_setsym(args + 1, kind);
  if (auto *made = static_cast<t_object *>(object_new_typed(ps_nobox, ps_unibrowser, 2, args))) object_free(made);
}

// Setting the preference acts as a request and not as a stored state: 1 on "unibrowser_docsopen"
// queues requestWindow with the symbol docs, while 0 or a non-number does nothing.
t_zel_err openSet(t_object *, t_object *attr, long argc, t_atom *argv) {
  Kind *k = kindOfKey(attrName(attr), false);
  if (!k || argc < 1 || !argv || !isNumber(argv[0]) || atom_getfloat(argv) == 0) return KERR_NONE;
  // Queued so that the request runs after the setter has returned, not inside it. The kind travels
  // as the message symbol, hence no atoms.
  defer_low(nullptr, asMethod(requestWindow), gensym(k->name), 0, nullptr);
  return KERR_NONE;
}

// The keys come from the same table that kindOfKey searches, which is how one pair of accessors
// can serve each kind.
void definePreferences() {
  for (Kind &k : g_kinds) {
    preferences_define(k.rectKey, "atom", k.rectLabel, "rect", "", 0, asMethod(rectGet), asMethod(rectSet),
                       PREFERENCES_HIDDEN);
    preferences_define(k.openKey, "long", k.openLabel, "", "", 0, asMethod(openGet), asMethod(openSet),
                       PREFERENCES_HIDDEN);
  }
}

}  // namespace

// A static local is built at the first call, so the list exists however early it is asked for, and
// each caller gets the same one.
std::vector<std::string> &refusedRequests() {
  static std::vector<std::string> requests;
  return requests;
}

// Unlike styleOf this does not fall back to the default style: an unknown kind gives false and
// leaves rect untouched. Before registration there is no table, and the answer is false as well.
bool styleRect(const char *kind, double rect[4]) {
  if (!kind || !g_styles) return false;
  t_object *found = nullptr;
  if (hashtab_lookup(g_styles, gensym(kind), &found) != KERR_NONE || !found) return false;
  std::memcpy(rect, reinterpret_cast<t_unistyle *>(found)->rect, sizeof(double) * 4);
  return true;
}

}  // namespace zel::tools::unibrowser

using namespace zel::tools::unibrowser;

extern "C" {

void unibrowser_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("unibrowser", zel::asMethod(unibrowserNew), nullptr, sizeof(t_unibrowser), nullptr,
                         atomtype_gimme, 0);
  // g_class is still null here, so a later call tries the registration again.
  if (!c) return;
  class_addmethod(c, zel::asMethod(unibrowserNotify), "notify", atomtype_cant, 0);
  zel::class_addupdatecommand(c, unibrowserUpdateCommand);
  for (const char *command : {"browser_fwd", "browser_back", "find", "findnext", "findprev", "browser_home"})
    class_addcommand(c, zel::asMethod(browserCommand), zel::asMethod(browserEnabler), nullptr, command);
  class_addattr(c, attr_offset_new("view", ps_object, 0, nullptr, nullptr, (long)offsetof(t_unibrowser, view)));
  class_register(ps_nobox, c);
  g_class = c;

  // Has no constructor of its own; newStyle allocates the object and fills in its fields.
  g_styleClass = class_new("unistyle", nullptr, nullptr, sizeof(t_unistyle), nullptr, 0);
  g_styles = hashtab_new(0);
  for (Kind &k : g_kinds) {
    // Without the style class the loop makes nothing and the default style stays null; the
    // preferences below still work on the table's rectangles.
    t_unistyle *s = g_styleClass ? newStyle(k) : nullptr;
    if (s && g_styles) hashtab_store(g_styles, s->kind, &s->ob);
    if (s && std::strcmp(k.name, "docs") == 0) g_defaultStyle = s;
  }
  // Comes after the styles because rectSet refreshes the style of the kind it changes.
  definePreferences();
}

void unibrowser_communicator_initclass(void) {}

void unibrowser_communicator_shutdown(void) {}

}  // extern "C"
