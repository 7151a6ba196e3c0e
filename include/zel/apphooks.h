/* Small application functions other parts reach by name: the stand-alone
   builder's hooks (which do nothing here), the box-name, console-window,
   install-dialog and dialog-path helpers, the support report's settings
   and the opening of a file as if it had been dropped. */
#ifndef ZEL_APPHOOKS_H
#define ZEL_APPHOOKS_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

ZEL_API void appbuilder_register(void);
ZEL_API void appbuilder_keyword(void);
/* 0: no log file. */
ZEL_API void *appbuilder_logfile_forstandalonecopy(const char *name, ...);
/* The box's scripting name (null when it has none) into *name and 0; -1
   with *name untouched when box or name is null. */
ZEL_API long patcher_boxname(t_object *patcher, t_object *box, t_symbol **name);
/* The patcher of the front window when it shows a visible patcher, else the
   console window's patcher (shown first). */
ZEL_API t_object *jpatcher_frontmost_or_zelwindow(void);
/* The modal text dialog with a toggle used by the plug-in installer. */
ZEL_API long install_showtext_withtoggle(const char *title, const char *text, const char *button,
                                         const char *toggle);
/* Whether the first 32-bit integer of the entry equals the key. */
ZEL_API long fileutils_findpathkey(void *entry, void *key, void *unused);
/* Fills the dictionary bound to "#zel:supportinfo" (nothing without one)
   with the scheduler, mixer and engine settings and the packages. */
ZEL_API void zel_makesupportinfo(void);
/* Opens a file as if it had been dropped on the application: 1 for
   collectives, plug-ins, projects and documents, 0 otherwise; while it
   runs loader_in_dropload answers 1. */
ZEL_API short dropload(const char *name, short path);

ZEL_END_DECLS

#endif
