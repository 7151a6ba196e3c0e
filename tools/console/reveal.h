// Taking the user from a console row or an object to its box: finding the
// patcher that holds an object, bringing its window forward, tingeing,
// selecting and inspecting; obtrusive errors and the console sidebar
// filtered to one object. The exported ones are in zel/console.h. Main
// thread.
#pragma once

#include "tools/console/postrow.h"
#include "zel/console.h"
#include "tools/console/zelwindowcontroller.h"

namespace zel::console {

// The object its "postreference" names, else the object itself.
t_object *postreference_target(t_object *object);

// Tinges the row's existing object (or its post reference) with the row's
// text; nothing for a row whose object was freed.
void postrow_reveal(const Postrow *row);
// Selects the row's existing object (or its post reference) in its patcher.
void postrow_select(const Postrow *row);

// The service-table form of object_error_obtrusive.
void object_error_obtrusive_va(t_object *object, const char *format, va_list args);
// Opens the console sidebar of the object's patcher window, filtered to it.
void zelwindow_showoutput(t_object *object);

}  // namespace zel::console
