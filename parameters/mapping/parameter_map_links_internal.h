// What the mapping code takes from the built parts around it that have no
// public header (bodies in parameter_map_links.cpp); no least forms.
#pragma once

#include "zel/zel_types.h"

namespace zel::mapping::links {

// 1 when the patcher runs inside a device host object.
long in_zeltilde(t_object *patcher);

}  // namespace zel::mapping::links
