/* The main thread's queues. The main queue holds queue elements: set from
   any thread, an element runs its function once on the main thread at the
   next queue run, and further settings while it is pending change nothing.
   The system queue holds "sysqelem" objects in the same way; the
   application runs it at its refresh rate (redrawing). Queue locks are held
   only while links change, never while an element's function runs. */
#ifndef ZEL_QELEM_H
#define ZEL_QELEM_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _qelem t_qelem;
typedef struct _sysqelem t_sysqelem;

/* ---- queue elements ---- */

/* An element that calls fn(arg); null when memory runs out. */
ZEL_API t_qelem *qelem_new(void *arg, method fn);
/* Appends the element unless it is pending; asks the application for a
   queue run when the queue was empty. */
ZEL_API void qelem_set(t_qelem *q);
/* Moves the element to the head of the queue, pending. */
ZEL_API void qelem_front(t_qelem *q);
ZEL_API void qelem_unset(t_qelem *q);
/* Unsets and frees the element. */
ZEL_API void qelem_free(t_qelem *q);
/* Freeing the object then drops the element from the queue; null only
   clears the owner. */
ZEL_API void qelem_setowner(t_qelem *q, t_object *owner);
ZEL_API void qelem_idleset(t_qelem *q);
ZEL_API void qelem_idlefront(t_qelem *q);
ZEL_API void qelem_idleunset(t_qelem *q);
ZEL_API void qelem_idlefree(t_qelem *q);

/* ---- the main queue ---- */

/* Runs the main queue once, at most the throttle's number of elements (100
   at first). Main thread (the application's queue handler). */
ZEL_API void sched_dequeue(void);
/* 1 when fewer than 10 elements are pending. */
ZEL_API long sched_idledequeue(void);
/* 1 on the main thread while a queue run is calling elements. */
ZEL_API long sched_isinqueue(void);
/* Stores the throttle unless it is -1; returns the old one (also in *old). */
ZEL_API long sched_setqueuethrottle(long throttle, long *old);
/* A non-null value holds the queue back (runs are postponed); returns the
   previous value. */
ZEL_API void *sched_disablequeue(void *value);
/* Posts the number and address of each pending element. */
ZEL_API void sched_printqueue(void);

/* ---- the system queue ---- */

/* The class constructor (make one with object_new(gensym("nobox"),
   gensym("sysqelem"), data, fn, 0, 0)); fn is called as fn(data, element). */
ZEL_API t_sysqelem *sysqelem_new(void *data, method fn, void *spare1, void *spare2);
/* Appends the element unless it is pending. */
ZEL_API void sysqelem_set(t_sysqelem *x);
/* 1 when the element was pending and is now removed, else 0. */
ZEL_API long sysqelem_unset(t_sysqelem *x);
/* Runs the system queue once, at most the throttle's number of elements
   (1000 at first). Main thread. */
ZEL_API void sysqelem_dequeue(void);
ZEL_API long sysqelem_setthrottle(long throttle, long *old);
/* Asked for a system-queue run. Null puts back the kernel's own. */
ZEL_API void sysqelem_set_triggersysqelemdequeuemethod(method m);

ZEL_END_DECLS

#endif
