// What the console needs of parts of the system that are not built yet, each
// in its least form (console_neighbours.cpp). When a part arrives its body
// replaces the least form here and the callers stay as they are.
//
//   console window         the controller and viewer-box classes: none yet;
//                          the filter helper does nothing
//   console search rows    the class "searchrow" with click methods that do
//                          nothing
//   console preferences    "zelwindow_queuesize" and "zelwindow_dequeuesize"
//                          read from the application object when it has
//                          them, else their defaults
//   patcher window frame   no tabs: patcherview_showtab answers -1
//   patcher document       a patcher without "getnthview" shows its first view
//                          only; the containing-box walk and a box's
//                          "patcher" read with the public accessors
//   patcher view           "keepopenzelsidebar" answered by the view, if at all
#pragma once

#include "zel/zel_types.h"

namespace zel::console::neighbours {

// ---- console window and search rows ----
// The console window's controller and viewer-box classes.
void zelwindowcontroller_initclass();
void zelviewerbox_initclass();
// Registers "searchrow" ("nobox") with "clickscreen_mousedown" and
// "clickscreen_mouseup".
void searchrow_initclass();
// Replaces the controller's search rows by one row of the criterion with
// the object as its value, and runs the search.
void zelwindowcontroller_filter_helper(t_object *controller, long criterion, t_object *object);
// Shows the stand-alone console (with or without the move to the main
// screen).
void zelwindowcontroller_showstandalone();
void zelwindowcontroller_showstandalone_frominterface();

// ---- console preferences ----
// The post queue's capacity, read when a model is made (at least 10000).
long queuesize();
// Rows per drain pass, read at every pass (at least 128).
long dequeuesize();

// ---- patcher window frame ----
// Shows the view's window and makes its tab current: 0 when it selected a
// tab, -1 when the view is no tab.
long patcherview_showtab(t_object *view);

// ---- patcher document ----
// The patcher's n-th view, or null.
t_object *jpatcher_getnthview(t_object *patcher, long index);
// True when the patcher lies in a box of that class: only its own box with
// onlydirect, else any box up the chain of parents.
bool jpatcher_containedwithin(t_object *patcher, t_symbol *classname, long onlydirect);
// The object's "patcher" attribute (set for boxes), or null.
t_object *jbox_get_patcher(t_object *object);
// The patcher's associated object, or null.
t_object *jpatcher_getassoc(t_object *patcher);

}  // namespace zel::console::neighbours

// ---- dropped files ----
// Opens a dropped file from its folder and name; a test may replace it.
namespace zel::console::neighbours {
using DroploadFunction = short (*)(const char *name, short path);
extern DroploadFunction droploadfn;
}  // namespace zel::console::neighbours
