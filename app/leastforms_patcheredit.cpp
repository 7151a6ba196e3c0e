// Least forms of the editing layer's class set-ups: of the interface
// classes it starts in order, only the window class exists yet.

#include "app/leastforms.h"

extern "C" {

void jpatcher_api_init(void) { jwind_initclass(); }
void patchertabimpl_initclass(void) {}

}  // extern "C"
