// The console's calls on the patcher view ("patcherview") that shows its
// patcher, and on the window object ("jwind") the view makes. The view owns
// its window and the components placed in its box views; the console keeps
// only the view's pointer, and forgets it when the view says "free".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

namespace zel::console::view {

// A new view of the patcher: with a window and its frame, or (sidebar)
// without a window of its own, for a sidebar to host. Null when the view
// class is missing or the view could not be made.
t_object *make(t_object *patcher, bool sidebar);
// The view's "owner" (commands and "selectedboxes" reach it through it).
void setowner(t_object *view, t_object *owner);
t_object *owner(t_object *view);
// The view takes the component into the box's box view and deletes it with
// that box view (the box hears "freepatcherview" first). A view without a
// box view for the box deletes the component at once and tells the box.
void setcontainedcomponent(t_object *view, t_object *box, juce::Component *component);
// The view's "vis": its window opens, or comes to the front with the focus.
void show(t_object *view);
// The window object the view made ("getwind"), null for a sidebar view.
t_object *window(t_object *view);
// The top-level component of that window, or null.
juce::Component *windowcomponent(t_object *view);
// The view's "rect": x, y, width, height.
bool rect(t_object *view, double out[4]);
bool hasfocus(t_object *view);
t_object *patcher(t_object *view);
// What a window or a sidebar shows of the view ("getcomponent"): its frame,
// else its canvas.
juce::Component *component(t_object *view);
// The view's canvas ("patchercomponent").
juce::Component *canvas(t_object *view);

}  // namespace zel::console::view
