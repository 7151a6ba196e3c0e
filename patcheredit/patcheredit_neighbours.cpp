// Least forms of what the editing layer calls in parts not built yet (see
// patcheredit_neighbours_internal.h).
#include "patcheredit/patcheredit_neighbours_internal.h"

#include "zel/host/refpage_hooks.h"
#include "zel/host/symbols.h"

namespace zel::patcheredit::neighbours {

// The documentation's look-up when the browser has bound it; before that,
// the service table's for the "box" name space.
t_object *classInfoInNamespace(t_symbol *classname, t_symbol *space) {
  if (!classname) return nullptr;
  if (refpagehooks::classInfoSymbol()->s_thing) return refpagehooks::classInfo(space, classname);
  if (space && space != ps_box) return nullptr;
  return zelcore_object_refpage_get_class_info_fromclassname(classname);
}

}  // namespace zel::patcheredit::neighbours
