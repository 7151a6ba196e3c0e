// Least form of the Mappings window's class.

#include "app/leastforms.h"

extern "C" {

void parameter_map_window_initclass(void) {}

}  // extern "C"
