// Least forms of the parameter windows' classes.

#include "app/leastforms.h"

extern "C" {

void param_banks_window_initclass(void) {}
void parameter_map_window_initclass(void) {}

}  // extern "C"
