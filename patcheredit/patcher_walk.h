// The boxes and cords of a patcher as the editing layer walks and measures
// them: in one walk each, and at the rectangles a view shows.
#pragma once

#include <vector>

#include "zel/zel.h"

namespace zel::patcheredit {

// The rectangle the view shows of the box (jbox_rectname_for_view), read
// from the box's own record.
bool boxRectForView(t_object *box, t_object *view, t_rect *rect);
// The same with the view's presentation state (view_presentation) read once
// by the caller, so that a walk over many boxes asks the view only once.
bool boxRectShown(t_object *box, t_object *view, bool presentationView, t_rect *rect);
// The rectangle of the view's mode for a group of boxes ("patching_rect"
// without a view).
t_symbol *rectSymForView(t_object *view);
// The patcher's boxes back to front, and its cords, in one walk each.
std::vector<t_object *> boxesInOrder(t_object *patcher);
std::vector<t_object *> cordsOf(t_object *patcher);
// The smallest rectangle around a cord's start, bend and end points.
bool cordBounds(t_object *cord, t_rect *rect);

}  // namespace zel::patcheredit
