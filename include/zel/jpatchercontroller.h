/* The editing controller of a patcher (jpatcher_get_controller): every
   undoable change runs inside a named transaction; nested begins only
   count, and the outermost end makes one step of the Undo menu. Main
   thread only. */
#ifndef ZEL_JPATCHERCONTROLLER_H
#define ZEL_JPATCHERCONTROLLER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Opens a transaction or nests one; a null name is taken as "". 0. */
ZEL_API t_zel_err jpatchercontroller_begintransaction(t_object *controller, const char *name);
/* Ends one level; -1 when no transaction is open, else 0. */
ZEL_API t_zel_err jpatchercontroller_endtransaction(t_object *controller);
/* The view on whose behalf the next edits run (null allowed). */
ZEL_API void jpatchercontroller_setpatcherview(t_object *controller, t_object *view);
/* Pastes a patcher or snippet file (a name in the search path or an absolute
   path) with the top-left corner of its boxes at (x, y); a file that cannot
   be found or read pastes nothing and posts why. 0. */
ZEL_API t_zel_err jpatchercontroller_pastefileat(t_object *controller, const char *filename, double x, double y);
/* The same at (0, 0) in every subpatcher of the object; the first argument is
   not used. 0. */
ZEL_API t_zel_err jpatchercontroller_pastefileintoobject(t_object *unused, t_object *object, const char *filename);

ZEL_END_DECLS

#endif
