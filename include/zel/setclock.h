/* The setclock object's client interface: clocks set against a setclock
   fire when the setclock's own time passes their time, instead of the
   scheduler's. A setclock is found by its name, whose bound object it is.
   A null setclock means the scheduler. Call from the thread that runs the
   setclock's scheduler; the client list has no lock of its own. */
#ifndef ZEL_SETCLOCK_H
#define ZEL_SETCLOCK_H

#include "zel/clock.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _setclock t_setclock;

/* Sets the clock for the setclock's time + delay (moving it if set). */
ZEL_API void setclock_delay(t_setclock *x, t_clock *c, t_atom_long delay);
ZEL_API void setclock_fdelay(t_setclock *x, t_clock *c, double delay);
/* Unsets the clock from whichever list holds it. */
ZEL_API void setclock_unset(t_setclock *x, t_clock *c);
/* The setclock's time: the scheduler's for null, an inactive setclock or
   "interp"; its own in "pass", "add" and "mul"; 0 in "ext" and "smpte". */
ZEL_API t_atom_long setclock_gettime(t_setclock *x);
ZEL_API void setclock_getftime(t_setclock *x, double *time);
ZEL_API double setclock_fgettime(t_setclock *x);

ZEL_END_DECLS

#endif
