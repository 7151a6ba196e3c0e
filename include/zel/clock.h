/* Clocks: a function and its owner argument, called when the clock's
   scheduler is polled at or past the clock's logical time. Clocks are set,
   moved and unset from any thread; setting a set clock moves it, and clocks
   of equal times fire in the order they were set. Times are milliseconds;
   a time at or beyond 3.2e10 ms (or not a number) is ignored. Free a clock
   with object_free, which unsets it. */
#ifndef ZEL_CLOCK_H
#define ZEL_CLOCK_H

#include "zel/sched.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _clock t_clock;

/* A clock on the owner's scheduler (scheduler_fromobject); null when memory
   runs out. */
ZEL_API t_clock *clock_new(void *owner, method fn);
/* A clock on that scheduler (null: the global one). A valid owner object
   becomes the clock's owner: freeing it unsets the clock. */
ZEL_API t_clock *clock_new_withscheduler(void *owner, method fn, t_scheduler *s);

/* Set for a logical time. */
ZEL_API void clock_set(t_clock *c, t_atom_long time);
ZEL_API void clock_fset(t_clock *c, double time);
/* Due at time + offset; runs at logical time time. */
ZEL_API void clock_fset2(t_clock *c, double time, double offset);
/* Set for now + delay; an integer delay below 1 counts as 0. */
ZEL_API void clock_delay(t_clock *c, t_atom_long delay);
ZEL_API void clock_fdelay(t_clock *c, double delay);
ZEL_API void clock_fdelay2(t_clock *c, double delay, double offset);
ZEL_API void clock_unset(t_clock *c);
/* Freeing the object then unsets the clock. */
ZEL_API void clock_setowner(t_clock *c, t_object *owner);
/* Non-zero: the clock's function runs on the main thread, through a queue
   element set when the clock fires. 0 goes back to running it in the poll. */
ZEL_API void clock_set_mainthread(t_clock *c, long flag);
/* 1 when set. */
ZEL_API long clock_isset_nolock(t_clock *c);

/* The time of the calling thread's current scheduler. */
ZEL_API void clock_getftime(double *time);
ZEL_API double clock_returntime(void);
/* As clock_getftime, without the audio thread's own time. */
ZEL_API void clock_getftime_nocache(double *time);
/* The time of the object's scheduler. */
ZEL_API void object_getftime(t_object *x, double *time);
/* Sets or clears the mark that makes freeing the object purge its clocks;
   -1 when the object has no extension store. */
ZEL_API long object_obex_needsschedpurge_set(t_object *x, long flag);

ZEL_END_DECLS

#endif
