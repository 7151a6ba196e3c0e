// Least forms of what the styles need of parts not built yet.

#include "patcher/styles/styles_neighbours_internal.h"

#include <cstring>

#include "parameters/param_object_internal.h"
#include "patcher/styles/style_internal.h"
#include "zel/geometry.h"
#include "zel/symbol.h"

namespace zel::styles::neighbours {

long object_is_in_Trelo(t_object *x) { return zel::parameters::object_is_in_Trelo(x); }
long object_is_in_device(t_object *x) { return zel::parameters::object_is_in_device(x); }

const t_jrgba *param_global_get_legacy_rgba(t_symbol *) { return nullptr; }



}  // namespace zel::styles::neighbours
