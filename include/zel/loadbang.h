/* Loadbang: the process-wide queue of newly made patchers, its suspension
   while several documents or fragments are made, and the dispatch at the
   end of a load; the box classes "loadbang" (a bang on loadbang), "pvar"
   (talks to a box of its patcher by scripting name and mirrors its outlets)
   and "opened" (the last file handed to the application that nothing else
   opened); and small patcher utilities. Main thread only. */
#ifndef ZEL_LOADBANG_H
#define ZEL_LOADBANG_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* ---- the queue ---- */

/* Puts the patcher at the head of the queue. */
ZEL_API void loadbang_queueobject(t_object *patcher);
/* Empties the queue, unless it is being dispatched. */
ZEL_API void loadbang_clearqueue(void);
/* Takes the patcher out of the queue. */
ZEL_API void loadbang_deleteobject(t_object *patcher);
/* Raises the suspension count (clearing the queue first when it was 0); the new count. */
ZEL_API long loadbang_suspend(void);
/* Lowers the count; the last resume outside a load dispatches the queue. */
ZEL_API void loadbang_resume(void);
/* Sends loadbang to every queued patcher, each with its sub-patchers first. */
ZEL_API void loadbang_dequeue(void);
/* Sends loadbang to the patcher and its sub-patchers (sub-patchers first);
   Command and Shift held inhibit the loadbang boxes for this dispatch. */
ZEL_API void loadbang_patcher(t_object *patcher);
/* 1 while loadbang boxes are inhibited, else 0. */
ZEL_API long loadbang_disabled(void);
/* The option that keeps Command and Shift from inhibiting loadbang. */
ZEL_API void noloadbangdisable_set(long value);
ZEL_API long noloadbangdisable_get(void);

/* ---- classes ---- */

/* Register "loadbang" and "pvar" in the "box" name space; start-up. */
ZEL_API void loadbang_initclass(void);
ZEL_API void pvar_initclass(void);
/* A new "opened" object for files of the type (four characters; any other
   text: every type) that, when given a file, also opens toopen. */
ZEL_API void *opened_new(t_symbol *filter, t_symbol *toopen);
/* Offers a file to the opened objects; 1 when one took it, else 0. */
ZEL_API long opened_load(const char *name, short path, t_fourcc type);

/* ---- patcher utilities ---- */

/* Called for each patcher; non-zero stops the walk of that window. */
typedef long (*t_patcher_eachdo_fn)(t_object *patcher, void *arg);

/* 1 for an object of the class "jpatcher" (0 for null). */
ZEL_API long ispatcher(t_object *x);
/* 1 for an object of the class "bpatcher". */
ZEL_API long isbpatcher(t_object *x);
/* -1 when the object box understands the selector, else 0. */
ZEL_API long newex_knows(t_object *box, t_symbol *selector);
/* Calls the function once for each patcher of the open top-level windows. */
ZEL_API void patcher_eachdo(t_patcher_eachdo_fn fn, void *arg);

ZEL_END_DECLS

#endif
