// Where a canvas point lies on a box or on a patcher: codes 0 nothing,
// 1 the object, 2 an inlet, 3 an outlet (the index is written), 7 the box
// itself. The view may be null (the box is then edited, not operated).
// Neither allocates; main thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// Writes the area and, for 2 and 3, the index (either pointer may be
// null); answers the area. Modifier bit 8 (Option) reverses the cord
// priority preference.
long jbox_hittest(t_object *box, t_object *view, long modifiers, long *area, long *index, double x, double y);
// -1 without a patcher or a view, else the number of the patcher's boxes;
// writes the area, the box hit (null when none) and the index.
long jpatcher_hittest(t_object *patcher, t_object *view, long *area, t_object **box, long *index, double x,
                      double y);
// For a box that shows a patcher view: the point relative to the box, the
// area, the box hit inside the contained view of this view (null when
// none) and its index; every output is cleared first. Answers the area, 0
// when the box shows no contained view here.
long jboxview_hittest(t_object *box, t_object *view, long *area, t_object **hitbox, long *index, double x,
                      double y);
// Rounds either coordinate (a null pointer is skipped) to the patcher's
// grid, halves away from zero.
void jpatcher_snappointtogrid(t_object *patcher, double *x, double *y);

}  // extern "C"
