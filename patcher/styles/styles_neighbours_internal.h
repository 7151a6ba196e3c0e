// What the styles need of parts that are not built yet, in their least form
// (styles_neighbours.cpp):
//
//   parameters        the legacy host colours: none
#pragma once

#include "zel/geometry.h"
#include "zel/linklist.h"
#include "zel/zel_types.h"

namespace zel::styles::neighbours {

// Inside the host application, or inside one of its devices.
long object_is_in_Trelo(t_object *x);
long object_is_in_device(t_object *x);

// least form until the parameters keep the legacy host colours: none.
const t_jrgba *param_global_get_legacy_rgba(t_symbol *name);


}  // namespace zel::styles::neighbours
