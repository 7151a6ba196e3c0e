/* Patcher templates: a patcher takes over the window and editing settings
   of a template document, and a patcher can be saved as a template in the
   user's "Templates" folder. Main thread. */
#ifndef ZEL_TEMPLATES_H
#define ZEL_TEMPLATES_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* 0 with the file name (512 bytes) and folder of the first template folder
   holding the name (".zelpat" added when missing), else -1. */
ZEL_API short templates_find(t_symbol *name, char *filename, short *path);
ZEL_API void templates_applyattributes(t_object *patcher, t_symbol *name);
ZEL_API void templates_applyattributesfrompatcherdictionary(t_object *patcher, t_dictionary *document);
ZEL_API void templates_savepatcher(t_object *patcher, t_symbol *name, long makedefault);
ZEL_API t_object *templates_load(t_symbol *name);
ZEL_API t_object *templates_load_quiet(t_symbol *name, void *a, void *b);
ZEL_API t_object *templates_loaddefault(t_symbol *space);

ZEL_END_DECLS

#endif
