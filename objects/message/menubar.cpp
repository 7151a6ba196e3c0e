// menubar: a patcher's own File, Edit and user menus, described by a
// script of "#X" messages stored after the box. This file holds the script,
// the item table and saving; the editing layer adds the methods that put
// the menus on a window (a class-registration hook), so nothing here needs
// the toolkit.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "objects/message/message_internal.h"
#include "objects/message/menubar_internal.h"
#include "zel/binbuf.h"
#include "zel/class_registration.h"
#include "zel/defer.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/linklist.h"
#include "zel/sysmem.h"

namespace zel::message::menubar {

// Keeps a menubar box's script from loading to saving and turns menu commands into numbers at its
// outlets. While a script is read the box is bound to ps_pound_X; doAbout must come first, as it
// sets the reading flag that menutitle, item, file and edit require, and doEnd ends the script.
// Slots own their items through lists, while the table only finds them by identifier. One shared
// receiver passes commands to the boxes in s_attached, and doNotify picks the outlet. Window work
// goes through these hooks, which start null and are tested before use.
WindowHooks hooks{nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

t_class *s_class = nullptr;
t_class *s_receiverClass = nullptr;
t_object *s_receiver = nullptr;
// Borrowed pointers without duplicates. menubarFree takes its box out, so a freed box is never
// told anything.
std::vector<Menubar *> s_attached;

// Space, control characters and bytes above 0x7e are excluded, so no part of a multi-byte
// character can pass for a shortcut.
bool isPrintable(unsigned char c) { return c > 0x20 && c < 0x7f; }

// The atoms as one text, bounded.
std::string joined(long argc, t_atom *argv) {
  if (argc <= 0 || !argv) return "";
  long size = 0;
  char *text = nullptr;
  if (atom_gettext(argc, argv, &size, &text, atomtext_rawsymbols | atomtext_noescapes) != 0 || !text) return "";
  std::string s(text);
  // atom_gettext allocated this buffer for the caller, so it is copied and freed here.
  sysmem_freeptr(text);
  return s;
}

// Puts a slot back to its starting state without touching its outlet, since resetSlots also calls
// this on a live box. menusym is set only for slots 2 and 3; the others keep the unique symbol
// from menubarNew.
void setUpSlot(Menubar *x, long i) {
  Slot &s = x->slots[i];
  s.items = nullptr;
  s.commands = nullptr;
  s.title = nullptr;
  s.display = nullptr;
  s.init = 0;
  // The cases use the 1-based numbers of the script. Slots 1 to 4 are fixed menus and count as
  // initialized at once; a user slot stays at 0 until its menutitle arrives, and refuses items
  // before that.
  switch (i + 1) {
    case 1:
      s.display = ps_Application;
      s.init = 1;
      break;
    case 2:
      s.title = ps_customfile;
      s.display = ps_File;
      s.menusym = ps_customfilemenu;
      s.init = 1;
      break;
    case 3:
      s.title = ps_customedit;
      s.display = ps_Edit;
      s.menusym = ps_customeditmenu;
      s.init = 1;
      break;
    case 4:
      s.display = ps_Window;
      s.init = 1;
      break;
    default:
      break;
  }
}

// With the smallest count, 4, no number passes, because user slots start at 5.
bool userSlotOk(Menubar *x, t_atom_long n) { return n >= kFirstUserSlot && n <= x->count; }

// Every item is made here, whether read from a script or appended later. slot0 is 0-based, while
// number is what the outlet sends when the item is chosen. Returns null when memory runs out,
// leaving the slot's existing items as they were.
MbItem *addItem(Menubar *x, long slot0, t_atom_long number, long argc, t_atom *argv, bool transient) {
  Slot &s = x->slots[slot0];
  if (!s.items) {
    s.items = linklist_new();
    if (!s.items) return nullptr;
    // Items are plain sysmem blocks rather than objects, and the list owns them as such.
    linklist_flags(s.items, ownflag_memory);
  }
  auto *item = static_cast<MbItem *>(sysmem_newptrclear(sizeof(MbItem)));
  if (!item) return nullptr;
  item->slot = slot0;
  item->number = number;
  parseItemText(joined(argc, argv).c_str(), &item->text, &item->shortcut, &item->enabled);
  item->transient = transient;
  linklist_append(s.items, item);
  return item;
}

// Returns true in every case, so that oneInt can report the error and fail in one expression.
bool badArgs(Menubar *x, t_symbol *s) {
  object_error(&x->ob, "%s: bad or missing arguments", s->s_name);
  return true;
}
bool isNumber(const t_atom &a) { return a.a_type == atomtype_long || a.a_type == atomtype_float; }

// True means the message must be refused, and the error has already been posted.
bool notReading(Menubar *x, t_symbol *s) {
  if (x->reading) return false;
  object_error(&x->ob, "%s: not reading a script", s->s_name);
  return true;
}

void *menubarNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Menubar *>(object_alloc(s_class));
  if (!x) return nullptr;
  t_atom_long count = argc > 0 && isNumber(argv[0]) ? atom_getlong(argv) : 4;
  // The count is held between 4 and kSlots: 2 becomes 4, 10 stays 10, and 100 becomes 64.
  x->count = count < kFirstUserSlot ? 4 : (count > kSlots ? kSlots : (long)count);
  x->flags = argc > 1 && isNumber(argv[1]) ? atom_getlong(argv + 1) : 0;
  x->about = gensym("About Zel");
  x->openitem = x->newitem = x->saveasitem = 0;
  x->closestate = 1;
  x->table = hashtab_new(0);
  // The table only refers to items; the slot lists free them.
  if (x->table) hashtab_flags(x->table, ownflag_reference);
  for (long i = kSlots - 1; i >= 0; --i) {
    // Set before setUpSlot, which replaces it for the File and Edit slots.
    x->slots[i].menusym = symbol_unique();
    setUpSlot(x, i);
    x->slots[i].outlet = nullptr;
  }
  // Outlets are created from right to left, so counting down gives slot 1 the leftmost one. Slots
  // past the count keep a null outlet.
  for (long i = x->count - 1; i >= 0; --i) x->slots[i].outlet = intout(x);
  x->patcher = nullptr;
  object_obex_lookup(x, ps_pound_P, &x->patcher);
  // From here on the "#X" messages that follow the box in the file reach this box, until doEnd or
  // menubarFree lets go of the symbol.
  ps_pound_X->s_thing = &x->ob;
  return x;
}

void freeItems(Menubar *x) {
  for (long i = 0; i < kSlots; ++i) {
    if (x->slots[i].items) object_free(x->slots[i].items);
    x->slots[i].items = nullptr;
  }
  // The entries point at the items just freed, so they must go as well.
  if (x->table) hashtab_clear(x->table);
}

void menubarFree(Menubar *x) {
  // The window side goes first, while the items its menus were built from still exist.
  if (hooks.freeMenus) hooks.freeMenus(x);
  detach(x);
  // Only its own binding is cleared, since a box created later may have taken the symbol over.
  if (ps_pound_X->s_thing == &x->ob) ps_pound_X->s_thing = nullptr;
  freeItems(x);
  if (x->table) object_free(x->table);
  x->table = nullptr;
}

void doAbout(Menubar *x, t_symbol *s, long argc, t_atom *argv) {
  if (argc < 1) {
    badArgs(x, s);
    return;
  }
  // This message opens the script, which is why saveTo writes it before the messages that check
  // this flag.
  x->reading = 1;
  x->about = gensym(joined(argc, argv).c_str());
}

void doMenutitle(Menubar *x, t_symbol *s, long argc, t_atom *argv) {
  if (notReading(x, s)) return;
  if (argc < 2 || !isNumber(argv[0])) {
    badArgs(x, s);
    return;
  }
  const t_atom_long n = atom_getlong(argv);
  if (n < kFirstUserSlot) {
    object_error(&x->ob, "menutitle: index must be >= 5 (was %ld)", (long)n);
    return;
  }
  if (n > x->count) {
    object_error(&x->ob, "menutitle: index must be <= %ld (was %ld)", x->count, (long)n);
    return;
  }
  // The message number is 1-based and the array 0-based: menutitle 5 fills slots[4]. The checks
  // above keep the index within the box's own count.
  Slot &slot = x->slots[n - 1];
  slot.init = 1;
  slot.title = gensym(joined(argc - 1, argv + 1).c_str());
  slot.display = slot.title;
}

void doItem(Menubar *x, t_symbol *s, long argc, t_atom *argv) {
  if (notReading(x, s)) return;
  if (argc < 3 || !isNumber(argv[0]) || !isNumber(argv[1])) {
    badArgs(x, s);
    return;
  }
  const t_atom_long n = atom_getlong(argv);
  if (!userSlotOk(x, n)) {
    object_error(&x->ob, "item: %ld illegal as item number", (long)n);
    return;
  }
  // An item needs its menu's title first, so saveTo writes each menutitle ahead of that menu's
  // items.
  if (!x->slots[n - 1].init) {
    object_error(&x->ob, "item: menu %ld not initialized with menutitle message", (long)n);
    return;
  }
  // The first two atoms are the menu and item numbers, and the rest is the text: "item 5 3 Open
  // File" adds item 3, "Open File", to slots[4].
  addItem(x, n - 1, atom_getlong(argv + 1), argc - 2, argv + 2, false);
}

void fileOrEdit(Menubar *x, t_symbol *s, long argc, t_atom *argv, long slot0) {
  if (notReading(x, s)) return;
  if (argc < 2 || !isNumber(argv[0])) {
    badArgs(x, s);
    return;
  }
  addItem(x, slot0, atom_getlong(argv), argc - 1, argv + 1, false);
}
void doFile(Menubar *x, t_symbol *s, long argc, t_atom *argv) { fileOrEdit(x, s, argc, argv, 1); }
void doEdit(Menubar *x, t_symbol *s, long argc, t_atom *argv) { fileOrEdit(x, s, argc, argv, 2); }

// On bad arguments the stored value is left as it was.
bool oneInt(Menubar *x, t_symbol *s, long argc, t_atom *argv, t_atom_long *out) {
  if (argc < 1 || !isNumber(argv[0])) return !badArgs(x, s);
  *out = atom_getlong(argv);
  return true;
}
void doOpen(Menubar *x, t_symbol *s, long argc, t_atom *argv) { oneInt(x, s, argc, argv, &x->openitem); }
void doNewitem(Menubar *x, t_symbol *s, long argc, t_atom *argv) { oneInt(x, s, argc, argv, &x->newitem); }
void doSaveas(Menubar *x, t_symbol *s, long argc, t_atom *argv) { oneInt(x, s, argc, argv, &x->saveasitem); }
void doCloseitem(Menubar *x, t_symbol *, long argc, t_atom *argv) {
  // Three cases lead to two values: no argument or a nonzero one gives 1, and zero gives -1.
  // saveTo writes 1 as a bare closeitem and -1 as closeitem 0, so both read back the same.
  x->closestate = argc < 1 || atom_getlong(argv) != 0 ? 1 : -1;
}

void doEnd(Menubar *x) {
  // finished is set only if a script was really being read, so a stray end does not mark one as
  // complete.
  if (x->reading) x->finished = 1;
  if (ps_pound_X->s_thing == &x->ob) ps_pound_X->s_thing = nullptr;
  x->reading = 0;
}

// Works after the script has ended, so it does not test reading. A transient item behaves like any
// other but is left out by saveTo.
void appendItem(Menubar *x, t_symbol *s, long argc, t_atom *argv, bool transient) {
  if (argc < 3 || !isNumber(argv[0]) || !isNumber(argv[1])) {
    badArgs(x, s);
    return;
  }
  const t_atom_long n = atom_getlong(argv);
  if (!userSlotOk(x, n)) {
    object_error(&x->ob, "append: %d illegal as item number", (int)n);
    return;
  }
  if (!x->slots[n - 1].init) {
    object_error(&x->ob, "append: menu %d not initialized", (int)n);
    return;
  }
  MbItem *item = addItem(x, n - 1, atom_getlong(argv + 1), argc - 2, argv + 2, transient);
  // Shown once at the next build when the bar is down.
  if (!item) return;
  // With the bar up, the hook shows the item right away; otherwise it stays marked as pending.
  item->pending = !x->installed;
  if (x->installed && hooks.addItem) hooks.addItem(x, item);
}
void doAppend(Menubar *x, t_symbol *s, long argc, t_atom *argv) { appendItem(x, s, argc, argv, true); }
void doAppendpermanent(Menubar *x, t_symbol *s, long argc, t_atom *argv) { appendItem(x, s, argc, argv, false); }

void doMarkitem(Menubar *x) { object_error(&x->ob, "markitem no longer supported"); }

void doSave(Menubar *x, t_binbuf *b) { saveTo(x, b, false); }

long doEnableclose(Menubar *x) { return x->closestate == 1; }

// Runs deferred from doInt, so installed is tested here, when the work is done, and not when the
// number arrived. Asking for the state the bar is already in does nothing.
void upOrDown(Menubar *x, t_symbol *, short argc, t_atom *argv) {
  const bool up = argc > 0 && atom_getlong(argv) != 0;
  if (up && !hooks.putUp) {
    object_error(&x->ob, "menubar: no menu bar to put the menus on");
    return;
  }
  if (up && !x->installed) hooks.putUp(x);
  if (!up && x->installed && hooks.takeDown) hooks.takeDown(x);
}
// Menus are made and destroyed on the main thread only.
void doInt(Menubar *x, t_atom_long on) {
  t_atom a;
  atom_setlong(&a, on != 0);
  // The atom lives on this stack frame, so the deferred call depends on defer_low keeping its own
  // copy of the arguments.
  defer_low(x, asMethod(upOrDown), nullptr, 1, &a);
}

// File commands leave through the second outlet, the one that belongs to the File slot.
void fileOut(Menubar *x, t_atom_long n) {
  if (x->count >= 2 && x->slots[1].outlet) zel::outlet::sendInt(x->slots[1].outlet, n);
}
void toApplication(t_symbol *message) {
  if (t_object *app = ps_zel->s_thing) object_method_typed(app, message, 0, nullptr, nullptr);
}
void toTargetWindow(t_symbol *message) {
  t_object *owner = hooks.targetOwner ? hooks.targetOwner() : nullptr;
  if (owner && !object_isnogood(owner)) object_method_typed(owner, message, 0, nullptr, nullptr);
}

// What the receiver passes on: the message and, for "itemchosen" and
// "windowmenuindex", a number as data.
void doNotify(Menubar *x, t_symbol *, t_symbol *msg, void *, void *data) {
  const auto n = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(data));
  if (msg == ps_itemchosen) {
    t_object *found = nullptr;
    // An identifier not in this box's table belongs to some other box, as every attached box hears
    // the same choice.
    if (!x->table || hashtab_lookup(x->table, itemKey(n), &found) != 0 || !found) return;
    auto *item = reinterpret_cast<MbItem *>(found);
    if (item->slot < 0 || item->slot >= x->count) return;
    Slot &slot = x->slots[item->slot];
    if (slot.init && slot.outlet) zel::outlet::sendInt(slot.outlet, item->number);
  } else if (msg == ps_customabout) {
    if (x->slots[0].outlet) zel::outlet::sendInt(x->slots[0].outlet, 1);
  } else if (msg == ps_customnew) {
    // A nonzero number set by the script takes the command over and goes to the outlet; zero
    // leaves it to the application's own handling. Open and the two save commands follow the same
    // rule.
    if (x->newitem) fileOut(x, x->newitem);
    else
      toApplication(ps_newjpatcher);
  } else if (msg == ps_customopen) {
    if (x->openitem) fileOut(x, x->openitem);
    else
      toApplication(ps_jopen);
  } else if (msg == ps_customsaveas) {
    if (x->saveasitem) fileOut(x, x->saveasitem);
    else
      toTargetWindow(ps_windsaveas);
  } else if (msg == ps_customsave) {
    // Save has no number of its own and uses the one below Save As: with saveas 4, Save sends 3
    // and Save As sends 4.
    if (x->saveasitem) fileOut(x, x->saveasitem - 1);
    else
      toTargetWindow(ps_windsave);
  } else if (msg == ps_backtozel) {
    doInt(x, 0);
  } else if (msg == ps_windowmenuindex) {
    if (x->count >= 4 && x->slots[3].outlet) zel::outlet::sendInt(x->slots[3].outlet, n);
  }
}

// The receiver: menu commands aimed at "menubar".
void tellAttached(t_symbol *msg, t_atom_long n) {
  // A copy: a box may take its menus down (and detach) while told.
  const std::vector<Menubar *> now = s_attached;
  // Each copied pointer is looked up in the live list before use, because a box told earlier in
  // this loop may have detached or freed a later one.
  for (Menubar *x : now)
    if (std::find(s_attached.begin(), s_attached.end(), x) != s_attached.end())
      doNotify(x, nullptr, msg, s_receiver, reinterpret_cast<void *>(static_cast<t_ptr_int>(n)));
}
// Known commands are passed on under their own name. Any other selector is taken as an item's
// command, and its first argument, or 0 if there is none, as the identifier.
void receiverAnything(t_object *, t_symbol *s, long argc, t_atom *argv) {
  if (!s) return;
  const t_atom_long n = argc > 0 ? atom_getlong(argv) : 0;
  static const char *const kCommands[] = {"customabout", "customnew",  "customopen",      "customsave",
                                          "customsaveas", "backtozel", "windowmenuindex", "customclose"};
  for (const char *c : kCommands)
    if (s == gensym(c)) {
      tellAttached(s, n);
      return;
    }
  // An item's command: its own unique message with the item's identifier.
  tellAttached(ps_itemchosen, n);
}

void makeReceiver() {
  // One receiver serves all boxes, so a second call changes nothing.
  if (s_receiver) return;
  t_class *c = class_new("mbreceiver", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(receiverAnything), "anything", atomtype_gimme, 0);
  class_register(ps_nobox, c);
  s_receiverClass = c;
  s_receiver = static_cast<t_object *>(object_alloc(c));
  if (!s_receiver) return;
  object_register_unique(ps_nobox, ps_mbreceiver, s_receiver);
  ps_menubar->s_thing = s_receiver;
}

void doAssist(Menubar *x, void *, long msg, long arg, char *dst) {
  if (msg == 1) {
    assistf(dst, "%s", "1 Enables Menus, 0 Disables Menus");
    return;
  }
  // arg counts outlets from 0 and slots count from 1. A slot without a display name falls back to
  // its number.
  Slot *s = slotAt(x, arg + 1);
  if (s && s->display)
    assistf(dst, "%s Menu Item Index Chosen", s->display->s_name);
  else
    assistf(dst, "Menu %ld Item Index Chosen", arg + 1);
}

// Takes at most three numbers, which together with the text fill atoms. The text becomes a single
// symbol, so its spaces survive: {5, 3} and "Open File/O" with item give #X item 5 3 and one last
// atom.
void insertText(t_binbuf *b, t_symbol *sel, std::initializer_list<t_atom_long> numbers, const std::string &text) {
  t_atom atoms[4];
  long n = 0;
  for (t_atom_long v : numbers) atom_setlong(atoms + n++, v);
  atom_setsym(atoms + n++, gensym(text.c_str()));
  t_atom all[6];
  atom_setsym(all, ps_pound_X);
  atom_setsym(all + 1, sel);
  for (long i = 0; i < n; ++i) all[i + 2] = atoms[i];
  binbuf_insert(b, nullptr, n + 2, all);
}

}  // namespace

void attach(Menubar *x) {
  if (x && !attached(x)) s_attached.push_back(x);
}
void detach(Menubar *x) { s_attached.erase(std::remove(s_attached.begin(), s_attached.end(), x), s_attached.end()); }
bool attached(const Menubar *x) { return std::find(s_attached.begin(), s_attached.end(), x) != s_attached.end(); }
// Identifier 12 gives the symbol mbitem12, the key under which doNotify looks an item up.
t_symbol *itemKey(t_atom_long id) { return gensym(("mbitem" + std::to_string((long long)id)).c_str()); }

Slot *slotAt(Menubar *x, t_atom_long number) {
  if (!x || number < 1 || number > kSlots) return nullptr;
  return &x->slots[number - 1];
}

// The marks are taken off in order: "(Open/O" becomes disabled, text "Open" and shortcut 'O'. A
// null text counts as empty.
void parseItemText(const char *text, t_symbol **out, long *shortcut, char *enabled) {
  std::string s = text ? text : "";
  if (s.size() >= (size_t)kMaxItemText) {
    // One byte is kept for the terminator, so at most 255 remain. The loop below backs up while
    // the first dropped byte is a UTF-8 continuation byte.
    size_t cut = kMaxItemText - 1;
    // Never half a character.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    s.resize(cut);
  }
  *enabled = 1;
  *shortcut = 0;
  if (!s.empty() && s[0] == '(') {
    *enabled = 0;
    s.erase(0, 1);
  }
  // Needs at least one character before the slash, so a text of just "/O" stays a text.
  if (s.size() > 2 && s[s.size() - 2] == '/' && isPrintable(static_cast<unsigned char>(s.back()))) {
    *shortcut = static_cast<unsigned char>(s.back());
    s.resize(s.size() - 2);
  }
  *out = gensym(s.c_str());
}

std::string itemSaveText(const MbItem &item) {
  std::string s = item.enabled ? "" : "(";
  s += item.text ? item.text->s_name : "";
  if (item.shortcut) {
    s += '/';
    s += static_cast<char>(item.shortcut);
  }
  return s;
}

// Empties the box for a new script: menus first, then items, then slots, in the same order as
// menubarFree and for the same reason. Outlets stay, because patch cords may be connected to them.
void resetSlots(Menubar *x) {
  if (hooks.freeMenus) hooks.freeMenus(x);
  freeItems(x);
  for (long i = 0; i < kSlots; ++i) setUpSlot(x, i);
  x->finished = 0;
  x->reading = 0;
}

void saveTo(Menubar *x, t_binbuf *b, bool script) {
  if (!b) return;
  // The creation line belongs only to a full save; a bare script, or a box being edited, starts
  // directly with about.
  if (!script && !x->editing) binbuf_vinsert(b, "ssll", ps_pound_N, ps_menubar, (t_atom_long)x->count, x->flags);
  binbuf_vinsert(b, "sss", ps_pound_X, ps_about, x->about);
  if (x->openitem) binbuf_vinsert(b, "ssl", ps_pound_X, ps_open, x->openitem);
  if (x->newitem) binbuf_vinsert(b, "ssl", ps_pound_X, ps_newitem, x->newitem);
  if (x->saveasitem) binbuf_vinsert(b, "ssl", ps_pound_X, ps_saveas, x->saveasitem);
  if (x->closestate == 1) binbuf_vinsert(b, "ss", ps_pound_X, ps_closeitem);
  if (x->closestate == -1) binbuf_vinsert(b, "ssl", ps_pound_X, ps_closeitem, (t_atom_long)0);
  // Shared walk over one slot's list, which may be null when no item was ever added. Transient
  // items are dropped here for all menus alike.
  auto items = [&](long slot0, auto &&write) {
    t_linklist *list = x->slots[slot0].items;
    for (long k = 0; list && k < linklist_getsize(list); ++k) {
      auto *it = static_cast<MbItem *>(linklist_getindex(list, k));
      if (it && !it->transient) write(*it);
    }
  };
  items(1, [&](const MbItem &it) { insertText(b, ps_file, {it.number}, itemSaveText(it)); });
  items(2, [&](const MbItem &it) { insertText(b, ps_edit, {it.number}, itemSaveText(it)); });
  // i is 0-based, so i + 1 is written: slots[4] is saved as menutitle 5. Slots that never got a
  // title are skipped, since doItem would refuse their items on reading.
  for (long i = kFirstUserSlot - 1; i < x->count; ++i) {
    if (!x->slots[i].init) continue;
    insertText(b, ps_menutitle, {i + 1}, x->slots[i].title ? x->slots[i].title->s_name : "");
    items(i, [&](const MbItem &it) { insertText(b, ps_item, {i + 1, it.number}, itemSaveText(it)); });
  }
  binbuf_vinsert(b, "ss", ps_pound_X, ps_end);
}

}  // namespace zel::message::menubar

using namespace zel::message::menubar;
using zel::asMethod;

extern "C" void menubar_initclass(void) {
  // A second call must not register the class or its receiver again.
  if (s_class) return;
  t_class *c =
      class_new("menubar", asMethod(menubarNew), asMethod(menubarFree), sizeof(Menubar), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(doAbout), "about", atomtype_gimme, 0);
  // An older selector for the same message is not needed in saving: saveTo writes about, while
  // both are read alike.
  class_addmethod(c, asMethod(doAbout), "apple", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doMenutitle), "menutitle", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doItem), "item", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doFile), "file", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doEdit), "edit", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doOpen), "open", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doNewitem), "newitem", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doSaveas), "saveas", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doCloseitem), "closeitem", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doEnd), "end", 0);
  class_addmethod(c, asMethod(doAppend), "append", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doAppendpermanent), "appendpermanent", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doMarkitem), "markitem", atomtype_gimme, 0);
  class_addmethod(c, asMethod(doSave), "save", atomtype_cant, 0);
  class_addmethod(c, asMethod(doEnableclose), "enableclose", atomtype_cant, 0);
  class_addmethod(c, asMethod(doInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(doNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(doAssist), "assist", atomtype_cant, 0);
  // The editing layer adds the window half.
  run_class_registration(c);
  class_register(ps_box, c);
  s_class = c;
  // Last, so that commands can arrive only once the class is complete.
  makeReceiver();
}
