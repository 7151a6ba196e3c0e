// Least forms of what the styles need of parts not built yet.

#include "patcher/styles/styles_neighbours_internal.h"

#include <cstring>

#include "patcher/styles/style_internal.h"
#include "zel/geometry.h"
#include "zel/symbol.h"

namespace zel::styles::neighbours {

t_linklist *packages_createsubpathlist(const char *, short) { return linklist_new(); }



}  // namespace zel::styles::neighbours
