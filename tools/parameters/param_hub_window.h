// The Parameters window: the controller "param_hub_window" (nobox) of a
// hidden patcher window holding the hub's table, and the hub's editor
// methods that open it.
#pragma once

#include "zel/zel.h"

extern "C" {
// Registers "param_hub_window" and the table's class (once).
void param_hub_window_initclass(void);
// The hub's class-registration hook: adds "show_window".
void param_hub_register_window(t_class *c);
}

namespace zel::tools::parameters {

// The rectangle every new window of the run opens at.
t_rect param_hub_window_saved_rect();
void param_hub_window_set_saved_rect(const t_rect &r);

}  // namespace zel::tools::parameters
