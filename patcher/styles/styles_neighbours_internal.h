// What the styles need of parts that are not built yet, in their least form
// (styles_neighbours.cpp):
//
//   packages          no package has a "styles" folder
//   patcher writer    texts sorted as the writer sorts them (byte order,
//                     shorter first on a common prefix)
#pragma once

#include "zel/geometry.h"
#include "zel/linklist.h"
#include "zel/zel_types.h"

namespace zel::styles::neighbours {

// The "styles" folders of the started packages: none.
t_linklist *packages_createsubpathlist(const char *subfolder, short leading);

// least form until i33
// Nonzero when a's text goes before b's.
long jpatcher_string_cmpfn(void *a, void *b);

}  // namespace zel::styles::neighbours
