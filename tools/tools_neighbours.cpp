/*
 * Reads a view's visible canvas attribute as four doubles into a t_rect; on failure the caller's
 * rectangle is left as it was.
 */
#include "tools/tools_neighbours_internal.h"

#include "zel/host/symbols.h"
#include "zel/atom.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::tools::neighbours {

t_zel_err patcherview_getvisiblecanvasrect(t_object *view, t_rect *rect) {
  double r[4] = {0, 0, 0, 0};
  if (!view || !rect || object_attr_getdouble_array(view, ps_visiblecanvasrect, 4, r) != 4)
    return KERR_GENERIC;
  *rect = t_rect{r[0], r[1], r[2], r[3]};
  return KERR_NONE;
}


}  // namespace zel::tools::neighbours
