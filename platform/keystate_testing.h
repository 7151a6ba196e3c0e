// The key state's test seam. Included by tests and by keystate.cpp only.
#pragma once

#include "platform/keystate_internal.h"

namespace zel::platform {

// Replaces the source (null: the X11 one again) and forgets the snapshot,
// so the next query reads the new source.
void setKeySource(KeySource *source);

}  // namespace zel::platform
