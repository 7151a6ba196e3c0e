/* Single-producer, single-consumer ring of fixed-size items.
   Exactly one thread pushes and exactly one (possibly another) pops; neither
   side ever waits or takes a lock. A queue is a kernel memory block, not an
   object. */
#ifndef ZEL_LOCKFREEQUEUE_H
#define ZEL_LOCKFREEQUEUE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

typedef struct _lockfreequeue t_lockfreequeue;

/* A queue of capacity items of itemsize bytes. A capacity below 2 becomes 32
   and an item size of 0 or less becomes 8; both are rounded up to a power of
   two. Null when memory runs out, the capacity exceeds 2^30 items or the
   slots would take more than 2^40 bytes. */
ZEL_API t_lockfreequeue *lockfreequeue_new(t_atom_long capacity, t_atom_long itemsize);
/* Frees the queue and its slots; null is ignored. No side may still use it. */
ZEL_API void lockfreequeue_free(t_lockfreequeue *queue);
/* Producer only: copies itemsize bytes from item in. 0 done, 1 full, 2 the
   consumer is still reading the slot; -1 for a null queue or item. */
ZEL_API long lockfreequeue_push(t_lockfreequeue *queue, const void *item);
/* Consumer only: copies the oldest item out into item (itemsize bytes).
   0 done, 1 empty, 2 the producer is still writing the only item; -1 for a
   null queue or item. */
ZEL_API long lockfreequeue_pop(t_lockfreequeue *queue, void *item);
/* 1 when nothing has been pushed that was not popped (also for null). */
ZEL_API long lockfreequeue_isempty(t_lockfreequeue *queue);

ZEL_END_DECLS

#endif
