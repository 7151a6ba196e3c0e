// Least form of the camera and microphone permission class.

#include "app/leastforms.h"

extern "C" {

void avauthchecker_init(void) {}

}  // extern "C"
