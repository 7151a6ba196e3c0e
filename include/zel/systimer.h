/* The timer: a millisecond clock (64-bit float) read from the monotonic
   host clock, and the timer thread "timer", which sleeps until the first
   clock of the global scheduler is due (at most 5000 ms) and then asks the
   application for a poll, or in overdrive polls itself. */
#ifndef ZEL_SYSTIMER_H
#define ZEL_SYSTIMER_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Starts the timer thread unless started (the argument is not used). */
ZEL_API void systimer_start(double unused);
ZEL_API void systimer_stop(void);
/* The timer clock: 0 at its first read. */
ZEL_API double systimer_gettime(void);
/* Records the time and moves the clock so that it reads that time now. */
ZEL_API void systimer_settime(double time);
/* Wakes the timer thread if it waits. */
ZEL_API void systimer_signal(void);
/* Polls the global scheduler as the timer thread does. */
ZEL_API void systimer_pollaction(void);
/* Stores the larger of the interval and 1.0 ms; returns the argument. */
ZEL_API double systimer_setinterval(double interval);
/* The audio framework, at the start of each vector: keeps the timer clock
   within 1 ms of the takeover record's time. */
ZEL_API void systimer_notifystartiovector(void);
/* The takeover record's action, once per vector: in overdrive polls the
   global scheduler at the record's time. */
ZEL_API void systimer_takeaction(void);

ZEL_END_DECLS

#endif
