// Least forms of what the styles need of parts not built yet.

#include "patcher/styles/styles_neighbours_internal.h"

#include <cstring>

#include "patcher/styles/style_internal.h"
#include "zel/geometry.h"
#include "zel/symbol.h"

namespace zel::styles::neighbours {

const t_jrgba *param_global_get_legacy_rgba(t_symbol *) { return nullptr; }

}  // namespace zel::styles::neighbours
