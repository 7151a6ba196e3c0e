// What the preset box offers the rest of the program: its class set-up at
// start-up and the legacy record of old text documents. Never included by
// plug-ins. Main thread only.
#pragma once

#include "zel/zel_types.h"

namespace zel::presets {

void jpreset_initclass();
// The "vpreset" record of old documents; binds itself to "#X".
void *vpreset_new(t_atom_long ignored);

}  // namespace zel::presets
