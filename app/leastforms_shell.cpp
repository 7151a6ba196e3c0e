// Least forms of the shell's own parts that are not built yet: windows and
// dialogs of preferences, menus, typing history, recent items.

#include <cstring>

#include "app/leastforms.h"
#include "zel/jcolor.h"
#include "app/startup.h"


extern "C" {

void filepreferences_initclass(void) {}

}  // extern "C"
