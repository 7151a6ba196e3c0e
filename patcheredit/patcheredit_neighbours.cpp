// Least forms of what the editing layer calls in parts not built yet (see
// patcheredit_neighbours_internal.h).
#include "patcheredit/patcheredit_neighbours_internal.h"

#include "zel/host/symbols.h"

namespace zel::patcheredit::neighbours {

long cordMoveSegment(t_object *cord, long segment, double dx, double dy) {
  if (zgetfn(cord, ps_movesegment)) {
    t_atom a[3], rv;
    atom_setlong(&a[0], segment);
    atom_setfloat(&a[1], dx);
    atom_setfloat(&a[2], dy);
    atom_setlong(&rv, 0);
    object_method_typed(cord, ps_movesegment, 3, a, &rv);
    return (long)atom_getlong(&rv);
  }
  double points[512];
  const long n = object_attr_getdouble_array(cord, ps_midpoints, 512, points);
  if (segment < 0 || 2 * segment + 1 >= n) return -1;
  points[2 * segment] += dx;
  points[2 * segment + 1] += dy;
  return object_attr_setdouble_array(cord, ps_midpoints, n, points) == 0 ? 0 : -1;
}

t_object *classInfoInNamespace(t_symbol *classname, t_symbol *space) {
  if (!classname || (space && space != ps_box)) return nullptr;
  return zelcore_object_refpage_get_class_info_fromclassname(classname);
}

}  // namespace zel::patcheredit::neighbours
