/* The console's entry points. object_poststring takes a line from any
   thread into the console (the kernel's posting functions reach it through
   the main service table); the others run on the main thread and take the
   user to an object: they find its patcher, bring its window forward and
   highlight, select or inspect its box, or show an error bar there. */
#ifndef ZEL_CONSOLE_H
#define ZEL_CONSOLE_H

#include <stdarg.h>

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* A console line of the kind (0 post, 1 error, 2 warning, 3 bug, 4 on behalf
   of the object's "info" answer) with the posting flags; trailing line
   breaks are cut. Also written to the log and relayed to the listeners.
   Any thread. */
ZEL_API void object_poststring(t_object *x, long kind, long flags, const char *text);
/* Nothing: the console keeps an object's rows after it is freed. */
ZEL_API void object_consolepurge(t_object *x);

/* The patcher that holds the object ("#P", or that of a box's object), or
   null. */
ZEL_API t_object *object_patcher(t_object *x);
/* With show 0, the first view of the object's patcher (opening nothing);
   otherwise opens or brings forward its window and answers that view. Null
   without a patcher or a view. */
ZEL_API t_object *object_reveal(t_object *x, long show);
/* Reveals the first object's patcher and highlights the objects' boxes,
   scrolling to them; text may be null. At most 256 objects are tinged. */
ZEL_API void object_show(long count, t_object **objects, t_atom *text);
/* As object_show, only when the patcher already has a view. */
ZEL_API void object_show_ifvisible(long count, t_object **objects, t_atom *text);
/* Reveals the first object's patcher, unlocks the view and selects its box. */
ZEL_API void object_select(void *unused, t_object **objects);
/* Reveals the first object's patcher and shows the inspector for the boxes
   of those objects that have one. */
ZEL_API void object_inspect(long count, t_object **objects);
/* The formatted text (at most 2047 bytes) as an error bar in the object's
   patcher window, else as an error line of the object. */
ZEL_API void object_error_obtrusive(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

ZEL_END_DECLS

#endif
