// Watchpoints on patch cords and the Watchpoints window. A cord owns its
// watchpoint (its "wiretap_info" makes, changes and removes it); the
// watchpoint records the cord's messages while tracing is on, counts them,
// keeps a history of the last atoms and may print them. Main thread only.
#pragma once

#include <cstdint>

#include "zel/host/wiretap.h"
#include "zel/zel_types.h"

extern "C" {

// The classes "wiretap", "tapdisplay", "tapviewer", "tapcontroller" and
// "history", the id table, the preference "tapwindow_rect" and the symbol
// "tapcontroller_show". Once; the first watchpoint made runs it too.
void wiretap_initclass(void);

// The cords' calls (new, remove, id, flags, last message) are in
// zel/host/wiretap.h.
long wiretap_count(void);
// Every watchpoint's cord redraws its badge, and the open window its rows.
void wiretap_redraw(void);

// Opens (or brings forward) the Watchpoints window.
void tapcontroller_show(void);
}
