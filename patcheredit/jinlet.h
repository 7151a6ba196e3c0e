// The box classes "inlet" and "outlet": a patcher's own inlets and outlets.
// An inlet box makes a forwarding inlet on its patcher whose target is the
// box's one outlet; an outlet box makes an outlet on its patcher and an
// inlet on itself that forwards to it. When the patcher sits in a box of a
// parent patcher, that box shows them. Main thread for creation, painting
// and editing; messages pass on whatever thread sends them.
#pragma once

#include "zel/zel.h"

extern "C" {

// Register the classes in "box" (once).
void jinlet_initclass(void);
void joutlet_initclass(void);

}  // extern "C"

namespace zel::patcheredit {

// For an inlet or outlet box whose patcher sits in a box of a parent
// patcher: the parent's cords at the box's inlet (outlet) as saved
// dictionaries (a new array of count atoms, freed by the caller, each
// dictionary owned by the caller) and the parent patcher. False for any
// other box or when no cord is attached.
bool inoutbox_parentcords(t_object *box, t_object **parent, long *count, t_atom **dictionaries);

}  // namespace zel::patcheredit
