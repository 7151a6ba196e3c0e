// The native menu layer of the host API: each call goes to the low-level
// menu of the same role (jm_*); only item appending adds a rule of its own.
// Menu definitions reach their native menus only through it. Main thread
// only.
#pragma once

#include <cstddef>

#include "uikit/jmenu_internal.h"
#include "zel/sysmenu.h"
