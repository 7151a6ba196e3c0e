// "calendarwindow": the calendar pop-up of one patcher view (its owner), a
// 240 x 270 patcher in a pop-up holder at the owner's right edge, with two
// tabs: the month grid and the stream of recent entries. At most one per
// owner; it goes with a click elsewhere in the owner's window, a change of
// the owner's "locked" and the owner's freeing. Main thread only.
#pragma once

#include "zel/zel_types.h"

struct t_calendarwindow;

extern "C" {

// Registers the class (run by calendar_init).
void calendarwindow_initclass(void);
// Closes the owner's pop-up (0) or opens one (1; 0 when it cannot be made).
long calendarwindow_show(t_object *owner);
long calendarwindow_isshowing(t_object *owner);

}  // extern "C"

namespace zel::learning {

// The owner's open pop-up, or null.
t_object *calendarwindow_find(t_object *owner);
// 0 grid, 1 stream: the view the next pop-up opens with.
long calendarwindow_viewtype();

}  // namespace zel::learning
