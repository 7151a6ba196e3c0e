// The way from the permission calls to the stand-alone console, which the
// application installs at start-up (the platform layer sees no tools): the
// platform layer offers it to the rest of the program but not plug-ins
// (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/zel_types.h"

namespace zel::platform::avauth {

// Shows the stand-alone console window and answers its patcher (or null).
using ConsoleHook = t_object *(*)();
void setConsoleHook(ConsoleHook hook);

}  // namespace zel::platform::avauth
