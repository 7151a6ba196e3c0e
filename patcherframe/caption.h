// The "caption" object: shows one transient caption beside a screen
// rectangle for any owner ("show"), replacing the one it showed before, and
// takes it away ("hide"). Message thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// Registers "caption" in "nobox" (once).
void caption_initclass(void);

}  // extern "C"
