// The plug-in wrapper's test seam. Included by tests and by
// jpluginwrapper_scan.cpp only.
#pragma once

namespace zel::platform::pluginhost {

// How many times the types of a file were collected through a format.
long scanCount();

}  // namespace zel::platform::pluginhost
