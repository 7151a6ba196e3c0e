/* Recent patchers and recent projects: the lists behind the recent menus,
   the application object's recent-item messages and the documentation
   browser's list. Main thread. */
#ifndef ZEL_RECENT_H
#define ZEL_RECENT_H

#include <stdbool.h>

#include "zel/zel_types.h"

struct _jmenu;
struct _jcommand;

ZEL_BEGIN_DECLS

ZEL_API void *recent_add(const char *name, short path, t_fourcc type, long flag);
ZEL_API void recent_save(void);
/* True until a recent menu has been enumerated once. */
ZEL_API bool recent_initializing(void);
ZEL_API void recent_enumerate(struct _jmenu *menu, struct _jcommand *command);
ZEL_API void recent_project_enumerate(struct _jmenu *menu, struct _jcommand *command);
ZEL_API void recent_fromcmd(long id);
ZEL_API void recent_project_fromcmd(long id);
ZEL_API void recent_fromname(t_symbol *path);
ZEL_API void recent_project_fromname(t_symbol *path);
/* The entries' absolute paths as a new block of symbol atoms (the caller
   frees it); count 0 and no block for an empty list. */
ZEL_API void recent_getlist(long *count, t_atom **atoms);
ZEL_API void recent_project_getlist(long *count, t_atom **atoms);
ZEL_API void recent_openfile(const char *name, short path, t_fourcc type);

ZEL_END_DECLS

#endif
