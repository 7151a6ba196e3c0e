// Toolbar definitions, toolbar groups, controls and command groups, read
// from the interface definition file for the window frame. Registries are
// keyed by id; storing an id again frees the earlier record.
#include <unordered_map>

#include "uikit/jmenu_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::uikit::menus {
namespace {

// The object header comes first in this and the other records, so a t_object pointer can be cast
// to the record and back.
struct t_toolbar {
  t_object ob;
  t_symbol *id;
  // Held by pointer because object_alloc is given only a class and runs no C++ constructor:
  // jtoolbar_new creates the list and toolbarFree deletes it.
  std::vector<_jtoolbaritem *> *items;
  t_atom_long flags;
};

// Holds symbols only and owns none of them, so its class needs no free function.
struct t_toolbargroup {
  t_object ob;
  t_symbol *id, *toolbar, *toptoolbar, *lefttoolbar, *righttoolbar;
};

struct t_commandgroup {
  t_object ob;
  t_symbol *id;
  std::vector<t_symbol *> *names;
};

// s_toolbar_class also tells jtoolbar_initclasses whether it has already run.
t_class *s_toolbar_class, *s_item_class, *s_group_class, *s_control_class, *s_cmdgroup_class;
// Never destroyed: a static destructor would drop the records unfreed at
// exit, and a call made during exit would find a dead table.
std::unordered_map<t_symbol *, t_object *> &s_jmenu_sym2toolbar = *new std::unordered_map<t_symbol *, t_object *>;
std::unordered_map<t_symbol *, t_object *> &s_jmenu_sym2toolbargroup = *new std::unordered_map<t_symbol *, t_object *>;
std::unordered_map<t_symbol *, t_object *> &s_jcontrol_id2ctrl = *new std::unordered_map<t_symbol *, t_object *>;
std::unordered_map<t_symbol *, t_object *> &s_jcommandgroup_id2group = *new std::unordered_map<t_symbol *, t_object *>;

// The table points to the new record before the old one is freed, so a lookup made during the free
// can't return the dying one. Pointers to the earlier record held elsewhere are invalid
// afterwards. Storing the same record again frees nothing.
void store(std::unordered_map<t_symbol *, t_object *> &table, t_symbol *id, t_object *record) {
  auto found = table.find(id);
  t_object *old = found == table.end() ? nullptr : found->second;
  table[id] = record;
  if (old && old != record) object_free(old);
}

// Uses find rather than the index operator, which would add a null entry for each unknown id.
t_object *lookup(std::unordered_map<t_symbol *, t_object *> &table, t_symbol *id) {
  auto found = table.find(id);
  return found == table.end() ? nullptr : found->second;
}

// The bar owns its items and frees them one by one. The command, menu and control an item points
// to are not freed with it.
void toolbarFree(t_toolbar *x) {
  if (!x->items) return;
  for (_jtoolbaritem *item : *x->items) object_free(item);
  delete x->items;
  x->items = nullptr;
}

void cmdgroupFree(t_commandgroup *x) {
  delete x->names;
  x->names = nullptr;
}

// Wraps the C function in the shape of a method that returns a pointer; the answer itself goes
// through out.
void *itemGetname(_jtoolbaritem *item, t_symbol **out) {
  jtoolbaritem_getname(item, out);
  return nullptr;
}
void *itemGetlabel(_jtoolbaritem *item, t_symbol **out) {
  jtoolbaritem_getlabel(item, out);
  return nullptr;
}

// The class gets no constructor, since the jtoolbar_new family allocates and fills the records
// directly.
t_class *makeClass(const char *name, method freefn, long size) {
  t_class *c = class_new(name, nullptr, freefn, size, nullptr, 0);
  class_register(ps_nobox, c);
  return c;
}

}  // namespace

void jtoolbar_initclasses() {
  if (s_toolbar_class) return;
  s_toolbar_class = makeClass("toolbar", asMethod(toolbarFree), sizeof(t_toolbar));
  s_group_class = makeClass("toolbargroup", nullptr, sizeof(t_toolbargroup));
  // Built by hand instead of through makeClass, because the methods and the attribute are added
  // before the class is registered.
  t_class *item = class_new("toolbaritem", nullptr, nullptr, sizeof(_jtoolbaritem), nullptr, 0);
  class_addmethod(item, asMethod(itemGetname), "getname", atomtype_cant, 0);
  class_addmethod(item, asMethod(itemGetlabel), "getlabel", atomtype_cant, 0);
  // The attribute reads and writes the field directly by its offset, so it follows if the struct's
  // layout changes.
  class_addattr(item, attr_offset_new("dragrole", ps_symbol, 0, nullptr, nullptr, offsetof(_jtoolbaritem, dragrole)));
  class_register(ps_nobox, item);
  s_item_class = item;
  s_control_class = makeClass("jcontrol", nullptr, sizeof(_jcontrol));
  s_cmdgroup_class = makeClass("jcommandgroup", asMethod(cmdgroupFree), sizeof(t_commandgroup));
}

// A bar needs a nonempty command list. One without an id is stored under the empty symbol, so a
// second such bar replaces the first.
t_object *jtoolbar_fromdictionary(t_dictionary *d) {
  t_atomarray *names = nullptr;
  long count = 0;
  t_atom *atoms = nullptr;
  if (jmenu_platform_getatomarray(d, ps_commands, &names) != 0 || !names) return nullptr;
  atomarray_getatoms(names, &count, &atoms);
  if (count <= 0) return nullptr;
  t_object *bar = jtoolbar_new(readSym(d, "id", emptySym()), count, atoms);
  // Flags are written after construction because jtoolbar_new takes none.
  if (bar && dictionary_hasentry(d, ps_flags))
    reinterpret_cast<t_toolbar *>(bar)->flags = readLong(d, "flags", 0);
  return bar;
}

// The id is required; bars not named in the dictionary stay null, and jtoolbargroup_getbar then
// returns null for them.
t_object *jtoolbargroup_fromdictionary(t_dictionary *d) {
  t_symbol *id = readSym(d, "id", nullptr);
  if (!id) return nullptr;
  return jtoolbargroup_new(id, readSym(d, "toolbar", nullptr), readSym(d, "toptoolbar", nullptr),
                           readSym(d, "lefttoolbar", nullptr), readSym(d, "righttoolbar", nullptr));
}

_jcontrol *jcontrol_fromdictionary(t_dictionary *d) {
  t_symbol *id = readSym(d, "id", nullptr), *classname = readSym(d, "classname", nullptr);
  if (!id || !classname) return nullptr;
  // Set beforehand because the results of the three lookups aren't checked: the range is 0 to 1,
  // starting at 0.
  double initial = 0, min = 0, max = 1;
  dictionary_getfloat(d, ps_initial, &initial);
  dictionary_getfloat(d, ps_min, &min);
  dictionary_getfloat(d, ps_max, &max);
  return jcontrol_new(id, readSym(d, "label", nullptr), classname, readSym(d, "updatemessage", ps_update),
                      readSym(d, "target", ps_owner), (long)readLong(d, "length", 100), initial, min, max,
                      (long)readLong(d, "minlength", 100), readSym(d, "enabler", emptySym()),
                      readSym(d, "color", nullptr), (long)readLong(d, "flags", 0), readSym(d, "extra", emptySym()));
}

// Unlike a toolbar, a group with no commands is still created; it contains nothing.
t_object *jcommandgroup_fromdictionary(t_dictionary *d) {
  t_symbol *id = readSym(d, "id", nullptr);
  if (!id) return nullptr;
  long count = 0;
  t_atom *atoms = nullptr;
  dictionary_getatoms(d, ps_commands, &count, &atoms);
  return jcommandgroup_new(id, count, atoms);
}

}  // namespace zel::uikit::menus

using namespace zel::uikit::menus;

extern "C" {

t_object *jtoolbar_new(t_symbol *id, long count, t_atom *names) {
  jmenu_init();
  auto *bar = static_cast<t_toolbar *>(object_alloc(s_toolbar_class));
  if (!bar) return nullptr;
  bar->id = id ? id : emptySym();
  bar->items = new std::vector<_jtoolbaritem *>();
  // A null name list gives an empty bar whatever the count says. An atom that yields no name still
  // makes an item, under the empty symbol, so it keeps its place in the bar.
  for (long i = 0; names && i < count; ++i) {
    t_symbol *name = atomName(names + i);
    if (_jtoolbaritem *item = jtoolbaritem_new(name ? name : emptySym())) bar->items->push_back(item);
  }
  // Registered only once the items are in, and this frees an earlier bar with the same id.
  store(s_jmenu_sym2toolbar, bar->id, &bar->ob);
  return &bar->ob;
}

t_object *jtoolbar_lookup(t_symbol *id) { return lookup(s_jmenu_sym2toolbar, id); }

// The callback's result is ignored, so it can't stop the walk. It must not free the bar, whose
// list is being iterated.
void jtoolbar_funall(t_object *toolbar, long (*f)(_jtoolbaritem *, void *), void *data) {
  auto *bar = reinterpret_cast<t_toolbar *>(toolbar);
  if (!bar || !f || !bar->items) return;
  for (_jtoolbaritem *item : *bar->items) f(item, data);
}

// The name is resolved once, here, as a command, then a menu, then a control, and the first match
// wins. The name of something registered later is not picked up by an existing item.
_jtoolbaritem *jtoolbaritem_new(t_symbol *name) {
  jmenu_init();
  auto *item = static_cast<_jtoolbaritem *>(object_alloc(s_item_class));
  if (!item) return nullptr;
  item->name = name;
  item->dragrole = ps_object;
  if ((item->command = jcommand_lookup_imp(name))) return item;
  if ((item->menu = jmenu_lookup(name))) {
    // Such an item has both menu and command set: a menu click opens the menu, a plain click runs
    // the default command.
    if (item->menu->defaultcommand) item->command = jcommand_lookup_imp(item->menu->defaultcommand);
    return item;
  }
  // May be null too; the item then has no link at all and its label is the empty symbol.
  item->control = jcontrol_lookup(name);
  return item;
}

// A menu item answers with its menu's default command instead of its own name, and that can be
// null.
void jtoolbaritem_getname(_jtoolbaritem *item, t_symbol **out) {
  if (!item || !out) return;
  *out = item->menu ? item->menu->defaultcommand : item->name;
}

void jtoolbaritem_getlabel(_jtoolbaritem *item, t_symbol **out) {
  if (!item || !out) return;
  // The menu is tested first because a menu item may also carry a command, whose label would
  // otherwise be shown.
  if (item->menu)
    *out = item->menu->label;
  else if (item->command)
    *out = item->command->label;
  else if (item->control && item->control->label)
    *out = item->control->label;
  else
    *out = emptySym();
}

void jtoolbaritem_processclick(_jtoolbaritem *item, t_object *window, t_object *owner, long menuclick, long x, long y) {
  if (!item) return;
  if (menuclick && item->menu) {
    // Invalidated before the popup opens. Flag 0x8 holds back only the popup, so the invalidation
    // still takes place.
    jmenu_invalidate(item->menu, owner);
    if (!(item->menu->flags & 0x8)) jmenu_popup(item->menu, window, x, y, nullptr);
    return;
  }
  if (!item->command) {
    object_post(nullptr, "click, but no command object!");
    return;
  }
  const long id = (long)item->command->id;
  jmenuitem_process(item->command, jmenuitem_fromid(id), id, window);
}

// Answers through the two pointers, either of which may be null; the return value is 0 in every
// case.
long jtoolbaritem_getstatus(_jtoolbaritem *item, t_object *owner, long *checked, long *enabled) {
  if (!item) return 0;
  _jcommand *c = item->command;
  if (!c && item->control) {
    // The enabler is looked up on first use and then kept. While it isn't found, each call tries
    // again, so a command registered after the control still works.
    if (!item->control->enablercommand) item->control->enablercommand = jcommand_lookup_imp(item->control->enabler);
    c = item->control->enablercommand;
  }
  if (!c) return 0;
  if (enabled) {
    const long answer = askUpdateCommand(receiverFor(c, owner), c->message);
    // An answer of -1 leaves the caller's value as it was, so callers should set a default first.
    if (answer != -1) *enabled = answer != 0;
  }
  if (checked) *checked = (long)c->state;
  return 0;
}

t_object *jtoolbargroup_new(t_symbol *id, t_symbol *toolbar, t_symbol *top, t_symbol *left, t_symbol *right) {
  jmenu_init();
  auto *g = static_cast<t_toolbargroup *>(object_alloc(s_group_class));
  if (!g) return nullptr;
  g->id = id;
  g->toolbar = toolbar;
  g->toptoolbar = top;
  g->lefttoolbar = left;
  g->righttoolbar = right;
  store(s_jmenu_sym2toolbargroup, id, &g->ob);
  return &g->ob;
}

t_object *jtoolbargroup_lookup(t_symbol *id) { return lookup(s_jmenu_sym2toolbargroup, id); }

// Positions 0 to 3 are the plain, top, left and right bar; any other number, or a null group,
// gives null.
t_symbol *jtoolbargroup_getbar(t_object *group, long position) {
  auto *g = reinterpret_cast<t_toolbargroup *>(group);
  if (!g) return nullptr;
  switch (position) {
    case 0: return g->toolbar;
    case 1: return g->toptoolbar;
    case 2: return g->lefttoolbar;
    case 3: return g->righttoolbar;
    default: return nullptr;
  }
}

_jcontrol *jcontrol_new(t_symbol *id, t_symbol *label, t_symbol *classname, t_symbol *updatemessage, t_symbol *target,
                        long length, double initial, double min, double max, long minlength, t_symbol *enabler,
                        t_symbol *color, long flags, t_symbol *extra) {
  jmenu_init();
  auto *x = static_cast<_jcontrol *>(object_alloc(s_control_class));
  if (!x) return nullptr;
  x->id = id;
  x->label = label;
  x->classname = classname;
  x->updatemessage = updatemessage;
  x->target = target;
  x->extra = extra;
  x->length = length;
  x->minlength = minlength;
  x->initial = initial;
  x->min = min;
  x->max = max;
  // Never null, so the later lookup in jtoolbaritem_getstatus gets a symbol even for a control
  // without an enabler.
  x->enabler = enabler ? enabler : emptySym();
  x->color = color;
  x->flags = flags;
  store(s_jcontrol_id2ctrl, id, &x->ob);
  return x;
}

_jcontrol *jcontrol_lookup(t_symbol *id) { return reinterpret_cast<_jcontrol *>(lookup(s_jcontrol_id2ctrl, id)); }

t_object *jcommandgroup_new(t_symbol *id, long count, t_atom *names) {
  jmenu_init();
  auto *g = static_cast<t_commandgroup *>(object_alloc(s_cmdgroup_class));
  if (!g) return nullptr;
  g->id = id;
  g->names = new std::vector<t_symbol *>();
  // Atoms that aren't symbols go in as the empty symbol, so the list is as long as the input.
  for (long i = 0; names && i < count; ++i)
    g->names->push_back(names[i].a_type == atomtype_sym ? names[i].a_w.w_sym : emptySym());
  store(s_jcommandgroup_id2group, id, &g->ob);
  return &g->ob;
}

// Compares symbol pointers, not text, which is enough because equal names share one symbol. An
// unknown group contains nothing.
long jcommandgroup_contains(t_symbol *group, t_symbol *command) {
  auto *g = reinterpret_cast<t_commandgroup *>(lookup(s_jcommandgroup_id2group, group));
  if (!g || !g->names) return 0;
  for (t_symbol *s : *g->names)
    if (s == command) return 1;
  return 0;
}

}  // extern "C"
