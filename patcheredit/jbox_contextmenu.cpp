// The locked box's context menu. Its items live in one fixed array of
// kBoxMenuItems: the parameter system fills its part first, the box's
// "locked_contextmenu" gets the room that is left and is cut there, so no
// one writes or counts past the array. The menu is shown with the
// toolkit's popup (ids 1..count); the toolkit gives its items its own font
// and colours.
#include "patcheredit/jbox_contextmenu.h"

#include <algorithm>

#include "patcheredit/jboxview.h"
#include "uikit/sysmenu.h"
#include "zel/host/patcher_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/parameter_object.h"

namespace zel::patcheredit {
namespace {

// The object whose "locked_contextmenu" gives items: the box's object, or
// the box itself when that has the method.
method lockedMenu(t_object *box, t_object **target) {
  for (t_object *o : {jbox_get_object(box), box}) {
    if (!o) continue;
    if (method m = zgetfn(o, ps_locked_contextmenu)) {
      *target = o;
      return m;
    }
  }
  return nullptr;
}

t_object *heldOrBox(t_object *box) {
  t_object *o = jbox_get_object(box);
  return o ? o : box;
}

// The toolkit's popup of the items; the chosen id, 0 for none.
long popUp(const BoxMenu &menu) {
  t_jm *popup = sysmenu_new(nullptr, "");
  if (!popup) return 0;
  for (long i = 0; i < menu.count; ++i) {
    t_symbol *name = menu.names[i];
    if (name == gensym("---")) {
      sysmenu_appendseparator(popup);
      continue;
    }
    sysmenu_appendrawitem(popup, name ? name->s_name : "");
    const long at = sysmenu_itemcount(popup);
    sysmenu_cmdid_set(popup, at, i + 1);
    sysmenu_setitem(popup, at, 1);
    sysmenu_checkitem(popup, at, menu.checks[i]);
  }
  const long chosen = sysmenu_cmdid_popup(popup, 0, 0, 0);
  sysmenu_dispose(popup);
  return chosen;
}

// Whether the class already answers the message itself (its records, as
// the class may not be registered yet).
bool hasOwnMethod(const t_class *c, t_symbol *s) {
  for (t_atom_long i = 1; c->methods && i < c->method_count; ++i)
    if (c->methods[i].selector == s) return true;
  return false;
}

t_atom_long boxContextMenu(t_object *box, t_object *, long, double, double) {
  BoxMenu menu;
  if (boxmenu_fill(box, menu) == 0) return 0;
  boxmenu_choose(box, menu, popUp(menu));
  return menu.count;
}

}  // namespace

long boxmenu_fill(t_object *box, BoxMenu &menu) {
  menu = BoxMenu{};
  if (!box) return 0;
  // An object box's parameter is its object's: the box has no such attribute.
  t_object *owner = heldOrBox(box);
  if (object_attr_getlong(owner, ps_parameter_enable)) {
    long count = 0;
    // The host's device fills the three arrays, each kBoxMenuItems long.
    object_parameter_getcontextmenuitems(owner, &count, menu.names, menu.shortcuts, menu.checks);
    menu.parameterCount = std::clamp(count, 0L, kBoxMenuItems);
  }
  menu.count = menu.parameterCount;
  t_object *target = nullptr;
  if (method fn = lockedMenu(box, &target)) {
    const long room = kBoxMenuItems - menu.parameterCount;
    long added = 0;
    zel::invoke<void>(fn, target, &added, menu.names + menu.parameterCount, room);
    menu.count += std::clamp(added, 0L, room);
  }
  return menu.count;
}

void boxmenu_choose(t_object *box, BoxMenu &menu, long id) {
  if (!box || id < 1 || id > menu.count) return;
  if (id <= menu.parameterCount) {
    object_parameter_contextaction(heldOrBox(box), reinterpret_cast<void *>((t_ptr_int)(id - 1)));
    return;
  }
  t_object *target = nullptr;
  method fn = lockedMenu(box, &target);
  long chosen = id - menu.parameterCount;
  if (fn) zel::invoke<void>(fn, target, &chosen, menu.names + menu.parameterCount, menu.count - menu.parameterCount);
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

void jbox_register_gui(t_class *c) {
  // A class's own menu, added before the hook ran, stays.
  if (c && !hasOwnMethod(c, ps_boxcontextmenu))
    class_addmethod(c, zel::asMethod(boxContextMenu), "boxcontextmenu", atomtype_cant, 0);
  if (c && (zel::patcher::boxClassFlags(c) & boxflag_containedview)) zel::patcheredit::jboxview_addmethods(c);
}

}  // extern "C"
