// The remote search-path synchronisation's class, registered at start-up.
#pragma once

extern "C" {
// Registers "remotezelpathsync" in "nobox" once.
void remotezelpathsync_initclass(void);
}
