// What the menu files of the shell share.
#pragma once

#include "zel/zel.h"

namespace zel::app::menus {

// The number of watchpoints on patch cords.
long watchpointCount();

}  // namespace zel::app::menus
