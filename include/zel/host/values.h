// Kernel-side forms of the value registries: the reduced copy that also
// hands back the clones it registered, so that a sender can release them
// once its message has been delivered. The array and dictionary objects use
// them too (never included by plug-ins or by zel/zel.h).
#pragma once

#include <vector>

#include "zel/atomarray.h"
#include "zel/zel_types.h"

namespace zel::values {

// The kind's registry name space ("array", "dictionary", "string") of a
// value object, or null for any other object.
t_symbol *spaceOf(t_object *x);

// arrayobj_cloneatoms_reducing and arrayobj_toatomlist; with `made` set,
// each clone registered for the copy is appended to it and still holds the
// one reference that the caller gives back with freeobject.
t_zel_err cloneAtomsReducing(t_atomarray *x, long *count, t_atom **atoms, std::vector<t_object *> *made);
t_zel_err toAtomList(t_symbol *name, long *count, t_atom **atoms, std::vector<t_object *> *made);

}  // namespace zel::values
