// Least forms of the editing layer's class set-ups: of the interface
// classes it starts in order, only the window, console and text field
// classes exist yet.

#include "app/leastforms.h"
#include "tools/console/zelwindow.h"
#include "tools/textfield.h"

extern "C" {

void jpatcher_api_init(void) {
  jwind_initclass();
  zel::console::zelwindow_initclass();
  textfield_initclass();
}
void patchertabimpl_initclass(void) {}

}  // extern "C"
