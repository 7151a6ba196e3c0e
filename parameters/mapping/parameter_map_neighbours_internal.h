// What the mapping code takes from the parts around it that have no
// public header (bodies in parameter_map_neighbours.cpp).
#pragma once

#include "zel/zel_types.h"

namespace zel::mapping::neighbours {

// 1 when the patcher runs inside a device host object.
long in_zeltilde(t_object *patcher);

}  // namespace zel::mapping::neighbours
