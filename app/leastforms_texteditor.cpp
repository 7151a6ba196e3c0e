// Least form of the XML tree classes.

#include "app/leastforms.h"

extern "C" {

void xmltree_init(void) {}

}  // extern "C"
