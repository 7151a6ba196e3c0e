// Least forms of the editing layer's class set-ups.

#include "app/leastforms.h"

extern "C" {

void jpatcher_api_init(void) {}
void patchertabimpl_initclass(void) {}

}  // extern "C"
