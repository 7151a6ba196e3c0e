// What the text field needs of parts that are not built yet, each in its
// least form (tools_neighbours.cpp), so the real one can replace it.
//
//   box geometry      the rectangle for a view: presentation_rect in a
//                     view in presentation, else patching_rect
//   patcher view      lock, presentation and visible canvas read from the
//                     view's attributes
//   theme colours     "toolbar_searchbar_emptytext" as a fixed grey
#pragma once

#include "zel/geometry.h"
#include "zel/jgraphics.h"
#include "zel/zel_types.h"

namespace zel::tools::neighbours {

// ---- least form until the box geometry accessors
t_zel_err jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *rect);

// ---- least form until the patcher view
long patcherview_get_locked(t_object *view);
long patcherview_get_presentation(t_object *view);
t_zel_err patcherview_getvisiblecanvasrect(t_object *view, t_rect *rect);

// ---- least form until i35 (theme colours)
t_zel_err jcolor_getcolor(t_symbol *name, t_jrgba *color, t_jrgba *off);

}  // namespace zel::tools::neighbours
