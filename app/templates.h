// Patcher templates: a patcher takes over the window and editing settings
// of a template document (not its boxes), and a patcher can be saved as a
// template in the user's "Templates" folder. Opening a new patcher from a
// template is not done here: the loading operations answer null. Main
// thread.
#pragma once

#include "zel/templates.h"
#include "zel/zel.h"

struct _jcommand;

extern "C" {

// The menu of templates remembers its command here when it is enumerated.
void templates_setcommand(struct _jcommand *command);
// The class "saveastemplatewindow" of the "box" name space.
void saveastemplatewindow_initclass(void);

}  // extern "C"
