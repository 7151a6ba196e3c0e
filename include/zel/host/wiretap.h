// Watchpoints on patch cords, as the canvas, the cord code and the
// application reach them. A cord owns its watchpoint (its "wiretap_info"
// makes, changes and removes it); the watchpoint records the cord's
// messages while tracing is on, counts them, keeps a history of the last
// atoms and may print them (patcher/wiretap). Main thread only.
#pragma once

#include <cstdint>

#include "zel/zel_types.h"

extern "C" {

// The classes "wiretap" and "history", the id table and, once the
// Watchpoints window has handed its calls over, the window's classes
// ("tapdisplay", "tapviewer", "tapcontroller"), the preference
// "tapwindow_rect" and the symbol "tapcontroller_show". Once; the first
// watchpoint made runs it too.
void wiretap_initclass(void);
long wiretap_count(void);
// Every watchpoint's cord redraws its badge, and the open window its rows.
void wiretap_redraw(void);

// A new watchpoint on the outlet's connection to receiver (the requested id
// when it is 1 to 1000 and free, else the lowest free one, else 0).
t_object *wiretap_new(void *outlet, t_object *source, t_object *destination, void *receiver, t_object *patcher,
                      t_object *cord, t_atom_long id, uint32_t flags);
// Takes its monitor off the outlet's connection.
void wiretap_remove(t_object *tap);
t_atom_long wiretap_get_id(t_object *tap);
uint32_t wiretap_get_flags(t_object *tap);
void wiretap_set_flags(t_object *tap, uint32_t flags);
// The last message as text ("" when none), kept until the next message.
const char *wiretap_get_lastmessage(t_object *tap);
}
