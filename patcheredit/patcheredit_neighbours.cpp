// Least forms of what the editing layer calls in parts not built yet (see
// patcheredit_neighbours_internal.h).
#include "patcheredit/patcheredit_neighbours_internal.h"

#include "zel/host/symbols.h"

namespace zel::patcheredit::neighbours {

t_object *classInfoInNamespace(t_symbol *classname, t_symbol *space) {
  if (!classname || (space && space != ps_box)) return nullptr;
  return zelcore_object_refpage_get_class_info_fromclassname(classname);
}

}  // namespace zel::patcheredit::neighbours
