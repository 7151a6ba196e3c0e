// The Parameters window: the controller "param_hub_window" (nobox) of a
// hidden patcher window holding the hub's table, and the hub's editor
// methods that open it.
#pragma once

#include "zel/zel.h"

extern "C" {
// Registers "param_hub_window" and the table's class (once).
void param_hub_window_initclass(void);
// The hub's class-registration hook: adds "show_window" and
// "showbankswindow".
void param_hub_register_window(t_class *c);
// Opens the Parameters window of the object's hub holder; without a hub,
// the obtrusive error "parameter: missing parameter hub.".
void param_hub_summon(t_object *x);
// The patcher view's hook: adds the command "parameterswindow", which opens
// the Parameters window of the view's patcher tree (disabled without a hub).
void param_hub_window_register_view(t_class *c);
// The "param_tester" class's hook: its "dblclick" is param_hub_summon.
void param_tester_register_editor(t_class *c);
}

namespace zel::tools::parameters {

// The rectangle every new window of the run opens at.
t_rect param_hub_window_saved_rect();
void param_hub_window_set_saved_rect(const t_rect &r);

// ---- the state file "parameter_window.json" (param_hub_window_state.cpp) ----
// The rectangle itself when it meets a display, else moved onto the main one.
t_rect param_hub_window_onscreen(const t_rect &r);
// Takes the file's "rect" as the saved rectangle, once per run.
void param_hub_window_readrect();
// Reads "rect" again at the next window, as at the start of a run.
void param_hub_window_reread();
// Gives the table the columns, widths and sort of the file's "state".
void param_hub_window_restorecolumns(t_object *table);
// Writes the saved rectangle and the table's layout.
void param_hub_window_savestate(t_object *table);

}  // namespace zel::tools::parameters
