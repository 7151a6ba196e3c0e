// The menubar box's record as the editing layer reads it, which adds the
// methods that build, put up and take down its menus on a window, and the
// hooks it sets for that. Never included by plug-ins. Main thread only.
#pragma once

#include "zel/zel.h"

namespace zel::message::menubar {

constexpr long kSlots = 64;
constexpr long kFirstUserSlot = 5;  // counted from 1

struct MbItem {
  long slot;  // counted from 0
  t_atom_long number;
  t_symbol *text;
  long shortcut;  // 0: none
  char enabled;
  char transient;  // made by "append": not saved, dropped at the next build
  char pending;    // appended while the bar was down
};

struct Slot {
  t_linklist *items;  // of MbItem, or null
  t_symbol *title;
  char init;
  void *outlet;
  t_linklist *commands;  // made by the editing layer, or null
  t_symbol *menusym;
  t_symbol *display;
};

struct Menubar {
  t_object ob;
  t_symbol *about;
  t_atom_long openitem, newitem, saveasitem;
  t_atom_long closestate;  // 1 Close enabled, -1 disabled
  Slot slots[kSlots];
  long count;
  t_hashtab *table;  // menu item identifier -> MbItem
  t_atom_long flags;
  t_object *custombar;
  char installed, finished, editing, reading;
  t_object *patcher;
};

// Frees every slot's items, empties the table and sets the slots up anew.
// The editing layer frees its commands and menus first (freeMenus hook).
void resetSlots(Menubar *x);
// Renders the script, without "#N" when script is true.
void saveTo(Menubar *x, t_binbuf *b, bool script);

// Set by the editing layer, all on the main thread: put the menus up or
// take them down; freeMenus is called before the slots are reset or the box
// is freed, to take the menus down and free what it built. targetOwner
// answers the object of the window a menu command is aimed at.
struct WindowHooks {
  void (*putUp)(Menubar *x);
  void (*takeDown)(Menubar *x);
  void (*freeMenus)(Menubar *x);
  t_object *(*targetOwner)();
  // An item appended while the menus are up goes on its menu at once.
  void (*addItem)(Menubar *x, MbItem *item);
};
extern WindowHooks hooks;

// The receiver bound to "menubar" passes menu choices to the attached boxes.
void attach(Menubar *x);
void detach(Menubar *x);
// The item table's key of a menu item identifier.
t_symbol *itemKey(t_atom_long id);

}  // namespace zel::message::menubar
