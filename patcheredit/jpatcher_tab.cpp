// Tab entries and the tab lists of patchers. Invariant: an entry is in at
// most one list, its host's, and a host's list, while it exists, is sorted
// by jpatcher_addtab_cmpfun and holds at least one entry that is not the
// host's own root entry. An entry watches the box that places it and
// forgets that box when the box goes, so sorting never reads a freed box.

#include "patcheredit/jpatcher_tab.h"

#include <cstdio>

#include "zel/host/patcher_access.h"
#include "zel/class_registration.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/object_attr.h"

namespace zel::patcheredit {
namespace {

// Keeps, for a patcher whose window shows tabs, a list of entries that stand for patchers, ordered
// by the boxes that place them. A request comes in through the showontab attribute or an entry's
// addtab message; ownTab finds or makes the patcher's own entry, addTo settles the host, and
// jpatcher_addtab inserts it, making the list on first use. An entry's host field and its place in
// that host's list are two halves of one state, so they change together through leaveHost and
// jpatcher_removetab. Box moves come back through tabNotify, which sorts again only when the order
// has changed.
struct PatcherTab {
  t_object ob;
  t_atom_long mode;  // 0 none, 1 parent, 2 top-level
  // The patcher whose list holds this entry, null while it is in none. When it equals tabpatcher,
  // the entry is the root tab of its own patcher.
  t_object *host;
  t_object *tabpatcher;
  // Set only after the attach succeeded, so a non-null value also records that there is something
  // to detach.
  t_object *box;
};

// Null until patchertabimpl_initclass has run; tabOf tests it, so nothing passes as an entry
// before the class exists.
t_class *g_tabClass = nullptr;

namespace model = zel::patcher;

t_object *patcherOf(t_object *o) { return o && object_classname(o) == ps_jpatcher ? o : nullptr; }

// A checked cast: null and objects of another class give null, so list elements and stored
// pointers can be passed in untested.
PatcherTab *tabOf(void *o) {
  auto *t = static_cast<t_object *>(o);
  return t && g_tabClass && object_classname(t) == ps_patchertabimpl ? static_cast<PatcherTab *>(o) : nullptr;
}

// The box that places the patcher among its siblings: its own, else the one
// its owning object reports.
t_object *placingBox(t_object *patcher) {
  if (t_object *b = jpatcher_get_box(patcher)) return b;
  t_object *assoc = model::assocOf(patcherOf(patcher));
  // An owning object without a parentbox method reports no box, and the entry then sorts ahead of
  // those that have one.
  if (assoc && zgetfn(assoc, ps_parentbox)) return static_cast<t_object *>(object_method(assoc, ps_parentbox));
  return nullptr;
}

// True for a patcher in a box or held by another object. showontabSet looks for a host only then,
// as other patchers have nothing around them to be a tab of.
bool hasOwner(t_object *patcher) {
  t_object *x = patcherOf(patcher);
  return x && (jpatcher_get_box(x) || model::assocOf(x));
}

void tellViews(t_object *host) {
  if (host) jpatcher_patchernotify(host, ps_tabschanged);
}

// Registered, the box tells its "free" to the entry; an entry that could
// not attach keeps no box, since it would not hear it go.
void attachBox(PatcherTab *t) {
  // An entry that already has its box returns here, so adding it again does not attach it a second
  // time.
  if (t->box || !t->tabpatcher) return;
  t_object *box = placingBox(t->tabpatcher);
  if (!box) return;
  t_symbol *space = object_namespace(box);
  if (!space || space == ps_) space = ps_nobox;
  if (object_attach_byptr_register(t, box, space) == KERR_NONE) t->box = box;
}

void detachBox(PatcherTab *t) {
  if (t->box) object_detach_byptr(t, t->box);
  t->box = nullptr;
}

void leaveHost(PatcherTab *t) {
  if (t->host) jpatcher_removetab(t->host, &t->ob);
  t->host = nullptr;
}

// Adding (the entry's "addtab"): a top-level entry goes to the top of the
// host's tree, so a tab read back from a file stays where it was saved.
void addTo(PatcherTab *t, t_object *host) {
  // An entry may be in one list only, so it leaves the old one first. With mode 0 that is the
  // whole effect: the tab disappears.
  leaveHost(t);
  if (t->mode == 0 || !host) return;
  // With B inside A inside the top patcher T, an entry asked into B goes to T in mode 2 and stays
  // in B in mode 1. An entry whose host is its own patcher is a root tab and is not moved up.
  if (t->mode == 2 && host != t->tabpatcher)
    if (t_object *top = jpatcher_get_toppatcher(host)) host = top;
  // Comes before the insertion because the sort reads the box; without it the entry would be
  // placed as one that has none.
  attachBox(t);
  t->host = host;
  jpatcher_addtab(host, &t->ob);
}

PatcherTab *newTab(t_object *patcher, t_atom_long mode) {
  patchertabimpl_initclass();
  auto *t = static_cast<PatcherTab *>(object_alloc(g_tabClass));
  if (!t) return nullptr;
  // The class is made without a constructor, so the fields are filled in here.
  t->mode = mode;
  t->host = nullptr;
  t->tabpatcher = patcher;
  t->box = nullptr;
  return t;
}

// Makes the patcher's own entry, or changes its mode keeping its host.
PatcherTab *ownTab(t_object *x, t_atom_long mode) {
  auto *t = tabOf(model::tabOf(x));
  if (!t) {
    t = newTab(x, mode);
    // The patcher remembers its entry, so later calls find this one and do not make a second.
    model::setTab(x, t ? &t->ob : nullptr);
    return t;
  }
  if (t->mode == mode) return t;
  // The mode changes while the entry is out of the list, and addTo then acts on the new one: 1 to
  // 2 moves it up to the top patcher's list, and 0 leaves it in none. From 2 to 1 it returns to
  // the same host, and showontabSet moves it on to the parent.
  if (t_object *host = t->host) {
    leaveHost(t);
    t->mode = mode;
    addTo(t, host);
  } else {
    t->mode = mode;
  }
  return t;
}

// ---- the entry class

void tabFree(PatcherTab *t) {
  leaveHost(t);
  detachBox(t);
  // The patcher's record is cleared only if it still points to this entry.
  if (t_object *x = patcherOf(t->tabpatcher); x && model::tabOf(x) == &t->ob) model::setTab(x, nullptr);
}

bool listSorted(t_linklist *list) {
  const long n = (long)linklist_getsize(list);
  for (long i = 1; i < n; ++i) {
    void *a = linklist_getindex(list, i - 1), *b = linklist_getindex(list, i);
    // Asked both ways because two entries without a box each go before the other; only a one-sided
    // answer is a wrong order. Neighbours at x 50 and then x 20 give 1 and 0, so the list is not
    // sorted.
    if (jpatcher_addtab_cmpfun(b, a) && !jpatcher_addtab_cmpfun(a, b)) return false;
  }
  return true;
}

void tabNotify(PatcherTab *t, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // A null sender has to be ruled out by itself, since it would equal the box field of an entry
  // that has no box.
  if (!sender || sender != t->box) return;
  if (msg == ps_free) {
    t->box = nullptr;
    return;
  }
  if (msg != ps_attr_modified || !data) return;
  auto *name = static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname));
  t_linklist *tabs = model::tabsOf(patcherOf(t->host));
  // A move that keeps the order of the tabs ends here, with no sort and no message to the views.
  if (name != ps_patching_rect || !tabs || listSorted(tabs)) return;
  linklist_sort(tabs, jpatcher_addtab_cmpfun);
  tellViews(t->host);
}

void tabUpdateName(PatcherTab *t) { tellViews(t->host); }
// A patcher put in a box asks its entry to join the outer tabs; an entry
// heading the patcher's own tabs is its root tab and stays there.
void tabAdd(PatcherTab *t, t_object *host) {
  if (t->host && t->host == t->tabpatcher) return;
  addTo(t, host);
}
void tabRemove(PatcherTab *t) { leaveHost(t); }

t_zel_err tabnameGet(PatcherTab *t, t_object *, long *ac, t_atom **av) {
  char allocated = 0;
  if (!ac || !av || atom_alloc(ac, av, &allocated) != KERR_NONE) return KERR_GENERIC;
  t_symbol *title = t->tabpatcher ? jpatcher_get_windowtitle(t->tabpatcher, nullptr) : nullptr;
  if (!title || !title->s_name[0]) title = ps_unnamed;
  // The root tab of a patcher titled Mixer reads "Mixer (root)". snprintf cuts longer text to the
  // buffer.
  if (t->host && t->host == t->tabpatcher) {
    char text[1024];
    std::snprintf(text, sizeof text, "%s (root)", title->s_name);
    title = gensym(text);
  }
  atom_setsym(*av, title);
  return KERR_NONE;
}

// The setter of tabname fails on every write: the name is worked out from the patcher's title at
// each read.
t_zel_err refuse(t_object *, t_object *, long, t_atom *) { return KERR_GENERIC; }

// ---- the patcher's side

t_zel_err showontabGet(t_object *patcher, t_object *, long *ac, t_atom **av) {
  char allocated = 0;
  if (!ac || !av || atom_alloc(ac, av, &allocated) != KERR_NONE) return KERR_GENERIC;
  auto *t = tabOf(model::tabOf(patcherOf(patcher)));
  atom_setlong(*av, t ? t->mode : 0);
  return KERR_NONE;
}

t_zel_err showontabSet(t_object *patcher, t_object *, long ac, t_atom *av) {
  t_object *x = patcherOf(patcher);
  if (!x) return KERR_GENERIC;
  const t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
  t_object *host = nullptr;
  // Mode 0 also takes the parent as host; addTo then only removes the entry. A patcher without an
  // owner keeps the mode with no new host, for a later addtab message to use.
  if (hasOwner(patcher)) host = v == 2 ? jpatcher_get_toppatcher(patcher) : jpatcher_get_parentpatcher(patcher);
  if (host == patcher) host = nullptr;
  PatcherTab *t = ownTab(x, v);
  if (t && host) addTo(t, host);
  return KERR_NONE;
}

t_zel_err rootGet(t_object *patcher, t_object *, long *ac, t_atom **av) {
  char allocated = 0;
  if (!ac || !av || atom_alloc(ac, av, &allocated) != KERR_NONE) return KERR_GENERIC;
  // Read from the patcher's own flag and not from a root entry, so it also answers while there is
  // no tab list.
  atom_setlong(*av, model::showRootOnTab(patcher) ? 1 : 0);
  return KERR_NONE;
}

t_zel_err rootSet(t_object *patcher, t_object *, long ac, t_atom *av) {
  jpatcher_set_showrootpatcherontab(patcher, ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0);
  return KERR_NONE;
}

t_object *tabAt(t_object *patcher, long index) {
  t_linklist *tabs = model::tabsOf(patcherOf(patcher));
  auto *t = tabs ? tabOf(linklist_getindex(tabs, index)) : nullptr;
  return t ? t->tabpatcher : nullptr;
}

t_object *tabByName(t_object *patcher, t_symbol *name) {
  t_linklist *tabs = model::tabsOf(patcherOf(patcher));
  void *found = nullptr;
  if (!tabs || !name) return nullptr;
  // When two tabs share a name, the first in tab order is returned.
  linklist_findfirst(tabs, &found, jpatcher_matchtabname, name);
  auto *t = tabOf(found);
  return t ? t->tabpatcher : nullptr;
}

void addPatcherAttributes(t_class *c) {
  class_addattr(c, attribute_new("showontab", ps_atom, 0, zel::asMethod(showontabGet), zel::asMethod(showontabSet)));
  class_attr_addattr_parse(c, "showontab", "label", ps_symbol, 0, "\"Show on Patcher Tab\"");
  class_attr_addattr_parse(c, "showontab", "style", ps_symbol, 0, "enumindex");
  // The order of the words gives the numbers stored as mode: none is 0, parent 1, top-level 2.
  class_attr_addattr_parse(c, "showontab", "enumvals", ps_atom, 0, "none parent top-level");
  class_attr_addattr_format(c, "showontab", "selfsave", ps_long, 0, "l", (t_atom_long)1);
  class_attr_addattr_parse(c, "showontab", "category", ps_symbol, 0, "View");
  class_addattr(c, attribute_new("showrootpatcherontab", ps_char, 0, zel::asMethod(rootGet), zel::asMethod(rootSet)));
  class_attr_addattr_parse(c, "showrootpatcherontab", "style", ps_symbol, 0, "onoff");
  class_attr_addattr_parse(c, "showrootpatcherontab", "label", ps_symbol, 0, "\"Show Root Patcher on Tab\"");
  class_attr_addattr_format(c, "showrootpatcherontab", "invisible", ps_long, 0, "l", (t_atom_long)1);
}

}  // namespace
}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

void patchertabimpl_initclass(void) {
  if (g_tabClass) return;
  t_class *c = class_new("patchertabimpl", nullptr, zel::asMethod(tabFree), sizeof(PatcherTab), nullptr, 0, 0);
  class_addmethod(c, zel::asMethod(tabNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(tabUpdateName), "updatename", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(tabAdd), "addtab", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(tabRemove), "removetab", atomtype_cant, 0);
  class_addattr(c, attribute_new("tabname", ps_symbol, 514, zel::asMethod(tabnameGet), zel::asMethod(refuse)));
  class_addattr(c, attr_offset_new("tabpatcher", ps_object, 0, nullptr, nullptr, offsetof(PatcherTab, tabpatcher)));
  class_register(ps_nobox, c);
  g_tabClass = c;
}

void jpatcher_register_tab(t_class *c) {
  if (!c) return;
  patchertabimpl_initclass();
  addPatcherAttributes(c);
  class_addmethod(c, zel::asMethod(tabByName), "gettabpatcherbyname", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(tabAt), "gettabpatcherbyindex", atomtype_cant, 0);
}

void jpatcher_addtab(t_object *host, t_object *entry) {
  t_object *x = patcherOf(host);
  if (!x || !tabOf(entry)) return;
  if (!model::tabsOf(x)) {
    t_linklist *list = linklist_new();
    if (!list) return;
    // The list only refers to its entries, so the root entry needs its own free in
    // jpatcher_removetab.
    linklist_flags(list, ownflag_reference);
    // Has to be stored before the next call, which looks for the list and, with the root tab on,
    // comes back into this function to insert the root entry.
    model::setTabs(x, list);
    jpatcher_set_showrootpatcherontab(host, model::showRootOnTab(x));
    // A patcher that heads tabs has its own showontab disabled; jpatcher_removetab enables it
    // again when the list goes.
    object_attr_setdisabled(host, ps_showontab, 1);
  }
  t_linklist *tabs = model::tabsOf(x);
  if (linklist_objptr2index(tabs, entry) < 0) linklist_insert_sorted(tabs, entry, jpatcher_addtab_cmpfun);
  tellViews(host);
}

void jpatcher_removetab(t_object *host, t_object *entry) {
  t_object *x = patcherOf(host);
  PatcherTab *t = tabOf(entry);
  t_linklist *tabs = model::tabsOf(x);
  if (!t || !tabs) return;
  // Taken out before the size is tested, so a root entry being removed is no longer found at index
  // 0 and is not freed under its caller.
  linklist_chuckobject(tabs, entry);
  if (t->host == host) t->host = nullptr;
  auto *own = tabOf(model::tabOf(x));
  // With a root tab and one subpatcher, removing the subpatcher leaves a size of 1 with the root
  // entry at index 0. That entry is freed, the size falls to 0, and the list goes too.
  if (own && linklist_getsize(tabs) == 1 && linklist_getindex(tabs, 0) == own) {
    // Only the root tab is left: the window shows no tab bar.
    linklist_chuckobject(tabs, own);
    // Both links are cleared before the free, so tabFree finds no host to leave and does not come
    // back into this list.
    own->host = nullptr;
    model::setTab(x, nullptr);
    freeobject(&own->ob);
  }
  if (linklist_getsize(tabs) == 0) {
    linklist_chuck(tabs);
    model::setTabs(x, nullptr);
    object_attr_setdisabled(host, ps_showontab, 0);
  }
  tellViews(host);
}

long jpatcher_addtab_cmpfun(void *a, void *b) {
  auto *ta = tabOf(a), *tb = tabOf(b);
  t_object *ba = ta ? ta->box : nullptr, *bb = tb ? tb->box : nullptr;
  if (!ba || !bb) return !ba ? 1 : 0;
  t_rect ra{}, rb{};
  jbox_get_patching_rect(ba, &ra);
  jbox_get_patching_rect(bb, &rb);
  // A box at (20, 90) goes before one at (50, 10) because x decides first; y counts only when x is
  // equal. Two boxes at the same point give 0 both ways.
  return ra.x < rb.x || (ra.x == rb.x && ra.y < rb.y) ? 1 : 0;
}

long jpatcher_matchtabname(void *entry, void *name) {
  PatcherTab *t = tabOf(entry);
  if (!t || !t->tabpatcher || !name) return 0;
  t_object *p = patcherOf(t->tabpatcher);
  if (!p) return 0;
  t_symbol *title = jpatcher_get_title(p);
  // Symbols are unique per text, so comparing pointers compares the names.
  if (title == name) return 1;
  return (!title || title == ps_) && jpatcher_get_name(p) == name ? 1 : 0;
}

void jpatcher_set_showrootpatcherontab(t_object *patcher, long on) {
  t_object *x = patcherOf(patcher);
  if (!x) return;
  // Stored even when there is no list yet: jpatcher_addtab reads the flag when it makes one.
  model::setShowRootOnTab(x, on != 0);
  if (!model::tabsOf(x)) return;
  PatcherTab *t = ownTab(x, on ? 1 : 0);
  if (!t) return;
  leaveHost(t);
  // The list is looked up again because leaving a host can free a list that became empty.
  if (t->mode == 0 || !model::tabsOf(x)) return;
  attachBox(t);
  t->host = patcher;
  jpatcher_addtab(patcher, &t->ob);
}

}  // extern "C"
