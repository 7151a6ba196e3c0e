// What the menu files of the shell share.
#pragma once

#include "zel/zel.h"

namespace zel::app::menus {

// While on, the edit commands stay enabled whatever window is in front.
bool editMenuOverride();
// The number of watchpoints on patch cords.
long watchpointCount();

}  // namespace zel::app::menus
