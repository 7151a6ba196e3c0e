// Least forms of the browser engine: no browser is ever open, so quitting
// completes at once and there is nothing to shut down.

#include "app/leastforms.h"

extern "C" {

void zel_cef_preparetoquit(void (*completion)(void)) {
  if (completion) completion();
}

void zel_cef_shutdown(void) {}

}  // extern "C"
