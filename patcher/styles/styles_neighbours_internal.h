// What the styles need of parts that are not built yet, in their least form
// (styles_neighbours.cpp):
//
//   parameters        the legacy host colours: none
#pragma once

#include "zel/geometry.h"
#include "zel/linklist.h"
#include "zel/zel_types.h"

namespace zel::styles::neighbours {

// least form until the parameters keep the legacy host colours: none.
const t_jrgba *param_global_get_legacy_rgba(t_symbol *name);
}  // namespace zel::styles::neighbours
