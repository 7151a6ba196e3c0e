// Least forms of the editing layer's class set-ups: of the interface
// classes it starts in order, only the editing controller, the window,
// the console and the text field classes exist yet.

#include "app/leastforms.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/patcherview_internal.h"
#include "tools/console/zelwindow.h"
#include "tools/textfield.h"

extern "C" {

void jpatcher_api_init(void) {
  jpatchercontroller_initclass();
  jwind_initclass();
  zel::console::zelwindow_initclass();
  textfield_initclass();
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
}
void patchertabimpl_initclass(void) {}

}  // extern "C"
