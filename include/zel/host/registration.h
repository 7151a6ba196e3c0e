// What the program's own objects ask of the registry and plug-ins do not
// (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/zel_types.h"

namespace zel::registration {

// Marks x to register under a fresh name in the space (null: "nobox") the
// first time its name is asked for (object_findregisteredbyptr, and so the
// attach-by-pointer calls), so that an object made by the thousand and
// rarely looked up keeps no registration until then. -1 when x cannot have
// a store or is registered already.
t_zel_err registerOnDemand(t_symbol *space, void *x);

}  // namespace zel::registration
