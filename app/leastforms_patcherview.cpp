// Least form of the patcher view's shut-down.

#include "app/leastforms.h"

extern "C" {

void patcherview_uninitjuce(void) {}

}  // extern "C"
