// The cached layers of boxes ("boxlayer" objects, one per box, view and
// name), as the graphics library offers them to the rest of the program
// but not plug-ins (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/zel_types.h"

namespace zel::graphics {

// Registers "boxlayer" in "nobox" (once).
void boxlayer_initclass();
// A new layer of that name, or null.
t_object *boxlayer_new(t_symbol *name);

}  // namespace zel::graphics
