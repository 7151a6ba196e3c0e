// The Mappings window: the controller "parameter_map_window" (nobox) of a
// hidden patcher window showing the mappings of one patcher tree in the
// table "parameter_map_windata" (box), filtered to one source type.
#pragma once

#include "zel/zel.h"

extern "C" {
// Registers both classes (once).
void parameter_map_window_initclass(void);
}

namespace zel::tools::parameters {

// The table's data view, or null.
t_object *parameter_map_windata_dataview(t_object *list);
// The source type the window shows ("midi" or "key"), or null.
t_symbol *parameter_map_window_filter(t_object *window);

}  // namespace zel::tools::parameters
