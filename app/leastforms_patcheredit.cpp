// Least forms of the editing layer's class set-ups: of the interface
// classes it starts in order, only the editing controller, the window and
// the console classes exist yet.

#include "app/leastforms.h"
#include "patcheredit/jpatchercontroller.h"
#include "tools/console/zelwindow.h"

extern "C" {

void jpatcher_api_init(void) {
  jpatchercontroller_initclass();
  jwind_initclass();
  zel::console::zelwindow_initclass();
}
void patchertabimpl_initclass(void) {}

}  // extern "C"
