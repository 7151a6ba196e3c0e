// What the toolkit needs of parts of the system that are not built yet, each
// in its least form (uikit_neighbours.cpp). When the part arrives, its body
// replaces the least form here; callers stay as they are.
//
//   patcher views and canvases   none exist: no views, no box views
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::uikit::neighbours {

// The patcher that holds a box, or null.
t_object *jbox_get_patcher(t_object *box);
// A patcher's first view and the view after a view, or null.
t_object *jpatcher_get_firstview(t_object *patcher);
t_object *patcherview_get_nextview(t_object *view);
// The screen position of a canvas point of a view; false when the view
// cannot say.
bool patcherview_canvas_to_screen(t_object *view, double cx, double cy, long *sx, long *sy);
// The box's rectangle in a view (its presentation or patching rectangle);
// false when it has none.
bool jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *rect);
// The object of a box view, or null when the component is no box view.
t_object *box_object_of_component(juce::Component *c);
// The patcher whose canvas holds the component, or null.
t_object *patcher_of_content_component(juce::Component *c);

}  // namespace zel::uikit::neighbours
