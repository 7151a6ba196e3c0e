// The floating step panel of a video lesson: a small transparent patcher in
// a popup holder over the work patcher's view, showing the introduction
// picture, the current step's description, or the completed panel with
// Save, Close and Replay. Where the user drags it is kept for the next
// panels while the program runs. Main thread only.
#pragma once

#include "zel/geometry.h"
#include "zel/zel_types.h"

extern "C" {

// Registers "lessondesc" (nobox) and its background box "lessondescui".
void lessondesc_initclass(void);

}  // extern "C"

namespace zel::learning {

// The panel's size for a step number (-1 introduction, 1000 completed, else
// a step), the lines of its text at a line height, and the introduction
// picture's size (0 x 0 before it is found); at 0, 0.
t_rect lessondesc_panelsize(long step, long lines, double lineheight, double picturewidth, double pictureheight);
// The panel's offset from the owner view's right and top edges.
t_pt lessondesc_userorigin();
void lessondesc_setuserorigin(t_pt origin);
// The panel's patcher view (null while it has none).
t_object *lessondesc_view(t_object *panel);
// Its boxes: "save", "close", "replay", "closebutton", "markup", "background".
t_object *lessondesc_box(t_object *panel, const char *part);

}  // namespace zel::learning
