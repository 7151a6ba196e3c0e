// What the text field needs of parts that are not built yet, each in its
// least form (tools_neighbours.cpp), so the real one can replace it.
//
//   patcher view      the visible canvas, read from the view's attribute
//                     until the view exports its accessor
//   attribute rows    an attribute's value as text
#pragma once

#include <string>

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::tools::neighbours {

// ---- least form until the patcher view exports its visible canvas
t_zel_err patcherview_getvisiblecanvasrect(t_object *view, t_rect *rect);

// ---- least form until the inspector's attribute rows: the attribute's
// values as atom text (no flags), "" when it cannot be read
std::string object_attr_gettext(t_object *x, t_symbol *name);

}  // namespace zel::tools::neighbours
