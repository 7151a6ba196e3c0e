// The parameter banks window: the controller "param_banks_window" (nobox)
// of a patcher window holding the table "param_banks_windata" (box), one
// row per bank of a hub, a name column and eight slot columns.
#pragma once

#include "zel/zel.h"

extern "C" {
// Registers both classes (once).
void param_banks_window_initclass(void);
}

namespace zel::tools::parameters {

// The rectangle every new banks window of the run opens at.
t_rect param_banks_window_saved_rect();
void param_banks_window_set_saved_rect(const t_rect &r);
// The table's data view, or null.
t_object *param_banks_windata_dataview(t_object *table);

}  // namespace zel::tools::parameters
