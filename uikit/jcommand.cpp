// Commands: the record, its registries by name and by id, the shortcut
// grammar, the id rule, enabling and checking through the receivers, and
// running a command when its item is chosen. Ids are never handed out
// twice; the id tables point at items and commands that are alive (items
// leave them when they are freed).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "uikit/jmenu_internal.h"
#include "uikit/sysmenu.h"
#include "zel/host/jclue.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::uikit::menus {
namespace {

// Both classes stay null until jmenu_command_classinit has run; commandNew and itemNew allocate
// from them, so it has to come before the first command or item.
t_class *s_command_class = nullptr;
t_class *s_item_class = nullptr;
// Never destroyed: a static destructor would drop the records unfreed at
// exit, and a call made during exit would find a dead table.
std::unordered_map<t_symbol *, _jcommand *> &s_jmenu_sym2cmd = *new std::unordered_map<t_symbol *, _jcommand *>;
std::unordered_map<t_atom_long, _jcommand *> &s_jmenu_id2cmd = *new std::unordered_map<t_atom_long, _jcommand *>;
// Holds one item per id. When several items share an id, as the edit commands' items do, the last
// one registered replaces the others.
std::unordered_map<t_atom_long, _jmenuitem *> &s_jmenu_id2menuitem = *new std::unordered_map<t_atom_long, _jmenuitem *>;
// nextCommandId increments before it returns, so the first id given out is kFirstCommandId + 1.
t_atom_long s_jmenu_command_id = kFirstCommandId;
// While set, jmenu_command_setstate refuses with -1 and refreshSubmenuItem leaves the children of
// a submenu without an enabler alone.
bool s_jmenu_noupdate = false;
_jmenuitem *s_jmenu_separator = nullptr;

void *commandNew() {
  auto *c = static_cast<_jcommand *>(object_alloc(s_command_class));
  return c;
}

// Deletes the lists only; the menus they point at belong elsewhere and live on.
void commandFree(_jcommand *c) {
  jcommand_freewatchers(c);
  delete c->menus;
  delete c->enummenus;
  delete c->checkattrs;
  c->menus = c->enummenus = nullptr;
  c->checkattrs = nullptr;
}

// Items start enabled, so one whose receiver never answers updatecommand stays available.
void *itemNew() {
  auto *item = static_cast<_jmenuitem *>(object_alloc(s_item_class));
  if (item) item->enabled = 1;
  return item;
}

// Id 0 means the item was never registered and has no table entry to remove.
void itemFree(_jmenuitem *item) {
  if (item->id) forgetItem(item->id, item);
}

// Clears the pointer to a menu that is being freed. nativeMenu then gives null for an item without
// its menu, and the code that draws, checks or renames it skips it.
void itemNotify(_jmenuitem *item, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != ps_free) return;
  if (sender == item->menu) item->menu = nullptr;
  if (sender == item->submenu) item->submenu = nullptr;
}

bool modal() { return jwind_anymodalwindowsactive() != 0; }

// The item's place in its native menu, or null.
t_jm *nativeMenu(_jmenuitem *item) { return item && item->menu ? item->menu->native : nullptr; }

// An enable of -1 shows the item's stored state, another value is shown as given. A modal window
// greys the item either way but leaves item->enabled alone, so a refresh after the window closes
// brings the right state back.
void showEnabled(_jmenuitem *item, long enable) {
  if (t_jm *native = nativeMenu(item))
    sysmenu_setitem(native, item->index, !modal() && (enable == -1 ? item->enabled != 0 : enable != 0));
}

// Stores the new state before showing it, except for -1, which only redraws. With enabled at 0,
// passing -1 keeps the item grey, while 1 stores 1 and lights it unless a modal window is up.
void applyEnable(_jmenuitem *item, long enable) {
  if (enable != -1) item->enabled = enable != 0;
  showEnabled(item, enable);
}

// Every item of the command that is in a menu of its menus list.
template <typename F>
void forEachItemOf(_jcommand *c, F f) {
  // The list of menus is copied, so f may change c->menus. The items of each menu are walked in
  // place, so f must not add or remove items there.
  if (!c || !c->menus) return;
  const std::vector<_jmenu *> menus = *c->menus;
  for (_jmenu *m : menus)
    for (_jmenuitem *item : *m->items)
      if (item->kind == 1 && item->command == c) f(item);
}

// Every item registered by id for the command.
template <typename F>
void forEachRegisteredItem(_jcommand *c, F f) {
  // Items are gathered first and visited afterwards, so f may register or forget ids without
  // disturbing the walk over the hash table.
  std::vector<_jmenuitem *> items;
  for (auto &entry : s_jmenu_id2menuitem)
    if (entry.second->command == c) items.push_back(entry.second);
  // The edit commands keep one standard id for all their items, so the id
  // table holds only the last; the command's menus hold them all.
  if (c->menus)
    for (_jmenu *m : *c->menus)
      for (_jmenuitem *item : m->items ? *m->items : std::vector<_jmenuitem *>())
        if (item->command == c && item->id && std::find(items.begin(), items.end(), item) == items.end())
          items.push_back(item);
  for (_jmenuitem *item : items) f(item);
}

t_symbol *translated(t_symbol *s) { return s ? symbol_tr(s) : s; }
t_symbol *translatedOrNone(t_symbol *s) { return s ? symbol_tr(s) : nullptr; }

// The textreplaced mark makes the next refreshCommandItem put the command's label back, so a
// replaced text lasts only until that refresh.
void setItemText(_jmenuitem *item, t_symbol *text) {
  item->textreplaced = 1;
  if (t_jm *native = nativeMenu(item)) sysmenu_settext(native, item->index, text ? text->s_name : "");
}

// Reads the digits after the first capital F: "ctrl-F5" gives 5, "Fx" gives 0, and a text with no
// F or nothing after it gives -1.
int functionNumber(const char *text) {
  const char *f = std::strchr(text, 'F');
  if (!f || std::strlen(f) < 2) return -1;
  return std::atoi(f + 1);
}

}  // namespace

// ---- shared helpers

bool hasMethod(t_object *x, t_symbol *name) {
  // method_false counts as no method; otherwise its result would be taken for a real answer by
  // askUpdateCommand.
  method m = x ? object_getmethod(x, name) : nullptr;
  return m && m != asMethod(method_false);
}

t_object *boundObject(t_symbol *name) { return name ? name->s_thing : nullptr; }

// An "owner" target is whatever the caller passes, possibly null. Other names are looked up at
// each call, so a receiver may be bound or unbound at any time.
t_object *receiverFor(_jcommand *c, t_object *owner) {
  if (c->target == ps_owner) return owner;
  return boundObject(c->target);
}

// Has three outcomes: -1 for no answer, 0 for disabled, anything else for enabled. Callers treat
// -1 differently: refreshCommandItem keeps the old state, refreshByOwner enables the item.
long askUpdateCommand(t_object *receiver, t_symbol *message) {
  if (!receiver || !hasMethod(receiver, ps_updatecommand)) return -1;
  t_atom_long scratch = 0;
  return (long)(intptr_t)object_method(receiver, ps_updatecommand, message, &scratch);
}

// Accepts a symbol, or an object whose getptr method gives its text. That text is interned, so the
// returned symbol does not depend on the object staying alive.
t_symbol *atomName(const t_atom *a) {
  if (!a) return nullptr;
  if (a->a_type == atomtype_sym) return a->a_w.w_sym;
  if (a->a_type == atomtype_obj && a->a_w.w_obj && hasMethod(a->a_w.w_obj, ps_getptr)) {
    const char *text = static_cast<const char *>(object_method(a->a_w.w_obj, ps_getptr));
    return text ? gensym(text) : nullptr;
  }
  return nullptr;
}

// ---- registries

void jmenu_command_classinit() {
  if (s_command_class) return;
  t_class *c = class_new("command", asMethod(commandNew), asMethod(commandFree), sizeof(_jcommand), nullptr, 0);
  class_obexoffset_set(c, offsetof(_jcommand, obex));
  class_register(ps_nobox, c);
  s_command_class = c;
  t_class *i = class_new("jmenuitem", asMethod(itemNew), asMethod(itemFree), sizeof(_jmenuitem), nullptr, 0);
  class_addmethod(i, asMethod(itemNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, i);
  s_item_class = i;
  // Has to follow the assignment of s_item_class, which itemNew allocates from. Kind 3 marks a
  // separator; kind 1 is a command item and kind 2 a submenu.
  s_jmenu_separator = static_cast<_jmenuitem *>(itemNew());
  s_jmenu_separator->kind = 3;
}

_jmenuitem *sharedSeparator() { return s_jmenu_separator; }
bool updatesInhibited() { return s_jmenu_noupdate; }

void registerCommand(_jcommand *c) { s_jmenu_sym2cmd[c->message] = c; }

// Writes both tables together, so that a chosen id leads to its command as well as to the item's
// text, check mark and value.
void registerItem(t_atom_long id, _jmenuitem *item, _jcommand *c) {
  s_jmenu_id2cmd[id] = c;
  s_jmenu_id2menuitem[id] = item;
}

// Acts only if the id still leads to this very item. If items A and B share 0x1004 and B
// registered last, freeing A finds B and changes nothing, so the id keeps working for B.
void forgetItem(t_atom_long id, _jmenuitem *item) {
  auto found = s_jmenu_id2menuitem.find(id);
  if (found == s_jmenu_id2menuitem.end() || found->second != item) return;
  s_jmenu_id2menuitem.erase(found);
  // The command entry goes only if it is this item's command. The pointer is compared, not
  // followed.
  auto cmd = s_jmenu_id2cmd.find(id);
  if (cmd != s_jmenu_id2cmd.end() && cmd->second == item->command) s_jmenu_id2cmd.erase(cmd);
}

// The standard edit commands get the same fixed id at every call, while other commands get a fresh
// one each time, even for the same message.
t_atom_long nextCommandId(t_symbol *message) {
  if (int standard = jmenu_jucecommandid(message)) return standard;
  return ++s_jmenu_command_id;
}

// Symbols are interned, so comparing pointers compares texts. The ids are those JUCE uses for its
// standard edit commands; 0 means the message is not one of them.
int jmenu_jucecommandid(t_symbol *message) {
  static const std::pair<const char *, int> kStandard[] = {{"cut", 0x1003},       {"copy", 0x1004},
                                                           {"paste", 0x1005},     {"selectall", 0x1006},
                                                           {"undo", 0x1008},      {"redo", 0x1009}};
  if (!message) return 0;
  for (auto &entry : kStandard)
    if (message == gensym(entry.first)) return entry.second;
  return 0;
}

_jcommand *jcommand_fromid(long id) {
  auto found = s_jmenu_id2cmd.find(id);
  return found == s_jmenu_id2cmd.end() ? nullptr : found->second;
}

_jmenuitem *jmenuitem_fromid(long id) {
  auto found = s_jmenu_id2menuitem.find(id);
  return found == s_jmenu_id2menuitem.end() ? nullptr : found->second;
}

// Passes on the item's index in its menu, not the id. Nothing is sent for an unknown id or when no
// object is bound to the menubar symbol.
void interface_menubar_process(long id) {
  _jmenuitem *item = jmenuitem_fromid(id);
  t_object *menubar = ps_menubar->s_thing;
  if (item && menubar) object_method(menubar, ps_windowmenuindex, (void *)(intptr_t)item->index);
}

// ---- shortcuts

void jmenu_parseshortcut(t_symbol *text, t_jmenushortcut *out) {
  *out = {};
  const char *t = text ? text->s_name : "";
  if (!t[0]) return;
  // Modifiers are found by substring, so their order and the separators do not matter, but case
  // does: "shift-ctrl-s" gives 1 | 4 = 5.
  if (std::strstr(t, "shift")) out->modifiers |= 1;
  if (std::strstr(t, "alt") || std::strstr(t, "opt")) out->modifiers |= 2;
  if (std::strstr(t, "ctrl")) out->modifiers |= 4;
  // A capital F counts as a function key only when something follows it. "ctrl-F5" becomes kind 2,
  // function 5, modifiers 4, while "ctrl-F" falls through to the ordinary key F. If no positive
  // number follows, kind stays 0.
  if (std::strchr(t, 'F') && std::strlen(std::strchr(t, 'F')) >= 2) {
    const int n = functionNumber(t);
    if (n > 0) {
      out->kind = 2;
      out->key = 16;
      out->function = (int16_t)n;
    }
    return;
  }
  out->kind = 1;
  if (std::strstr(t, "del")) {
    out->key = 9;
    out->glyph = 23;
  } else {
    // The key is the last character, so "ctrl-s" gives 115. The signed char cast makes bytes above
    // 127 negative on every platform.
    out->key = (t_atom_long)(signed char)t[std::strlen(t) - 1];
  }
}

// A null or empty text clears the shortcut, so reading a command again without one removes the old
// one.
void jcommand_setshortcut(_jcommand *c, const char *text) {
  if (text && text[0])
    jmenu_parseshortcut(gensym(text), &c->shortcut);
  else
    c->shortcut = {};
}

// ---- making commands

_jcommand *jcommand_new(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                        t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut, long flags,
                        long navkey, t_symbol *icon, t_symbol *downicon, t_symbol *caption, t_symbol *downcaption,
                        t_symbol *cluename, t_symbol *color, long attrcount, t_atom *attrs) {
  jmenu_init();
  if (!message) return nullptr;
  // A name read again updates its command in place: menus, toolbars and
  // watchers hold the command itself, and a replaced one would be lost.
  _jcommand *c = jcommand_lookup_imp(message);
  const bool again = c != nullptr;
  if (again) {
    cpost("jcommand_new: duplicate command for %s\n", message->s_name);
    // Only this list is dropped on a repeat. The menus and enummenus lists are kept, because the
    // items already shown are reached through them.
    delete c->checkattrs;
    c->checkattrs = nullptr;
  } else {
    c = static_cast<_jcommand *>(commandNew());
    if (!c) return nullptr;
  }
  c->message = message;
  // Missing texts become the empty symbol, so later code can read s_name without a null test, as
  // refreshCommandItem does with the label. The enumtarget, icons and captions may stay null.
  c->label = label ? label : emptySym();
  c->target = target ? target : ps_zel;
  c->enumtarget = enumtarget;
  c->enummsg = enummsg ? enummsg : emptySym();
  c->invmsg = invmsg ? invmsg : emptySym();
  c->invlabel = invlabel ? invlabel : emptySym();
  c->icon = icon;
  c->downicon = downicon;
  c->caption = caption;
  c->downcaption = downcaption;
  c->cluename = cluename ? cluename : emptySym();
  c->color = color ? color : emptySym();
  c->flags = flags;
  c->navkey = navkey;
  jcommand_setshortcut(c, shortcut ? shortcut->s_name : "");
  // Bit 0x10 of the flags is the starting state: flags 0x11 give 1, flags 0x01 give 0. A repeated
  // definition resets the state too.
  c->state = (flags >> 4) & 1;
  // From here on the menus list exists, even if empty; jmenu_command_setstate relies on that and
  // does not test it. The enummenus list is made only for a command with an enummsg.
  if (!c->menus) c->menus = new std::vector<_jmenu *>();
  if (!isEmpty(c->enummsg) && !c->enummenus) c->enummenus = new std::vector<_jmenu *>();
  for (long i = 0; attrs && i < attrcount; ++i)
    if (attrs[i].a_type == atomtype_obj && attrs[i].a_w.w_obj &&
        object_classname(attrs[i].a_w.w_obj) == ps_dictionary)
      jcommand_addattr_fromdictionary(c, reinterpret_cast<t_dictionary *>(attrs[i].a_w.w_obj));
  if (!again) registerCommand(c);
  return c;
}

void jcommand_fromdictionary(t_dictionary *d) {
  t_symbol *message = readSym(d, "message", nullptr);
  if (isEmpty(message)) return;  // a record without a name cannot be found
  // The navigation key is the first byte of this text, read as unsigned so that it cannot be
  // negative; an empty text gives 0.
  t_symbol *navkey = readSym(d, "navkey", emptySym());
  long attrcount = 0;
  t_atom *attrs = nullptr;
  t_atomarray *attrarray = nullptr;
  if (dictionary_getatomarray(d, ps_attributes, reinterpret_cast<t_object **>(&attrarray)) == 0 && attrarray)
    atomarray_getatoms(attrarray, &attrcount, &attrs);
  // Labels are translated before they are stored. jmenuitem_process later compares the text shown
  // in the menu with invlabel, so both have to be in the same language.
  jcommand_new(message, translated(readSym(d, "label", emptySym(), true)), readSym(d, "target", ps_zel),
               readSym(d, "enumtarget", nullptr), readSym(d, "enummsg", emptySym()), readSym(d, "invmsg", emptySym()),
               translated(readSym(d, "invlabel", emptySym(), true)), readSym(d, "shortcut", emptySym(), true),
               (long)readLong(d, "flags", 0, true), (long)(unsigned char)navkey->s_name[0],
               readSym(d, "icon", nullptr), readSym(d, "downicon", nullptr),
               translatedOrNone(readSym(d, "caption", nullptr)), translatedOrNone(readSym(d, "downcaption", nullptr)),
               readSym(d, "cluename", emptySym()), readSym(d, "color", emptySym()), attrcount, attrs);
}

_jcommand *jcommand_lookup_imp(t_symbol *message) {
  auto found = s_jmenu_sym2cmd.find(message);
  return found == s_jmenu_sym2cmd.end() ? nullptr : found->second;
}

// ---- per-command attributes whose values follow check marks

namespace {

// Matching items: command items of this command whose text (for "name"
// and "number") or 0-based position (for "index") matches the value.
void checkMatching(_jcommand *c, t_symbol *type, const t_atom *value, long check) {
  if (!c->menus || !value) return;
  for (_jmenu *m : *c->menus) {
    // The position counts every entry, separators and submenus included, because it advances
    // before the test that skips them. In a menu of command item, separator, command item, the
    // last has index 2.
    long position = 0;
    for (_jmenuitem *item : *m->items) {
      const long here = position++;
      t_jm *native = m->native;
      if (item->kind != 1 || item->command != c || !native) continue;
      // The text comes from the native menu rather than the label, so it is the text the item
      // shows at that moment that has to match.
      char text[kTextBytes] = "";
      sysmenu_gettext(native, item->index, text, sizeof text);
      bool match = false;
      if (type == ps_name) {
        match = value->a_type == atomtype_sym && std::strcmp(text, value->a_w.w_sym->s_name) == 0;
      } else if (type == ps_number) {
        // Only a leading number counts: "12 pt" matches 12. The end != text test keeps a text
        // without a number, such as "Other", from being read as 0.
        char *end = nullptr;
        const long n = std::strtol(text, &end, 10);
        match = end != text && n == (long)atom_getlong(value);
      } else {
        match = here == (long)atom_getlong(value);
      }
      if (match) sysmenu_checkitem(native, item->index, check);
    }
  }
}

// checkMatching follows the value's symbol pointer for type "name", so other values must be
// stopped here. That includes the number 0 each attribute starts with; for "number" and "index" 0
// is an ordinary value.
bool usable(t_symbol *type, const t_atom *value) {
  return type != ps_name || (value->a_type == atomtype_sym && !isEmpty(value->a_w.w_sym));
}

// Unchecks the items that match the value the command still holds, then checks those that match
// the new one. When a "number" attribute goes from 10 to 12, the item "10" loses its mark and "12"
// gains it. It has to run before the new value is stored.
t_zel_err followValue(_jcommand *c, t_object *attr, long argc, t_atom *argv, t_symbol *type) {
  t_symbol *name = static_cast<t_symbol *>(object_method(attr, ps_getname));
  long count = 0;
  t_atom *old = nullptr;
  if (name && object_attr_getvalueof(c, name, &count, &old) == 0 && count > 0 && old) {
    if (usable(type, old)) checkMatching(c, type, old, 0);
  }
  // The value was returned in memory allocated for this call, so it is freed here, whether or not
  // it was usable.
  if (old) sysmem_freeptr(old);
  if (argc > 0 && argv && usable(type, argv)) checkMatching(c, type, argv, 1);
  return 0;
}

}  // namespace

t_zel_err jcommand_attr_setbyname(_jcommand *c, t_object *attr, long argc, t_atom *argv) {
  return followValue(c, attr, argc, argv, ps_name);
}
t_zel_err jcommand_attr_setbynumber(_jcommand *c, t_object *attr, long argc, t_atom *argv) {
  return followValue(c, attr, argc, argv, ps_number);
}
t_zel_err jcommand_attr_setbyindex(_jcommand *c, t_object *attr, long argc, t_atom *argv) {
  return followValue(c, attr, argc, argv, ps_index);
}

void jcommand_addattr_fromdictionary(_jcommand *c, t_dictionary *d) {
  t_symbol *name = readSym(d, "name", nullptr);
  t_symbol *type = readSym(d, "type", emptySym());
  if (isEmpty(name)) return;
  t_object *attr = attribute_new(name->s_name, ps_atom, 0x303, nullptr, nullptr);
  if (!attr || object_addattr(c, attr) != 0) return;
  // The starting 0 is stored before a filter is attached. The other way round, an "index"
  // attribute would check the item at position 0 as soon as it was made.
  t_atom zero;
  atom_setlong(&zero, 0);
  object_attr_setvalueof(c, name, 1, &zero);
  // The type chooses how values are matched to items; an attribute of another type is kept but
  // moves no check marks.
  if (type == ps_name) attr_addfilterset_proc(attr, asMethod(jcommand_attr_setbyname));
  if (type == ps_number) attr_addfilterset_proc(attr, asMethod(jcommand_attr_setbynumber));
  if (type == ps_index) attr_addfilterset_proc(attr, asMethod(jcommand_attr_setbyindex));
}

// ---- enabling and refreshing

void jcommand_enable(_jcommand *c, long enable) {
  forEachItemOf(c, [enable](_jmenuitem *item) { applyEnable(item, enable); });
}

long jcommand_getenable(_jcommand *c, t_object *owner) {
  return c ? askUpdateCommand(receiverFor(c, owner), c->message) : -1;
}

void jmenu_inhibitupdates(long flag) { s_jmenu_noupdate = flag != 0; }
long jmenu_updatesinhibited() { return s_jmenu_noupdate ? 1 : 0; }

namespace {

void refreshCommandItem(_jmenuitem *item, t_object *owner) {
  _jcommand *c = item->command;
  // Items in a menu with flag 0x1 are left as they are: neither text nor enabled state is
  // refreshed.
  if (!c || (item->menu && (item->menu->flags & 0x1))) return;
  if (item->textreplaced) {
    item->textreplaced = 0;
    if (t_jm *native = nativeMenu(item)) sysmenu_settext(native, item->index, c->label->s_name);
  }
  const long result = askUpdateCommand(receiverFor(c, owner), c->message);
  // No answer leaves the stored state as it was, so a state set through jmenu_command_enable
  // survives for receivers without updatecommand.
  if (result != -1) item->enabled = result != 0;
  showEnabled(item, -1);
}

// A submenu item enabled by the owner's answer for a command of target "owner".
bool refreshByOwner(_jmenuitem *item, _jcommand *c, t_object *owner) {
  // Returns true when the owner's answer has settled the item, false when the caller has to find
  // another way.
  if (!c || !owner || c->target != ps_owner) return false;
  item->enabled = askUpdateCommand(owner, c->message) != 0;
  showEnabled(item, -1);
  return true;
}

// Tries the item's own command first, then the command named by the submenu's enabler. Without an
// enabler the submenu item keeps its state and its children are refreshed instead.
void refreshSubmenuItem(_jmenuitem *item, t_object *owner, int depth) {
  if (refreshByOwner(item, item->command, owner)) return;
  _jmenu *sub = item->submenu;
  if (!sub) return;
  if (isEmpty(sub->enabler)) {
    // The depth limit ends the recursion even if a submenu contains itself.
    if (s_jmenu_noupdate || depth > 32) return;
    t_object *who = popupTarget() ? popupTarget() : owner;
    // The list is copied because refreshing a child calls into its receiver, which may change the
    // menu during the walk.
    const std::vector<_jmenuitem *> items = *sub->items;
    for (_jmenuitem *child : items) {
      if (child->kind == 2)
        refreshSubmenuItem(child, who, depth + 1);
      else if (child->kind == 1)
        refreshCommandItem(child, who);
    }
    return;
  }
  // The enabler is the message name of a command. If no such command is registered, the lookup
  // gives null and the item stays unchanged.
  refreshByOwner(item, jcommand_lookup_imp(sub->enabler), owner);
}

}  // namespace

void jmenu_updatecommand(_jmenuitem *item, t_object *owner) {
  if (!item) return;
  if (item->kind == 1) refreshCommandItem(item, owner);
  if (item->kind == 2) refreshSubmenuItem(item, owner, 0);
}

// ---- running

short jmenuitem_process(_jcommand *c, _jmenuitem *item, long id, t_object *window) {
  // The item may be null, since jmenu_command_setid can give an id to a command without one; the
  // text then stays empty. A return of -1 means no receiver was found and nothing was sent.
  if (!c) return -1;
  char text[kTextBytes] = "";
  if (t_jm *native = nativeMenu(item)) sysmenu_gettext(native, item->index, text, sizeof text);
  t_object *receiver = nullptr;
  if (c->target == ps_window)
    receiver = window;
  else if (c->target == ps_owner && window)
    receiver = static_cast<t_object *>(object_method(window, ps_getassoc));
  else
    receiver = boundObject(c->target);
  if (!receiver) return -1;
  // The target window is set only for the length of the call and cleared at the end. A return
  // added in between would leave it set.
  jmenu_settargetwind(window);
  t_atom argv[4];
  // Commands a class registers answer through a result atom.
  t_atom result;
  atom_setlong(&result, 0);
  // Flag 0x1 makes a toggle: the receiver gets the opposite of the item's check mark, 0 when
  // checked and 1 when not. The mark itself is not changed here. Unless flag 0x2 is set, the
  // object bound to ps_zel is told that options changed. Without an item nothing is sent.
  if (c->flags & 0x1) {
    if (item) {
      short checked = 0;
      if (t_jm *native = nativeMenu(item)) sysmenu_getcheck(native, item->index, &checked);
      atom_setlong(argv, checked ? 0 : 1);
      object_method_typed(receiver, c->message, 1, argv, &result);
      if (!(c->flags & 0x2))
        if (t_object *app = boundObject(ps_zel)) object_method_typed(app, ps_optionsdirty, 0, nullptr, nullptr);
    }
  } else if (isEmpty(c->enummsg)) {
    // An item showing invlabel, as after jmenu_command_invert, sends invmsg instead of the usual
    // message. Both need to be set for this.
    t_symbol *selector = c->message;
    if (!isEmpty(c->invmsg) && !isEmpty(c->invlabel) && std::strcmp(text, c->invlabel->s_name) == 0)
      selector = c->invmsg;
    atom_setlong(argv, id);
    object_method_typed(receiver, selector, 1, argv, &result);
  } else {
    // An enumerated item sends its text, its id, the command's argument if there is one, and the
    // item's value. That makes three or four atoms, which is all argv holds, and the value is last
    // in both cases.
    long argc = 0;
    atom_setsym(argv + argc++, gensym(text));
    atom_setlong(argv + argc++, id);
    if (c->argument) atom_setsym(argv + argc++, c->argument);
    atom_setlong(argv + argc++, item ? item->value : 0);
    object_method_typed(receiver, c->message, argc, argv, &result);
  }
  jmenu_settargetwind(nullptr);
  return 0;
}

long jmenu_showcmdclue(long id) {
  _jcommand *c = jcommand_fromid(id);
  if (!c) return 0;
  // The clue is looked up by cluename, or by the message when there is none. If no text is found,
  // the clue on show is cleared so that it does not seem to describe this command.
  t_symbol *name = isEmpty(c->cluename) ? c->message : c->cluename;
  t_symbol *title = nullptr, *text = nullptr;
  if (!links::jclue_getmessage(ps_commands, name, &title, &text) || isEmpty(text)) {
    links::jclue_clear();
    return 0;
  }
  if (isEmpty(title)) title = c->label;
  links::jclue_writetext(0, title->s_name, text->s_name);
  return 0;
}

}  // namespace zel::uikit::menus

using namespace zel::uikit::menus;

extern "C" {

_jcommand *jcommand_lookup(t_symbol *message) { return jcommand_lookup_imp(message); }

// An id already in use is refused without a message. The item table is not touched, so
// jmenuitem_fromid finds nothing for the id until an item registers it.
void jmenu_command_setid(t_symbol *message, long id) {
  _jcommand *c = jcommand_lookup_imp(message);
  if (!c || jcommand_fromid(id)) return;
  c->id = id;
  s_jmenu_id2cmd[id] = c;
}

long jmenu_command_enable(t_symbol *message, long enable) {
  _jcommand *c = jcommand_lookup_imp(message);
  if (!c) return -1;
  jcommand_enable(c, enable);
  return 0;
}

// Reaches items through the id table, so items without an entry of their own there are passed
// over.
long jmenu_command_enableall_fortarget(t_symbol *target, long enable) {
  std::vector<_jmenuitem *> items;
  for (auto &entry : s_jmenu_id2menuitem)
    if (entry.second->command && entry.second->command->target == target) items.push_back(entry.second);
  for (_jmenuitem *item : items) applyEnable(item, enable);
  return 0;
}

long jmenu_command_setstate(t_symbol *message, long state) {
  _jcommand *c = jcommand_lookup_imp(message);
  if (!c || s_jmenu_noupdate) return -1;
  if (state != c->state) {
    c->state = state;
    // The menus are updated only when the state really changes and the command is in one. The loop
    // below sets the marks regardless, so items added since the last call also get theirs.
    if (!c->menus->empty()) sysmenu_update();
  }
  forEachRegisteredItem(c, [state](_jmenuitem *item) {
    if (t_jm *native = nativeMenu(item)) sysmenu_checkitem(native, item->index, state != 0);
  });
  return 0;
}

long jmenu_command_getstate(t_symbol *message, long *state) {
  _jcommand *c = jcommand_lookup_imp(message);
  if (!c) return -1;
  if (state) *state = (long)c->state;
  return 0;
}

long jmenu_command_settext(t_symbol *message, const char *text) {
  _jcommand *c = jcommand_lookup_imp(message);
  if (!c) return -1;
  // The text is cut to kTextBytes - 1 characters, and null gives an empty text.
  char buf[kTextBytes];
  std::snprintf(buf, sizeof buf, "%s", text ? text : "");
  t_symbol *s = gensym(buf);
  forEachRegisteredItem(c, [s](_jmenuitem *item) { setItemText(item, s); });
  return 0;
}

long jmenu_command_invert(t_symbol *message, long inverse) {
  _jcommand *c = jcommand_lookup_imp(message);
  if (!c) return -1;
  // The direction is not stored on the command; jmenuitem_process recognises an inverted item by
  // its text alone.
  t_symbol *s = inverse ? c->invlabel : c->label;
  forEachRegisteredItem(c, [s](_jmenuitem *item) { setItemText(item, s); });
  return 0;
}

short jmenu_process(long id, t_object *window) {
  _jcommand *c = jcommand_fromid(id);
  if (!c) return -1;
  eventcontext_begin(2, 256, 0, window);
  // The result is kept in a variable so that eventcontext_end runs before the return, also when
  // the command could not be run.
  const short result = jmenuitem_process(c, jmenuitem_fromid(id), id, window);
  eventcontext_end();
  return result;
}

long jmenu_inhibitupdates_get(void) { return jmenu_updatesinhibited(); }

}  // extern "C"
