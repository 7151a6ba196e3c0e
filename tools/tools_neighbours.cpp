#include "tools/tools_neighbours_internal.h"

#include <cstring>

#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::tools::neighbours {

t_zel_err jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *rect) {
  if (!box || !rect) return KERR_BADPTR;
  t_symbol *name = gensym(view && patcherview_get_presentation(view) ? "presentation_rect" : "patching_rect");
  double r[4] = {0, 0, 0, 0};
  if (object_attr_getdouble_array(box, name, 4, r) != 4) return KERR_GENERIC;
  *rect = t_rect{r[0], r[1], r[2], r[3]};
  return KERR_NONE;
}

long patcherview_get_locked(t_object *view) { return view ? (long)object_attr_getlong(view, ps_locked) : 0; }

long patcherview_get_presentation(t_object *view) {
  return view ? (long)object_attr_getlong(view, ps_presentation) : 0;
}

t_zel_err patcherview_getvisiblecanvasrect(t_object *view, t_rect *rect) {
  double r[4] = {0, 0, 0, 0};
  if (!view || !rect || object_attr_getdouble_array(view, ps_visiblecanvasrect, 4, r) != 4)
    return KERR_GENERIC;
  *rect = t_rect{r[0], r[1], r[2], r[3]};
  return KERR_NONE;
}

t_zel_err jcolor_getcolor(t_symbol *name, t_jrgba *color, t_jrgba *off) {
  if (!name || std::strcmp(name->s_name, "toolbar_searchbar_emptytext") != 0) return KERR_GENERIC;
  const t_jrgba grey{0.5, 0.5, 0.5, 1};
  if (color) *color = grey;
  if (off) *off = grey;
  return KERR_NONE;
}

}  // namespace zel::tools::neighbours
