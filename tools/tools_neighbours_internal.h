// What the text field needs of parts that are not built yet, each in its
// least form (tools_neighbours.cpp), so the real one can replace it.
//
//   patcher view      the visible canvas, read from the view's attribute
//                     until the view exports its accessor
#pragma once

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::tools::neighbours {

// ---- least form until the patcher view exports its visible canvas
t_zel_err patcherview_getvisiblecanvasrect(t_object *view, t_rect *rect);

}  // namespace zel::tools::neighbours
