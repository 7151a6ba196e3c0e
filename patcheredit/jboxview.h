// Boxes that show a patcher view inside themselves. A box whose object
// answers "candisplayview" gets a "jboxview" record (in its extension store
// under "jboxview", freed with the box) that owns one contained, locked
// patcher view per view of the outer patcher, adds the contained-view
// attributes to the box and scrolls the contents by drags. Main thread.
#pragma once

#include "zel/zel.h"

extern "C" {

// Registers the nobox class "jboxview" once.
void jboxview_init(void);

// Whether the box's object answers "candisplayview" non-zero; makes the
// record on the first yes.
bool jboxview_can_display_containingview(t_object *box);
// The box can show a view and its "viewvisibility" is on.
bool jboxview_display_containingview(t_object *box);
void jboxview_viewvisibilitychanged(t_object *box);
void jboxview_enable_containedviewattrs(t_object *box, long flag);
// The contained view the box shows for an outer view, or null.
t_object *jboxview_find_containedview(t_object *box, t_object *view);

t_zel_err jboxview_cachejboxviewattributes(t_object *box, t_object *dictionary);
void jboxview_restorejboxviewattributes(t_object *box);
t_zel_err jboxview_dictionary_appendattributes(t_object *box, t_object *dictionary);
void jboxview_updatescrollbars(t_object *box);
void jboxview_notifybgcolor(t_object *box);

}  // extern "C"

namespace zel::patcheredit {
// The contained-view methods for a class set up with box flag 0x800000.
void jboxview_addmethods(t_class *c);
// "internalnewpatcherview" and "freepatcherview" of a box, for the outer
// view.
void jboxview_newcontainedview(t_object *box, t_object *outer);
void jboxview_freecontainedview(t_object *box, t_object *outer);
// The number of contained views the box's record holds (0 without one).
long jboxview_containedcount(t_object *box);
}  // namespace zel::patcheredit
