/* Background tasks: single requests run in queue order on four worker
   threads ("backgroundtask"), each followed by a completion function on the
   worker or, with BACKGROUNDTASK_FLAG_MAINTHREAD, on the main thread from
   the main queue. The service starts with the first request. Cancel, join
   and purge poll every 5 ms; never call them from a background function
   for its own request. Before the first request they do nothing and
   return 0. */
#ifndef ZEL_BACKGROUNDTASK_H
#define ZEL_BACKGROUNDTASK_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

enum { BACKGROUNDTASK_FLAG_MAINTHREAD = 1 };

enum {
  BACKGROUNDTASK_STATE_FINISHED = 0,
  BACKGROUNDTASK_STATE_QUEUED = 1,
  BACKGROUNDTASK_STATE_RUNNING = 2
};

struct _backgroundtask;

/* The task and completion functions: (owner, arguments, request). */
typedef void (*t_backgroundtask_fn)(t_object *x, void *args, struct _backgroundtask *task);

/* One request; the kernel frees it once its completion has run. Its
   fields' order is frozen; state changes on the worker thread. */
typedef struct _backgroundtask {
  t_atom_long flags;
  t_atom_long state;
  t_atom_long reserved;
  t_object *object;
  void *args;
  t_backgroundtask_fn task;
  t_backgroundtask_fn complete;
} t_backgroundtask;

/* Queues a request of the owner x (task may not be null; complete may) and
   stores it in *request when given. 0, or -1 when it cannot be allocated
   or the service is ending. */
ZEL_API long backgroundtask_execute(t_object *x, void *args, t_backgroundtask_fn task,
                                    t_backgroundtask_fn complete, t_backgroundtask **request,
                                    long flags);
/* Queues a call of selector on target with a copy of the atoms, then of
   cbselector on cbtarget (none for a null cbtarget) with a copy of cbatoms.
   A null selector takes a first symbol atom, else "list". Results as
   backgroundtask_execute. */
ZEL_API long backgroundtask_execute_method(t_object *target, t_symbol *selector, long count,
                                           t_atom *atoms, t_object *cbtarget,
                                           t_symbol *cbselector, long cbcount, t_atom *cbatoms,
                                           t_backgroundtask **request, long flags);
/* A queued request is removed and freed unrun: 0. A running one is waited
   for: 1. Any other request (finished, freed or unknown): 1. */
ZEL_API long backgroundtask_cancel(t_backgroundtask *request);
/* Waits while the request is queued or running: 0, or -1 when it was
   neither at the first look. */
ZEL_API long backgroundtask_join(t_backgroundtask *request);
/* Waits for every queued or running request of the object (its owner, or
   the target or completion target of a method call). 0. */
ZEL_API long backgroundtask_join_object(t_object *x);
/* Removes the object's queued requests unrun and waits for its running
   ones. 0. */
ZEL_API long backgroundtask_purge_object(t_object *x);

ZEL_END_DECLS

#endif
