// The "bpatcher" box: a box that shows a patcher inside its parent, loaded
// from a patcher file found by name or embedded in the parent's document.
// Its view is a contained patcher view (patcheredit/jboxview.h); every
// user-visible change runs through the parent's editing controller. Main
// thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// Registers "bpatcher" in the "box" name space (once).
void jbpatcher_initclass(void);

}  // extern "C"

namespace zel::patcherview {

// The patcher the box shows, or null (also for boxes of other classes).
t_object *jbpatcher_heldpatcher(t_object *box);
// Whether the held patcher came from a file (0 when embedded or empty).
bool jbpatcher_filebacked(t_object *box);

}  // namespace zel::patcherview
