// Recent patchers and recent projects: the lists behind the recent menus,
// the application object's recent-item messages and the documentation
// browser's list. Nothing is kept in this system: adding records nothing,
// the stored file is read but its entries are not kept, saving writes
// nothing, so every query answers an empty list. recent_openfile opens a
// file by its type whatever the lists hold. Main thread.
#pragma once

#include "zel/zel.h"

struct _jmenu;
struct _jcommand;

extern "C" {

ZEL_API void *recent_add(const char *name, short path, t_fourcc type, long flag);
ZEL_API void recent_save(void);
// True until a recent menu has been enumerated once.
ZEL_API bool recent_initializing(void);
ZEL_API void recent_enumerate(struct _jmenu *menu, struct _jcommand *command);
ZEL_API void recent_project_enumerate(struct _jmenu *menu, struct _jcommand *command);
ZEL_API void recent_fromcmd(long id);
ZEL_API void recent_project_fromcmd(long id);
ZEL_API void recent_fromname(t_symbol *path);
ZEL_API void recent_project_fromname(t_symbol *path);
// The entries' absolute paths as a new block of symbol atoms (the caller
// frees it); count 0 and no block for an empty list.
ZEL_API void recent_getlist(long *count, t_atom **atoms);
ZEL_API void recent_project_getlist(long *count, t_atom **atoms);
ZEL_API void recent_openfile(const char *name, short path, t_fourcc type);
// The class-registration hook of "zel": "recentfile", "recentproject",
// "sendrecentlist", "sendrecentprojectlist".
void zelobj_register_recent(t_class *c);

}  // extern "C"

namespace zel::app::recent {
// Back to "never enumerated" (tests).
void reset();
}  // namespace zel::app::recent
