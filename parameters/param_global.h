// What the rest of the patcher library reads of the host colour table.
// Main thread only.
#pragma once

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::parameters {

// The default colour of the host colour named (without "trelo_"), or null
// for a name the table does not hold. The record lives for the process.
const t_jrgba *param_global_get_legacy_rgba(t_object *instance, const char *name);

}  // namespace zel::parameters
