// Patcher templates: a patcher takes over the window and editing settings
// of a template document (not its boxes), and a patcher can be saved as a
// template in the user's "Templates" folder. Opening a new patcher from a
// template is not done here: the loading operations answer null. Main
// thread.
#pragma once

#include "zel/zel.h"

struct _jcommand;

extern "C" {

// 0 with the file name (512 bytes) and folder of the first template folder
// holding the name (".zelpat" added when missing), else -1.
ZEL_API short templates_find(t_symbol *name, char *filename, short *path);
ZEL_API void templates_applyattributes(t_object *patcher, t_symbol *name);
ZEL_API void templates_applyattributesfrompatcherdictionary(t_object *patcher, t_dictionary *document);
ZEL_API void templates_savepatcher(t_object *patcher, t_symbol *name, long makedefault);
ZEL_API t_object *templates_load(t_symbol *name);
ZEL_API t_object *templates_load_quiet(t_symbol *name, void *a, void *b);
ZEL_API t_object *templates_loaddefault(t_symbol *space);
// The menu of templates remembers its command here when it is enumerated.
void templates_setcommand(struct _jcommand *command);
// The class "saveastemplatewindow" of the "box" name space.
void saveastemplatewindow_initclass(void);

}  // extern "C"
