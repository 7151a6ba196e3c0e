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

std::string object_attr_gettext(t_object *x, t_symbol *name) {
  long argc = 0;
  t_atom *argv = nullptr;
  if (!x || !name || object_attr_getvalueof(x, name, &argc, &argv) != KERR_NONE) return {};
  std::string out;
  char *text = nullptr;
  long size = 0;
  if (argc > 0 && argv && atom_gettext(argc, argv, &size, &text, 0) == KERR_NONE && text) out = text;
  if (text) sysmem_freeptr(text);
  if (argv) sysmem_freeptr(argv);
  return out;
}

}  // namespace zel::tools::neighbours
