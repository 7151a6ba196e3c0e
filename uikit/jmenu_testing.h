// The menus' test seam. Included by tests and by jmenu.cpp only.
#pragma once

namespace zel::uikit::menus {

// How often the menu bar was installed at start-up.
long startupCount();

}  // namespace zel::uikit::menus
