/* Deferred and scheduled calls: fn(target, selector, count, atoms) run on
   the main thread, or at a logical time, with a copy of the atoms. A call
   whose target has been freed in the meantime does not run. The records
   these return are the kernel's; callers keep them only to recognise them. */
#ifndef ZEL_DEFER_H
#define ZEL_DEFER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* ---- deferred calls ---- */

/* On the main thread calls at once and returns null; elsewhere queues the
   call as defer_low does and returns its record. */
ZEL_API void *defer(void *target, method fn, t_symbol *s, short argc, t_atom *argv);
ZEL_API void *defer_medium(void *target, method fn, t_symbol *s, short argc, t_atom *argv);
/* Always queues the call for a later main-queue run, also on the main
   thread; the record, or null when memory runs out. */
ZEL_API void *defer_low(void *target, method fn, t_symbol *s, short argc, t_atom *argv);
/* As defer_low, at the head of the queue; the selector "idlepriority" ties
   the call to no owner. */
ZEL_API void *defer_front(void *target, method fn, t_symbol *s, short argc, t_atom *argv);
/* As defer_low, through the system queue. */
ZEL_API void *defer_sys_low(void *target, method fn, t_symbol *s, short argc, t_atom *argv);

/* ---- scheduled calls (at a logical time of the target's scheduler) ---- */

/* At an absolute time; a time already past runs at the next poll. */
ZEL_API void *schedule(void *target, method fn, t_atom_long time, t_symbol *s, short argc,
                       t_atom *argv);
ZEL_API void *schedulef(void *target, method fn, double time, t_symbol *s, short argc,
                        t_atom *argv);
/* After a delay (an integer delay below 1 counts as 0). */
ZEL_API void *schedule_delay(void *target, method fn, t_atom_long delay, t_symbol *s, short argc,
                             t_atom *argv);
ZEL_API void *schedule_fdelay(void *target, method fn, double delay, t_symbol *s, short argc,
                              t_atom *argv);
/* After a delay, and then on the main thread. */
ZEL_API void *schedule_defer(void *target, method fn, t_atom_long delay, t_symbol *s, short argc,
                             t_atom *argv);
ZEL_API void *schedule_fdefer(void *target, method fn, double delay, t_symbol *s, short argc,
                              t_atom *argv);

/* ---- scheduled queues ---- */

/* A queue of 32 values handed to fn(owner, value) at the next poll; free it
   with object_free (values still queued are handed over first). */
ZEL_API void *schedule_queue_new(void *owner, method fn);
/* 0, or -1 when the 32 entries are full (the value is dropped). One thread
   at a time per queue. */
ZEL_API long schedule_queue(void *queue, void *value);

ZEL_END_DECLS

#endif
