// The shared drag object as the toolkit offers it to the rest of the
// program but not plug-ins (never included by plug-ins or by zel/zel.h):
// its record, the drag itself, clearing its actions and the names of its
// items. The lists are kernel lists that free what they hold. Main thread
// only.
#pragma once

#include <cstdint>

#include "zel/jdrag.h"
#include "zel/zel.h"

struct _jdrag {
  t_object ob;
  t_linklist *items;    // of _dragitem
  t_linklist *actions;  // of _dropaction
  int32_t global[2];
  int32_t location[2];
  t_atom_long selectdropped;
  t_object *boxlocation;
  t_symbol *hash;
  char forcemenu;
};

namespace zel::uikit::drag {

// The shared drag object as it is, null before the first drag.
struct _jdrag *instance();
// Replaces the actions by a new empty list.
void clearActions(struct _jdrag *drag);
// The name an item's object gives through "getname", or the empty symbol.
t_symbol *itemName(t_object *object);

}  // namespace zel::uikit::drag
