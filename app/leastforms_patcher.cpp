// Least forms of the patcher library's start-up steps.

#include "app/leastforms.h"

#include "app/startup.h"
#include "zel/jpatcher.h"
#include "zel/loadbang.h"
#include "zel/zellogger.h"

extern "C" {

void fontinfo_init(void) {}
void boxcolor_init(void) {}

}  // extern "C"
