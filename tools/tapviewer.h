// The Watchpoints window: one row per watchpoint on a patch cord (the
// watchpoints themselves are in zel/host/wiretap.h). Main thread only.
#pragma once

extern "C" {

// Opens (or brings forward) the Watchpoints window.
void tapcontroller_show(void);
}
