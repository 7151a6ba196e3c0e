// Menu definitions: ordered items (command items, submenu items and the
// shared separator) mirrored one for one into a native menu, so an item's
// index always equals its position there; every removal renumbers. Also
// enumerated items, the menu bar definition, popups and the proxy popup.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "uikit/jmenu_internal.h"
#include "uikit/jmenu_testing.h"
#include "uikit/sysmenu.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::uikit::menus {
namespace {

// The menu and bar classes are null until jmenu_initclass has run; the proxy class is registered
// separately by proxyClass on first use.
t_class *s_menu_class = nullptr;
t_class *s_menubar_class = nullptr;
t_class *s_proxy_class = nullptr;
// Never destroyed: a static destructor would drop the records unfreed at
// exit, and a call made during exit would find a dead table.
std::unordered_map<t_symbol *, _jmenu *> &s_jmenu_sym2menu = *new std::unordered_map<t_symbol *, _jmenu *>;
// Set only while jmenu_popup runs with a window. jmenu_update prefers it to the owner its caller
// passes.
t_object *s_jmenu_popuptarget = nullptr;

struct t_jmenubar {
  t_object ob;
  t_symbol *id;
  std::vector<_jmenu *> *menus;
};

// The names array belongs to the caller of jmenu_proxy_popup and is only borrowed. chosen is a
// zero-based index into it, or -1 for no choice.
struct t_menuproxy {
  t_object ob;
  long count;
  t_symbol **names;
  long chosen;
};

// Removes every equal entry and keeps the order of the rest; a null list is ignored.
template <typename T>
void eraseValue(std::vector<T> *v, T value) {
  if (v) v->erase(std::remove(v->begin(), v->end(), value), v->end());
}

// Keeps a list free of duplicates, so a menu that uses a command twice is still recorded once.
template <typename T>
void appendOnce(std::vector<T> *v, T value) {
  if (v && std::find(v->begin(), v->end(), value) == v->end()) v->push_back(value);
}

// Makes only the two lists; jmenu_new fills in the other fields and creates the native menu.
void *menuNew() {
  auto *m = static_cast<_jmenu *>(object_alloc(s_menu_class));
  if (!m) return nullptr;
  m->items = new std::vector<_jmenuitem *>();
  m->holders = new std::vector<_jmenuitem *>();
  return m;
}

// Positions count from 1, as in the native menu. The shared separator ends up with the position of
// its last occurrence, so its index does not identify one place.
void renumber(_jmenu *m) {
  int16_t index = 1;
  for (_jmenuitem *item : *m->items) item->index = index++;
}

// The one place where an item's submenu and that submenu's holders are changed together. A null
// sub only unlinks.
void setSubmenu(_jmenuitem *item, _jmenu *sub) {
  if (item->submenu) eraseValue(item->submenu->holders, item);
  item->submenu = sub;
  if (sub) appendOnce(sub->holders, item);
}

// Kind 1 is a command item, 2 a submenu item and 3 the separator. The new item belongs to no menu
// until jmenu_appenditem takes it.
_jmenuitem *newItem(t_atom_long kind, _jcommand *c) {
  auto *item = static_cast<_jmenuitem *>(object_new(ps_nobox, ps_jmenuitem));
  if (!item) return nullptr;
  item->kind = kind;
  item->command = c;
  item->enabled = 1;
  return item;
}

// Does not touch the menu's list, so removeItem has to run first. The submenu is unlinked, not
// freed.
void freeItem(_jmenuitem *item) {
  if (!item || item == sharedSeparator()) return;
  setSubmenu(item, nullptr);
  freeobject(&item->ob);
}

// Takes the item out of the menu's list and its native item out of the
// native menu.
void removeItem(_jmenu *m, _jmenuitem *item) {
  auto it = std::find(m->items->begin(), m->items->end(), item);
  if (it == m->items->end()) return;
  // The native menu counts from 1, so the item at offset 0 is native item 1. The position is taken
  // before erase makes the iterator invalid.
  const long index = (long)(it - m->items->begin()) + 1;
  m->items->erase(it);
  if (m->native) sysmenu_deleteitem(m->native, index);
  if (item->menu == m) item->menu = nullptr;
}

// Uses item->menu and item->index, so it has to run while both still describe the item's place.
void detachNativeSubmenu(_jmenuitem *item) {
  if (item->menu && item->menu->native) sysmenu_assignsubmenu(item->menu->native, item->index, nullptr);
}

void freeSubmenuOf(_jmenuitem *item, _jcommand *c, bool withPlaceholders);

// Removes what the command put at this item. A submenu item goes entirely, a command item with a
// submenu stays but loses that submenu, and a plain command item goes unless it is a kept
// placeholder. Items of other commands are left alone.
void clearItem(_jmenu *m, _jmenuitem *item, _jcommand *c) {
  if (item->kind == 2 && item->command == c) {
    removeItem(m, item);
    // Read now because freeItem below unlinks the submenu and frees the item.
    _jmenu *sub = item->submenu;
    if (sub) {
      unregisterMenu(sub);
      jmenu_clearcommands(sub, c);
    }
    // Has to come before the test of sub->holders, since it takes this item out of that list.
    freeItem(item);
    // A generated submenu (a folder's) has no other holder: it goes too.
    if (sub && (sub->flags & 0x1) && sub->holders->empty()) freeobject(&sub->ob);
    renumber(m);
  } else if (item->kind == 1 && item->command == c && item->submenu) {
    freeSubmenuOf(item, c, true);
  } else if (item->kind == 1 && item->command == c) {
    // ownSubmenu sets 0x1 on its placeholder and later finds it again by its command, so the
    // generated submenu returns to the same place in the menu.
    if ((c->flags & 0x8) && (item->flags & 0x1)) return;
    // The id record goes before the item is freed, so it cannot be left pointing at freed memory.
    if (item->id) forgetItem(item->id, item);
    removeItem(m, item);
    freeItem(item);
    renumber(m);
  }
}

void freeSubmenuOf(_jmenuitem *item, _jcommand *c, bool withPlaceholders) {
  _jmenu *sub = item->submenu;
  if (!sub) return;
  const t_atom_long flags = c->flags;
  // With 0x8 masked out, clearItem no longer spares items flagged 0x1, so placeholders inside the
  // submenu go too. Flags of 0x9 act as 0x1 for this one call and are then put back.
  if (withPlaceholders) c->flags &= ~(t_atom_long)0x8;
  jmenu_clearcommands(sub, c);
  c->flags = flags;
  unregisterMenu(sub);
  // The native link is cut before the submenu is freed, because jmenu_free disposes of its native
  // menu.
  detachNativeSubmenu(item);
  setSubmenu(item, nullptr);
  freeobject(&sub->ob);
}

_jmenu *makeMenu(t_symbol *id, t_symbol *label, t_symbol *navkeyless, t_atom_long navkey, t_atom_long flags) {
  (void)navkeyless;
  return jmenu_new(id, label, emptySym(), nullptr, nullptr, nullptr, nullptr, nullptr, (long)navkey, (long)flags, 0,
                   nullptr);
}

// The table entry is not erased here: jmenu_free does that through unregisterMenu.
void freeMenuById(t_symbol *id) {
  auto found = s_jmenu_sym2menu.find(id);
  if (found == s_jmenu_sym2menu.end()) return;
  freeobject(&found->second->ob);
}

void *menuUpdateMethod(_jmenu *m, t_object *owner) {
  jmenu_update(m, owner);
  return nullptr;
}

long menuAddenumMethod(_jmenu *m, _jcommand *c, const char *text) { return jmenu_addenum(m, c, text); }

}  // namespace

// ---- registry and classes

void jmenu_initclass() {
  if (s_menu_class) return;
  // With jmenu_free as the free method, freeing a menu object runs the whole teardown. jmenu_new
  // calls menuNew directly instead of going through the class.
  t_class *c = class_new("menu", asMethod(menuNew), asMethod(jmenu_free), sizeof(_jmenu), nullptr, 0);
  class_addmethod(c, asMethod(menuUpdateMethod), "update", atomtype_cant, 0);
  class_addmethod(c, asMethod(menuAddenumMethod), "addenum", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_menu_class = c;
  // A bar holds its list of menus, not the menus.
  t_class *b = class_new("jmenubar", nullptr, asMethod(+[](t_jmenubar *bar) {
                           delete bar->menus;
                           bar->menus = nullptr;
                         }),
                         sizeof(t_jmenubar), nullptr, 0);
  class_register(ps_nobox, b);
  s_menubar_class = b;
}

// A later menu with the same id takes over the entry; the earlier menu stays alive but is no
// longer found by id.
void registerMenu(_jmenu *m) {
  if (m && m->id) s_jmenu_sym2menu[m->id] = m;
}

void unregisterMenu(_jmenu *m) {
  if (!m || !m->id) return;
  auto found = s_jmenu_sym2menu.find(m->id);
  // The entry goes only if it still names this menu. If A and then B were registered under "file",
  // freeing A leaves B findable.
  if (found != s_jmenu_sym2menu.end() && found->second == m) s_jmenu_sym2menu.erase(found);
}

t_object *popupTarget() { return s_jmenu_popuptarget; }

// The free method of "menu": items leave it and are freed (the shared
// separator excepted), generated submenus they hold go with them, and the
// native menu goes last.
void jmenu_free(_jmenu *m) {
  // A null list means the menu has already been torn down, so a second call does nothing.
  if (!m || !m->items) return;
  // Cleared first so the native menu cannot lead back to a record that is being taken apart.
  if (m->native) sysmenu_setreference(m->native, 0, nullptr);
  unregisterMenu(m);
  std::vector<_jmenuitem *> items;
  // Freeing an item or submenu can lead to other menu calls; with the list swapped out they find
  // this menu empty.
  items.swap(*m->items);
  for (_jmenuitem *item : items) {
    // Commands keep plain pointers to the menus that show them. Both lists must drop this one, or
    // a later clear or enumeration would reach freed memory.
    if (item->command) {
      eraseValue(item->command->menus, m);
      eraseValue(item->command->enummenus, m);
    }
    if (item->menu == m) item->menu = nullptr;
    if (item == sharedSeparator()) continue;
    if (item->id) forgetItem(item->id, item);
    _jmenu *sub = item->submenu;
    setSubmenu(item, nullptr);
    // Only the generated submenu under a command item is freed here. It was unlinked first, so its
    // own teardown no longer finds this item among its holders.
    if (sub && item->kind == 1 && (sub->flags & 0x1)) freeobject(&sub->ob);
    freeobject(&item->ob);
  }
  delete m->items;
  m->items = nullptr;
  // Items elsewhere that open this menu live on without a submenu. Their native links are cut
  // here, before the native menu is disposed of.
  for (_jmenuitem *holder : *m->holders) {
    holder->submenu = nullptr;
    if (holder->menu && holder->menu->native) sysmenu_assignsubmenu(holder->menu->native, holder->index, nullptr);
  }
  delete m->holders;
  m->holders = nullptr;
  if (m->native) sysmenu_dispose(m->native);
  m->native = nullptr;
}

// ---- building

void jmenu_addsymarray(_jmenu *m, long count, t_atom *names) {
  // A command is looked up before a menu, so a name that fits both gives the command. An unknown
  // name is reported and skipped, and the rest are still added.
  for (long i = 0; names && i < count; ++i) {
    t_symbol *name = atomName(names + i);
    if (!name) continue;
    if (name == ps_dash) {
      jmenu_addseparator(m);
    } else if (_jcommand *c = jcommand_lookup_imp(name)) {
      jmenu_add(m, c);
    } else if (_jmenu *sub = jmenu_lookup(name)) {
      _jcommand *enabler = isEmpty(sub->enabler) ? nullptr : jcommand_lookup_imp(sub->enabler);
      jmenu_addsubmenu(m, sub, enabler);
    } else {
      object_error(nullptr, "jmenu: %s: reference to undefined command or submenu", name->s_name);
    }
  }
}

// Returns the new item for an ordinary command. An enumerating command gives null even when its
// items were added, so null does not mean failure.
_jmenuitem *jmenu_add(_jmenu *m, _jcommand *c) {
  if (!m || !c) return nullptr;
  // The menu goes into c->menus for an ordinary command and into c->enummenus for an enumerating
  // one. enumerateAll refills only from the second list.
  if (isEmpty(c->enummsg)) appendOnce(c->menus, m);
  if (!isEmpty(c->enummsg)) {
    appendOnce(c->enummenus, m);
    jmenu_enumerate(m, c);
    return nullptr;
  }
  _jmenuitem *item = newItem(1, c);
  if (!item) return nullptr;
  // Id and shortcut are set before the append because jmenu_appenditem hands both to the native
  // menu.
  item->id = nextCommandId(c->message);
  item->shortcut = c->shortcut;
  // Without a given default, the first ordinary command added becomes the menu's default.
  if (!m->defaultcommand) m->defaultcommand = c->message;
  jmenu_appenditem(m, item, c->label->s_name);
  return item;
}

_jmenu *jmenu_fromdictionary(t_dictionary *d) {
  t_atomarray *names = nullptr;
  long count = 0;
  t_atom *atoms = nullptr;
  // If the list cannot be read, count stays 0 and atoms null, and the menu is built empty.
  if (jmenu_platform_getatomarray(d, ps_commands, &names) == 0 && names) atomarray_getatoms(names, &count, &atoms);
  t_symbol *navkey = readSym(d, "navkey", emptySym());
  t_symbol *caption = readSym(d, "caption", nullptr), *downcaption = readSym(d, "downcaption", nullptr);
  // A menu read again replaces the one of its id, which would be lost.
  t_symbol *id = readSym(d, "id", emptySym());
  if (id != emptySym()) freeMenuById(id);
  // The navigation key is the first byte of its text, taken as unsigned so that a byte above 127
  // stays positive: 0xE9 gives 233 rather than -23.
  return jmenu_new(id, symbol_tr(readSym(d, "label", emptySym(), true)),
                   readSym(d, "enabler", emptySym()), readSym(d, "icon", nullptr), readSym(d, "downicon", nullptr),
                   caption ? symbol_tr(caption) : nullptr, downcaption ? symbol_tr(downcaption) : nullptr,
                   readSym(d, "defaultcommand", nullptr), (long)(unsigned char)navkey->s_name[0],
                   (long)readLong(d, "flags", 0), count, atoms);
}

// ---- enumerated items

long jmenu_addenum3(_jmenu *m, _jcommand *c, const char *text, _jmenuitem **out, long enabled) {
  // Cleared before the early returns, so the caller never sees an old pointer when 0 comes back.
  if (out) *out = nullptr;
  if (!m) return 0;
  _jmenuitem *item = newItem(1, c);
  if (!item) return 0;
  // Set before the append, which is where a disabled item is also disabled in the native menu.
  item->enabled = enabled ? 1 : 0;
  item->id = nextCommandId(c ? c->message : nullptr);
  jmenu_appenditem(m, item, text);
  if (out) *out = item;
  return (long)item->id;
}

long jmenu_addenum2(_jmenu *m, _jcommand *c, const char *text, _jmenuitem **out) {
  return jmenu_addenum3(m, c, text, out, 1);
}

namespace {

// Step 3 of filling: a command with flag 0x8 fills a generated submenu of
// its own, held by a placeholder item that later clears keep.
_jmenu *ownSubmenu(_jmenu *m, _jcommand *c) {
  char id[kSubmenuIdBytes];
  // A menu "edit" and a command "recent" give "edit_recent_submenu". The id is the same on every
  // fill, which is how the previous submenu is found and freed below.
  std::snprintf(id, sizeof id, "%s_%s_submenu", m->id ? m->id->s_name : "", c->message->s_name);
  _jmenuitem *holder = nullptr;
  // The first item of this command is reused as the holder, so a refill keeps its place in the
  // menu.
  for (_jmenuitem *item : *m->items)
    if (item->command == c) {
      holder = item;
      break;
    }
  // jmenu_free clears the submenu field of its holders, so the block below only acts when the
  // holder has a submenu that this id did not find.
  freeMenuById(gensym(id));
  if (holder && holder->submenu && holder->submenu != m) {
    _jmenu *old = holder->submenu;
    jmenu_clearcommands(old, c);
    unregisterMenu(old);
    detachNativeSubmenu(holder);
    setSubmenu(holder, nullptr);
    freeobject(&old->ob);
  }
  // Flag 0x1 marks the menu as generated: it is freed along with its item, and jmenu_enumerate
  // refuses to start from it.
  _jmenu *sub = makeMenu(gensym(id), c->label, nullptr, c->navkey, 0x1);
  if (!sub) return nullptr;
  if (holder) {
    setSubmenu(holder, sub);
    if (m->native) sysmenu_assignsubmenu(m->native, holder->index, sub->native);
  } else if (_jmenuitem *item = jmenu_addsubmenu(m, sub, c)) {
    // Added as a submenu item, then turned into kind 1 with flag 0x1, so that clearItem empties
    // and keeps it instead of removing it.
    item->kind = 1;
    item->flags |= 0x1;
  }
  return sub;
}

}  // namespace

void jmenu_enumerate(_jmenu *m, _jcommand *c) {
  // Tested on the menu passed in, before m may become a generated submenu, so enumeration does not
  // nest inside generated menus.
  if (!m || !c || (m->flags & 0x1)) return;
  t_object *target = c->enumtarget ? boundObject(c->enumtarget) : nullptr;
  if (c->flags & 0x8) {
    m = ownSubmenu(m, c);
    if (!m) return;
  }
  t_object *owner = target ? static_cast<t_object *>(object_attr_getobj(target, ps_owner)) : nullptr;
  // The target's owner is asked first if it has the method, and gets itself as an extra first
  // argument. Otherwise the target fills the menu.
  if (owner && hasMethod(owner, c->enummsg)) {
    object_method(owner, c->enummsg, owner, m, c);
  } else if (target) {
    object_method(target, c->enummsg, m, c);
  } else {
    _jmenuitem *standin = nullptr;
    jmenu_addenum2(m, c, "standin", &standin);
    if (standin) standin->flags |= 0x1;
  }
}

void jmenu_clearcommands(_jmenu *m, _jcommand *c) {
  if (!m || !c || !m->items) return;
  // clearItem changes m->items, so the loop walks a copy and checks that each pointer is still in
  // the menu before using it.
  const std::vector<_jmenuitem *> items = *m->items;
  for (_jmenuitem *item : items)
    if (std::find(m->items->begin(), m->items->end(), item) != m->items->end()) clearItem(m, item, c);
  renumber(m);
  // Only the ordinary list drops the menu. It stays in enummenus, so enumerateAll can still fill
  // it after a clear.
  eraseValue(c->menus, m);
}

namespace {

// An enumerating command's menus are its enumeration menus: clearing them
// too keeps a second enumeration from doubling the items.
void clearTopLevel(_jcommand *c) {
  // A merged copy: jmenu_clearcommands erases from c->menus while the loop runs, and a menu in
  // both lists is cleared once.
  std::vector<_jmenu *> menus;
  if (c->menus) menus = *c->menus;
  if (c->enummenus)
    for (_jmenu *m : *c->enummenus) appendOnce(&menus, m);
  for (_jmenu *m : menus) jmenu_clearcommands(m, c);
}

void enumerateAll(_jcommand *c) {
  if (!c->enummenus) return;
  // Copied because each enumeration calls out to the target's method, which may change the list.
  const std::vector<_jmenu *> menus = *c->enummenus;
  for (_jmenu *m : menus) jmenu_enumerate(m, c);
}

}  // namespace

// The messages are gathered first because each refresh rebuilds the menu's items. A command with
// several items here is refreshed once.
void jmenu_invalidate(_jmenu *m, t_object *owner) {
  if (!m || updatesInhibited()) return;
  std::vector<t_symbol *> messages;
  for (_jmenuitem *item : *m->items)
    if (item->command && !isEmpty(item->command->enummsg)) appendOnce(&messages, item->command->message);
  for (t_symbol *message : messages) jmenu_command_invalidate(message, m, owner);
}

// ---- refresh, check marks and enabling by index

void jmenuitem_enable(_jmenuitem *item, long enable) {
  if (!item) return;
  // The record keeps the requested state even while a modal window holds the native item disabled:
  // enabling then stores 1 but shows 0.
  item->enabled = enable != 0;
  if (item->menu && item->menu->native)
    sysmenu_setitem(item->menu->native, item->index, enable != 0 && !jwind_anymodalwindowsactive());
}

void jmenuitem_getcheck(_jmenuitem *item, short *state) {
  if (!state) return;
  *state = 0;
  if (item && item->menu && item->menu->native) sysmenu_getcheck(item->menu->native, item->index, state);
}

// Changes only the native mark, which is also what jmenuitem_getcheck reads; the command's own
// state is left as it is.
void jmenu_checkitem(_jmenu *m, long index, long state) {
  if (m && m->native && index >= 1 && index <= (long)m->items->size()) sysmenu_checkitem(m->native, index, state);
}

void jmenu_enableitem(_jmenu *m, long index, long enable) {
  if (m && index >= 1 && index <= (long)m->items->size()) jmenuitem_enable((*m->items)[(size_t)index - 1], enable);
}

// Searches depth first and returns the first match. An item's own id is tested before its submenu,
// and separators are skipped.
_jmenuitem *jmenu_finditemwithid(_jmenu *m, t_atom_long id) {
  if (!m || !m->items) return nullptr;
  for (_jmenuitem *item : *m->items) {
    if (item->kind == 3) continue;
    if (item->id == id) return item;
    if (item->kind == 2 && item->submenu && item->submenu != m)
      if (_jmenuitem *found = jmenu_finditemwithid(item->submenu, id)) return found;
  }
  return nullptr;
}

// Returns 0 whether or not the id was found.
long jmenu_processitem(_jmenu *m, long id, t_object *window) {
  if (_jmenuitem *item = jmenu_finditemwithid(m, id)) jmenuitem_process(item->command, item, 0, window);
  return 0;
}

// ---- popups

void jmenu_popup(_jmenu *m, t_object *window, long x, long y, t_symbol *) {
  if (!m) return;
  if (window) {
    // Window and target hold only for this popup; both are cleared at the end, even if nothing was
    // chosen.
    jmenu_settargetwind(window);
    s_jmenu_popuptarget = static_cast<t_object *>(object_method(window, ps_getassoc));
  }
  // The native call takes y before x. An id of 0 means there is nothing to process.
  const long id = sysmenu_cmdid_popup(m->native, y, x, 0);
  // Runs before the target is cleared, so an update made while the choice is processed still sees
  // it.
  if (id) jmenu_process(id, window);
  s_jmenu_popuptarget = nullptr;
  jmenu_settargetwind(nullptr);
}

namespace {

// A dash gives a separator, and a leading "(" gives a disabled item without it: "(Cut" shows as a
// disabled "Cut". Null entries are skipped but still count in the index.
void proxyEnumerate(t_menuproxy *p, _jmenu *m, _jcommand *c) {
  for (long i = 0; i < p->count; ++i) {
    t_symbol *name = p->names[i];
    if (!name) continue;
    if (name == ps_dash)
      jmenu_addseparator(m);
    else if (name->s_name[0] == '(')
      jmenu_addenum3(m, c, name->s_name + 1, nullptr, 0);
    else
      jmenu_addenum2(m, c, name->s_name, nullptr);
  }
}

// Turns the chosen text back into an index, also matching names past their leading "(". With equal
// names the first index is reported.
void proxyInvoke(t_menuproxy *p, t_symbol *, long argc, t_atom *argv) {
  t_symbol *text = argc > 0 ? atom_getsym(argv) : nullptr;
  for (long i = 0; text && i < p->count; ++i) {
    t_symbol *name = p->names[i];
    if (name == text || (name && name->s_name[0] == '(' && std::strcmp(name->s_name + 1, text->s_name) == 0)) {
      p->chosen = i;
      return;
    }
  }
}

// Registered on first use. The two methods serve the command that jmenu_proxy_popup sets up: one
// fills the menu, the other records the choice.
t_class *proxyClass() {
  if (s_proxy_class) return s_proxy_class;
  t_class *c = class_new("menu_proxy", nullptr, nullptr, sizeof(t_menuproxy), nullptr, 0);
  class_addmethod(c, asMethod(proxyEnumerate), "enumerate", atomtype_cant, 0);
  class_addmethod(c, asMethod(proxyInvoke), "invoke", atomtype_gimme, 0);
  class_register(ps_nobox, c);
  s_proxy_class = c;
  return c;
}

}  // namespace

namespace {
long s_startups = 0;
}

long startupCount() { return s_startups; }

void jmenu_startup_imp() {
  ++s_startups;
  sysmenu_setbar(sysmenu_getbar());
}

// ---- the menu bar definition

namespace {

t_jmenubar *menubarNew(t_symbol *id, long position, long count, t_atom *names) {
  jmenu_init();
  auto *bar = static_cast<t_jmenubar *>(object_alloc(s_menubar_class));
  if (!bar) return nullptr;
  bar->id = id;
  bar->menus = new std::vector<_jmenu *>();
  for (long i = 0; names && i < count; ++i) {
    t_symbol *name = atomName(names + i);
    // A name without a menu is skipped silently, so the bar may hold fewer menus than names.
    _jmenu *m = name ? jmenu_lookup(name) : nullptr;
    if (!m) continue;
    bar->menus->push_back(m);
    sysmenu_insert(m->native, position);
  }
  return bar;
}

}  // namespace

t_object *jmenubar_fromdictionary(t_dictionary *d, t_symbol *id, t_symbol *listkey) {
  if (!id) id = readSym(d, "id", emptySym());
  t_atomarray *names = nullptr;
  long count = 0;
  t_atom *atoms = nullptr;
  if (jmenu_platform_getatomarray(d, listkey, &names) == 0 && names) atomarray_getatoms(names, &count, &atoms);
  // A list key that begins with an underscore inserts at -1, any other key or none at 0: "_extra"
  // gives -1 and "menus" gives 0.
  const long position = listkey && listkey->s_name[0] == '_' ? -1 : 0;
  return reinterpret_cast<t_object *>(menubarNew(id, position, count, atoms));
}

}  // namespace zel::uikit::menus

using namespace zel::uikit::menus;

extern "C" {

// A null id, label or enabler becomes emptySym, so later code can use these three without a null
// test; icons, captions and the default command may stay null.
_jmenu *jmenu_new(t_symbol *id, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                  t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, long navkey, long flags,
                  long count, t_atom *commands) {
  jmenu_init();
  auto *m = static_cast<_jmenu *>(menuNew());
  if (!m) return nullptr;
  m->id = id ? id : emptySym();
  m->label = label ? label : emptySym();
  m->enabler = enabler ? enabler : emptySym();
  m->icon = icon;
  m->downicon = downicon;
  m->caption = caption;
  m->downcaption = downcaption;
  m->defaultcommand = defaultcommand;
  m->navkey = navkey;
  m->flags = flags;
  // Registered before its commands are added, so code that runs during the fill can look it up. A
  // list that names the menu itself finds it, and jmenu_addsubmenu then refuses it.
  registerMenu(m);
  char title[kTextBytes];
  std::snprintf(title, sizeof title, "%s", m->label->s_name);
  // Has to exist before jmenu_addsymarray runs, because each append writes to the record and the
  // native menu in step.
  m->native = sysmenu_new(nullptr, title);
  sysmenu_setreference(m->native, 0, m);
  jmenu_addsymarray(m, count, commands);
  return m;
}

_jmenu *jmenu_lookup(t_symbol *id) {
  auto found = s_jmenu_sym2menu.find(id);
  return found == s_jmenu_sym2menu.end() ? nullptr : found->second;
}

_jmenuitem *jmenu_addsubmenu(_jmenu *m, _jmenu *submenu, _jcommand *c) {
  if (!m || !submenu || submenu == m) return nullptr;
  _jmenuitem *item = newItem(2, c);
  if (!item) return nullptr;
  setSubmenu(item, submenu);
  jmenu_appenditem(m, item, submenu->label->s_name);
  // The command's list receives the submenu, not the menu that holds the item.
  if (c && isEmpty(c->enummsg)) appendOnce(c->menus, submenu);
  return item;
}

void jmenu_addseparator(_jmenu *m) {
  // One separator object serves all menus, so its menu field only names the menu it was last
  // appended to.
  if (m) jmenu_appenditem(m, sharedSeparator(), "-");
}

void jmenu_appenditem(_jmenu *m, _jmenuitem *item, const char *text) {
  if (!m || !item || !m->items) return;
  // An item belongs to one menu at a time, so it leaves the old one first, and the items behind it
  // there are renumbered. The shared separator is exempt because it may be in many lists at once.
  if (item != sharedSeparator() && item->menu && item->menu != m) {
    _jmenu *was = item->menu;
    removeItem(was, item);
    renumber(was);
  }
  m->items->push_back(item);
  item->menu = m;
  if (item->kind == 3) {
    sysmenu_appendseparator(m->native);
    renumber(m);
    return;
  }
  char buf[kTextBytes];
  std::snprintf(buf, sizeof buf, "%s", text ? text : "");
  // Text that begins with a dash gets a native separator while the record keeps its kind. Both
  // lists still grow by one, so positions keep matching.
  if (buf[0] == '-')
    sysmenu_appendseparator(m->native);
  else
    sysmenu_appendrawitem(m->native, buf);
  // Read after the native append, so it is the new item's position: the fourth item gets 4. The
  // calls below address the native item by it.
  item->index = (int16_t)sysmenu_itemcount(m->native);
  if (item->kind == 2 && item->submenu) sysmenu_assignsubmenu(m->native, item->index, item->submenu->native);
  if (item->kind == 1) {
    sysmenu_cmdid_set(m->native, item->index, (long)item->id);
    const t_jmenushortcut &k = item->shortcut;
    if (k.kind) sysmenu_setshortcut(m->native, (long)item->id, item->index, k.kind, (long)k.key, k.modifiers, k.function);
    if (_jcommand *c = item->command) {
      if (c->state) sysmenu_checkitem(m->native, item->index, 1);
      if (c->flags & 0x200) sysmenu_setheader(m->native, item->index, 1);
      registerItem(item->id, item, c);
      // The command remembers the id of the item appended last, so one shown in two menus carries
      // the id from the later append.
      c->id = item->id;
    }
  }
  if (!item->enabled) sysmenu_setitem(m->native, item->index, 0);
}

void jmenu_update(_jmenu *m, t_object *owner) {
  if (!m || updatesInhibited()) return;
  t_object *who = popupTarget() ? popupTarget() : owner;
  // A copy, so the loop does not depend on the list staying unchanged while commands are updated.
  const std::vector<_jmenuitem *> items = *m->items;
  for (_jmenuitem *item : items) jmenu_updatecommand(item, who);
}

long jmenu_addenum(_jmenu *m, _jcommand *c, const char *text) { return jmenu_addenum2(m, c, text, nullptr); }

// Without a menu, the command's items are cleared from every menu recorded in either of its lists.
void jmenu_clearenums(_jmenu *m, _jcommand *c) {
  if (!c) return;
  if (m)
    jmenu_clearcommands(m, c);
  else
    clearTopLevel(c);
}

void jmenu_command_invalidate(t_symbol *message, _jmenu *m, t_object *owner) {
  _jcommand *c = jcommand_lookup_imp(message);
  if (updatesInhibited() || !c || isEmpty(c->enummsg)) return;
  // When the command is aimed at ps_owner, that symbol is bound to the given owner during the
  // rebuild. The old binding is put back at the end, so the change does not outlast the call.
  const bool swap = owner && c->enumtarget == ps_owner;
  t_object *was = ps_owner->s_thing;
  if (swap) ps_owner->s_thing = owner;
  if (m) {
    // Clearing comes first, otherwise the new items would be added behind the old ones.
    jmenu_clearcommands(m, c);
    jmenu_enumerate(m, c);
  } else {
    clearTopLevel(c);
    enumerateAll(c);
  }
  if (swap) ps_owner->s_thing = was;
}

void jmenu_enumerate_data(_jmenu *m, _jcommand *c, void *, long (*f)(long, void *, char *, void **), void *data,
                          t_hashtab *table) {
  if (!c || !f) return;
  jmenu_clearenums(m, c);
  char name[kTextBytes];
  void *extra = nullptr;
  name[0] = 0;
  // The callback gets 0, 1, 2 and so on, writes each name into the buffer, and ends the list by
  // returning 0.
  for (long index = 0; f(index, data, name, &extra); ++index) {
    name[sizeof name - 1] = 0;
    _jmenuitem *item = nullptr;
    const long id = m ? jmenu_addenum2(m, c, name, &item) : 0;
    // The item's id serves as the table key in place of a symbol. An entry is stored only when the
    // callback supplied an extra object and an item was added.
    if (table && extra && id) hashtab_storeflags(table, reinterpret_cast<t_symbol *>(id), static_cast<t_object *>(extra), 1);
    // Reset for each round, so a callback that sets nothing does not pass on the previous item's
    // values.
    extra = nullptr;
    name[0] = 0;
  }
}

long jmenu_proxy_popup(long count, t_symbol **names, t_object *owner, long x, long y) {
  jmenu_init();
  t_object *window = owner ? static_cast<t_object *>(object_method(owner, ps_getwind)) : nullptr;
  if (!window) return -1;
  auto *p = static_cast<t_menuproxy *>(object_alloc(proxyClass()));
  if (!p) return -1;
  // A negative count, or a missing array, gives an empty list.
  p->count = names ? std::max(0L, count) : 0;
  p->names = names;
  p->chosen = -1;
  t_symbol *bound = ps___jmenu_proxy__;
  t_object *was = bound->s_thing;
  // Binding the symbol to this proxy is what lets the command below, whose target and enumeration
  // target are that symbol, reach it.
  bound->s_thing = &p->ob;
  _jmenu *m = jmenu_new(ps_proxypop, ps_proxypop, emptySym(), nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                        0, 0, nullptr);
  _jcommand *c = jcommand_lookup_imp(ps_invoke);
  // A command left from an earlier popup is reused if it still has this target and message;
  // otherwise one is created.
  if (!c || c->target != bound || c->enummsg != ps_enumerate)
    c = jcommand_new(ps_invoke, ps_Inv, bound, bound, ps_enumerate, emptySym(), emptySym(), emptySym(), 0,
                     0, nullptr, nullptr, nullptr, nullptr, emptySym(), emptySym(), 0, nullptr);
  if (m && c) {
    // The command has an enumeration message, so this call fills the menu from names at once,
    // before it is shown.
    jmenu_add(m, c);
    jmenu_popup(m, window, x, y, nullptr);
  }
  // Read before the proxy is freed; it is still -1 if no item was invoked.
  const long chosen = p->chosen;
  if (m) object_free(m);
  // The old binding returns before the proxy is freed, so the symbol never points at a freed
  // object.
  bound->s_thing = was;
  object_free(p);
  return chosen;
}

void jmenu_startup(void) { jmenu_startup_imp(); }

}  // extern "C"
