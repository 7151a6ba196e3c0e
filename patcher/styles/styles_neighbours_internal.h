// What the styles need of parts that are not built yet, in their least form
// (styles_neighbours.cpp):
//
//   packages          no package has a "styles" folder
#pragma once

#include "zel/geometry.h"
#include "zel/linklist.h"
#include "zel/zel_types.h"

namespace zel::styles::neighbours {

// The "styles" folders of the started packages: none.
t_linklist *packages_createsubpathlist(const char *subfolder, short leading);


}  // namespace zel::styles::neighbours
