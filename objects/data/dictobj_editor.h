// The dict box's side of its text editor window. The editor is reached only
// by its class name ("jed") and messages, and alerts through the kernel's
// window service, so the data objects hold no user-interface code.
#pragma once

#include "zel/zel.h"

extern "C" {

// The class-registration hook of "dict" (installed by the application):
// "edit", "wclose", "dblclick", "edclose", "edcansave", "eddidsave",
// "okclose" and "getsyntax".
void dictobj_register_editor(t_class *c);

}  // extern "C"
