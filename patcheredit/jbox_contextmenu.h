// The context menu of a box in a locked view: the parameter system's items
// first, then the box's own ("locked_contextmenu"), shown with the
// toolkit's popup; the choice goes back to whoever gave the item. Main
// thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// The "jbox" class-registration hook that gives every box class
// "boxcontextmenu" (view, modifiers, x, y), answering the number of items
// shown (0: no menu).
void jbox_register_gui(t_class *c);

}  // extern "C"

namespace zel::patcheredit {

// The most items a box context menu holds.
constexpr long kBoxMenuItems = 256;

// A box's "locked_contextmenu" is called as
//   (object, long *count, t_symbol **names, long room)
// twice: first with *count 0, to put at most `room` names into `names`
// ("---" a separator) and set *count; then, when one of them was chosen,
// with *count the chosen item's place among them (1 for the first).
struct BoxMenu {
  long count = 0;           // items in all
  long parameterCount = 0;  // of which the parameter system's, first
  t_symbol *names[kBoxMenuItems] = {};
  t_symbol *shortcuts[kBoxMenuItems] = {};  // null: none
  char checks[kBoxMenuItems] = {};
};

// Gathers the items of the box's menu; answers their number.
long boxmenu_fill(t_object *box, BoxMenu &menu);
// Hands a chosen id (1 for the first item) to the parameter system or to
// the box; ids outside the menu do nothing.
void boxmenu_choose(t_object *box, BoxMenu &menu, long id);

}  // namespace zel::patcheredit
