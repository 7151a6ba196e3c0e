// Least form of the "filldemo" box class.

#include "app/leastforms.h"

extern "C" {

void filldemo_initclass(void) {}

}  // extern "C"
