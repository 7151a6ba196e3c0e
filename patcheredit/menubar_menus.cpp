// The window half of the menubar box: its script becomes menu definitions
// and commands on a menu bar of its own, put up in place of the standard
// one and taken down again. Everything here runs on the main thread.

#include <algorithm>
#include <string>
#include <vector>

#include "patcheredit/menubar_menus.h"

#include "zel/host/menubar.h"
#include "patcheredit/jpatchercontroller.h"
#include "zel/host/jmenu.h"
#include "uikit/sysmenu.h"
#include "zel/class_registration.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jdialog.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/binbuf.h"
#include "zel/sysmem.h"
#include "zel/jwind.h"
#include "zel/linklist.h"

namespace zel::patcheredit {

// Turns the slots of a menubar box into live menus: each item becomes a command on its slot's
// menu, and the menus go onto a bar that stands in for the standard one. registerMenus hands the
// entry points out through mb::hooks and adds the box's messages. All boxes share the remembered
// bar and the pointer to the box that is up, which putUp sets and takeDown clears, so one box at
// most is up. A script edit runs from text through the editor and back as messages to the box,
// with the bar down while the slots are refilled.
ScriptEditor editScript = jdialog_boxeditorwindow;

namespace {

namespace mb = zel::message::menubar;
namespace um = zel::uikit::menus;

// The bar that was in place before a box put its own up; takeDown puts it back and clears this.
ZelMenuModel *s_remembered = nullptr;
mb::Menubar *s_up = nullptr;  // the box whose menus are up
void takeDown(mb::Menubar *x);

// Slots count from 0 here. The menu is looked up by its symbol on each call, so a menu that does
// not exist gives null rather than a stale pointer.
_jmenu *menuOf(mb::Menubar *x, long slot0) {
  mb::Slot &s = x->slots[slot0];
  return s.menusym ? jmenu_lookup(s.menusym) : nullptr;
}

// Takes off the commands the last build put on the slot's menu.
void clearCommands(mb::Menubar *x, long slot0) {
  mb::Slot &s = x->slots[slot0];
  if (!s.commands) return;
  // The commands come off the menu before the list is emptied, since the list is the record of
  // which ones were added.
  if (_jmenu *m = menuOf(x, slot0))
    for (long k = 0; k < linklist_getsize(s.commands); ++k)
      um::jmenu_clearcommands(m, static_cast<_jcommand *>(linklist_getindex(s.commands, k)));
  linklist_clear(s.commands);
}

void addCommand(mb::Menubar *x, _jmenu *m, mb::MbItem *item) {
  mb::Slot &s = x->slots[item->slot];
  if (!s.commands) {
    s.commands = linklist_new();
    if (!s.commands) return;
    // The list only refers to its commands, so clearing it does not free them.
    linklist_flags(s.commands, ownflag_reference);
  }
  t_symbol *shortcut = nullptr;
  // A character code becomes a one-character symbol, 83 giving "S"; zero means no shortcut.
  if (item->shortcut) shortcut = gensym(std::string(1, static_cast<char>(item->shortcut)).c_str());
  _jcommand *c = um::jcommand_new(symbol_unique(), item->text, ps_menubar, nullptr, nullptr, nullptr, nullptr, shortcut,
                                  0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  if (!c) return;
  linklist_append(s.commands, c);
  _jmenuitem *mi = um::jmenu_add(m, c);
  if (!mi) return;
  if (!item->enabled) um::jmenuitem_enable(mi, 0);
  // Maps the menu item's id back to the box's item. build clears the table first, so it holds ids
  // of the latest build only.
  if (x->table) hashtab_store(x->table, mb::itemKey(mi->id), reinterpret_cast<t_object *>(item));
}

void fillMenu(mb::Menubar *x, long slot0, _jmenu *m) {
  clearCommands(x, slot0);
  t_linklist *items = x->slots[slot0].items;
  for (long k = 0; m && items && k < linklist_getsize(items); ++k) {
    auto *item = static_cast<mb::MbItem *>(linklist_getindex(items, k));
    if (!item) continue;
    // A pending item is added once, even a transient one. With both flags set, the first build
    // adds it and clears pending, and the next build skips it.
    if (item->pending)
      item->pending = 0;
    else if (item->transient)
      continue;
    addCommand(x, m, item);
  }
}

void build(mb::Menubar *x) {
  if (jcommand_lookup(ps_customabout)) {
    _jcommand *standard = jcommand_lookup(ps_about);
    // Falls back to the standard label, so the about text of a box shown earlier does not linger.
    t_symbol *text = x->about ? x->about : (standard ? standard->label : nullptr);
    if (text) jmenu_command_settext(ps_customabout, text->s_name);
  }
  t_dictionary *d = um::jmenu_interface_getdictionary();
  t_dictionary *entry = nullptr;
  if (d && dictionary_getdictionary(d, ps_menubar, reinterpret_cast<t_object **>(&entry)) == 0 && entry)
    x->custombar = um::jmenubar_fromdictionary(entry, symbol_unique(), ps_menus_menubar);
  if (x->table) hashtab_clear(x->table);
  jmenu_command_enable(ps_close, x->closestate == 1);
  fillMenu(x, 1, jmenu_lookup(ps_customfilemenu));
  fillMenu(x, 2, jmenu_lookup(ps_customeditmenu));
  // Menu numbers in messages count from 1 and slots from 0, so user menu 5 is slot 4.
  for (long i = mb::kFirstUserSlot - 1; i < mb::kSlots; ++i) {
    mb::Slot &s = x->slots[i];
    if (!s.init) continue;
    // A menu left from an earlier build is used again; a new one is made only when the lookup
    // finds none.
    _jmenu *m = menuOf(x, i);
    if (!m) {
      const char *title = s.title ? s.title->s_name : "";
      m = jmenu_new(s.menusym, gensym(title), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                    nullptr);
    }
    if (!m) continue;
    fillMenu(x, i, m);
    if (x->custombar) sysmenu_insert(m->native, 0);
  }
  // Without a custom bar the menus are still filled, but none is inserted. The window and help
  // menus go in after the user menus.
  if (!x->custombar) return;
  if (_jmenu *w = jmenu_lookup(ps_windowmenu)) sysmenu_insert(w->native, 0);
  if (_jmenu *h = jmenu_lookup(ps_customhelpmenu)) sysmenu_insert(h->native, 0);
}

void putUp(mb::Menubar *x) {
  if (x->installed) return;
  // One custom bar at a time: another box's menus come down first.
  if (s_up && s_up != x) takeDown(s_up);
  // Read after another box's menus have come down, so it is the standard bar that is remembered
  // and not that box's.
  if (!s_remembered) s_remembered = sysmenu_getbar();
  // A fresh bar: the standard one keeps its menus for when it comes back.
  sysmenu_setbar(nullptr);
  build(x);
  ps_closetarget->s_thing = &x->ob;
  sysmenu_setbar(sysmenu_getbar());
  x->installed = 1;
  s_up = x;
  mb::attach(x);
}

// Detaches even when the menus are not up, and the rest does nothing on a second call.
void takeDown(mb::Menubar *x) {
  mb::detach(x);
  if (!x->installed) return;
  x->installed = 0;
  if (s_up == x) s_up = nullptr;
  if (ps_closetarget->s_thing == &x->ob) ps_closetarget->s_thing = nullptr;
  if (s_remembered) {
    // The box's bar must be destroyed while it is still the current one; after the next call
    // sysmenu_getbar would answer the restored bar.
    sysmenu_destroybar(sysmenu_getbar());
    sysmenu_setbar(s_remembered);
    s_remembered = nullptr;
  }
  if (x->custombar) freeobject(x->custombar);
  x->custombar = nullptr;
}

void freeMenus(mb::Menubar *x) {
  takeDown(x);
  for (long i = 0; i < mb::kSlots; ++i) {
    clearCommands(x, i);
    mb::Slot &s = x->slots[i];
    if (s.commands) freeobject(reinterpret_cast<t_object *>(s.commands));
    s.commands = nullptr;
    // Only user menus are freed, and only after their commands are off. The File and Edit menus
    // lose this box's commands but stay.
    if (i >= mb::kFirstUserSlot - 1)
      if (_jmenu *m = menuOf(x, i)) freeobject(&m->ob);
  }
  if (x->table) hashtab_clear(x->table);
}

// Adds a single item to a menu that already exists; without one, nothing is added here and
// fillMenu takes up the items of the slot's list at the next build.
void addItem(mb::Menubar *x, mb::MbItem *item) {
  if (_jmenu *m = menuOf(x, item->slot)) addCommand(x, m, item);
}

t_object *targetOwner() {
  t_object *w = jmenu_gettargetwind();
  return w ? static_cast<t_object *>(object_method(w, ps_getassoc)) : nullptr;
}

// "checkitem" and "enableitem" menu item state: menu 1 is File, 2 Edit,
// 5 up the user menus; items count from 1.
_jmenu *addressed(mb::Menubar *x, t_atom_long menu) {
  if (menu == 1) return jmenu_lookup(ps_customfilemenu);
  if (menu == 2) return jmenu_lookup(ps_customeditmenu);
  // Menus 3 and 4, and numbers above the box's count, find no menu, so the callers change nothing.
  if (menu >= mb::kFirstUserSlot && menu <= x->count) return menuOf(x, (long)menu - 1);
  return nullptr;
}
void checkItem(mb::Menubar *x, t_atom_long menu, t_atom_long item, t_atom_long state) {
  if (_jmenu *m = addressed(x, menu)) um::jmenu_checkitem(m, (long)item, (long)state);
  if (x->installed) sysmenu_update();
}
void enableItem(mb::Menubar *x, t_atom_long menu, t_atom_long item, t_atom_long state) {
  if (_jmenu *m = addressed(x, menu)) um::jmenu_enableitem(m, (long)item, (long)state);
  if (x->installed) sysmenu_update();
}

t_symbol *poundX() { return ps_pound_X; }

// The box's script as text with newline line ends, or an empty string when a buffer cannot be made
// or holds nothing.
std::string scriptText(mb::Menubar *x) {
  t_binbuf *b = binbuf_new();
  if (!b) return "";
  mb::saveTo(x, b, true);
  std::string text;
  t_handle h = sysmem_newhandle(0);
  t_ptr_size size = 0;
  if (h && binbuf_totext(b, h, &size) == 0 && size) text.assign(*h, size);
  if (h) sysmem_freehandle(h);
  freeobject(reinterpret_cast<t_object *>(b));
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

// Each "#X" message of the text, to the box bound to "#X" now.
void evaluate(const std::string &text) {
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Moves on before parsing, so a message that fails to parse is skipped and the loop still
    // advances. In "#X a 1;#X b" the last message runs to the end of the text.
    start = end + 1;
    long argc = 0;
    t_atom *argv = nullptr;
    if (atom_setparse(&argc, &argv, line.c_str()) != 0 || !argv) continue;
    // Read again for each message, as a message may bind "#X" to something else.
    t_object *target = poundX()->s_thing;
    if (argc >= 2 && atom_getsym(argv) == poundX() && atom_getsym(argv + 1) != ps_ && target)
      object_method_typed(target, atom_getsym(argv + 1), argc - 2, argv + 2, nullptr);
    sysmem_freeptr(argv);
  }
}

// Dirty comes from the undo serial numbers; a script edit is no undo step,
// so the saved number is moved off the top until the next save.
void markChanged(t_object *patcher) {
  t_object *controller = jpatcher_get_controller(patcher);
  if (!controller) return;
  const t_atom_long top = jpatchercontroller_topserialnumber(controller);
  // With both numbers at 7 the saved one becomes 6, and the two differ. If they already differ,
  // the patcher is already changed and the number stays.
  if (jpatchercontroller_getsavedserialnumber(controller) == top)
    jpatchercontroller_setsavedserialnumber(controller, top - 1);
  jpatcher_updatedirty(patcher);
}

void dblclick(mb::Menubar *x) {
  const std::string text = scriptText(x);
  char *out = nullptr;
  x->editing = 1;
  const long result = editScript(&x->ob, nullptr, "menubar script", text.c_str(), 0, &out);
  x->editing = 0;
  // A cancelled edit leaves the slots and the bar as they were.
  if (result != 0 || !out) {
    if (out) sysmem_freeptr(out);
    return;
  }
  const std::string edited = out;
  sysmem_freeptr(out);
  // Only a real change marks the patcher, but unchanged text is replayed into the slots all the
  // same.
  if (edited != text && x->patcher && !object_isnogood(x->patcher)) markChanged(x->patcher);
  // Read before takeDown clears it. The menus must come down first, because putUp returns at once
  // for an installed box and the new script would never be built.
  const bool wasUp = x->installed;
  if (wasUp) takeDown(x);
  // Binds "#X" to this box so that evaluate sends it the script's messages; the binding is undone
  // below only if it is still this box.
  poundX()->s_thing = &x->ob;
  mb::resetSlots(x);
  evaluate(edited);
  if (poundX()->s_thing == &x->ob) poundX()->s_thing = nullptr;
  x->reading = 0;
  if (wasUp) putUp(x);
}

void registerMenus(t_class *c) {
  // The hooks are filled by position, so their order must match the fields of mb::hooks.
  mb::hooks = {putUp, takeDown, freeMenus, targetOwner, addItem};
  class_addmethod(c, zel::asMethod(checkItem), "checkitem", atomtype_long, atomtype_long, atomtype_long, 0);
  class_addmethod(c, zel::asMethod(enableItem), "enableitem", atomtype_long, atomtype_long, atomtype_long, 0);
  class_addmethod(c, zel::asMethod(dblclick), "dblclick", atomtype_cant, 0);
}

// Runs during static initialization; the constant exists only to make the registration call
// happen.
const bool g_hooked = [] {
  register_class_registration_hook("menubar", registerMenus);
  return true;
}();

}  // namespace
}  // namespace zel::patcheredit
