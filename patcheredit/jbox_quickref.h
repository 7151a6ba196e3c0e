// A box made from an inlet's quick-reference menu: a button, number or
// float box for "bang", "int" and "float", an attribute box for an
// attribute of the box's object or of the box, else a message box for the
// method; it is placed 30 units above the box and connected to the inlet,
// as one undoable step. Message and attribute boxes open for editing with
// their placeholders selected. Main thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// The new box, or null when none was made (or the patcher's owner made it).
t_object *jbox_quickref_makeobject(t_object *box, t_object *view, long inlet, t_symbol *name);

}  // extern "C"
