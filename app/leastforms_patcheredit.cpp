// Least forms of the editing layer's class set-ups not built yet.

#include "app/leastforms.h"

extern "C" {

void patchertabimpl_initclass(void) {}

}  // extern "C"
