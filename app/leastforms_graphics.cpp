// Least forms of the 2-D graphics steps.

#include "app/leastforms.h"

extern "C" {

void sketch_image_init(void) {}
void bitwrap_init(void) {}
void bitwrap_quit(void) {}

}  // extern "C"
