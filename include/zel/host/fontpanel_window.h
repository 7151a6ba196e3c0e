// The refresh of the font panel's window, which the application installs at
// start-up (the platform layer sees no tools): the platform layer offers it
// to the rest of the program but not plug-ins (never included by plug-ins
// or by zel/zel.h).
#pragma once

#include "zel/zel_types.h"

namespace zel::platform::fontpanel {

// The font tools' panel object and its refresh, asked for (with defer_low)
// after a refused change puts the kept selection back.
void setRefreshHook(t_object *(*instance)(), method refresh);

}  // namespace zel::platform::fontpanel
