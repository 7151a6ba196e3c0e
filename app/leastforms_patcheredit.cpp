// Least forms of the editing layer's class set-ups.

#include "app/leastforms.h"
#include "tools/console/zelwindow.h"

extern "C" {

// Of the user-interface classes, only the console's exist so far.
void jpatcher_api_init(void) { zel::console::zelwindow_initclass(); }
void patchertabimpl_initclass(void) {}

}  // extern "C"
