// The browser window class "unibrowser" (documentation, file browser and
// package manager pages), its window styles with a remembered rectangle per
// kind, and its six preferences on "zel". No browser window is made in this
// system: the class's constructor refuses every request, so asking for a
// page opens nothing. Main thread only.
#pragma once

#include <string>
#include <vector>

extern "C" {

// Registers "unibrowser", makes the styles and defines the preferences;
// once (later calls do nothing).
void unibrowser_initclass(void);
// The browser communicator is not made in this system: nothing to do.
void unibrowser_communicator_initclass(void);
// Frees the communicator when one exists (never, here).
void unibrowser_communicator_shutdown(void);

}  // extern "C"

namespace zel::tools::unibrowser {

// The rectangle the style of a kind ("docs", "file", "pman") holds; false
// for another kind.
bool styleRect(const char *kind, double rect[4]);

}  // namespace zel::tools::unibrowser
