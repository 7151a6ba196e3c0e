// The named bus behind send, receive, value and grab: one hidden "through"
// object bound to each name's symbol. Destinations without a scheduler hang
// on the main bus's own outlet; the others on one scheduler group per
// scheduler, kept in the main bus's groups list under a spinning read-write
// lock. A send on the main thread reaches everyone at once; a send on
// another thread reaches its own scheduler's destinations at once and is
// queued for the others, which get it from a clock at the sender's time.
#pragma once

#include <atomic>
#include <cstdint>

#include "zel/zel.h"

namespace zel::message {

struct ValueBlock;
struct SendData;

struct t_through {
  t_object ob;
  void *outlet;
  t_symbol *name;
  std::atomic<int32_t> refcount;
  // value's stored message: a counted block swapped under valueLock.
  ValueBlock *value;
  std::atomic<bool> valueLock;
  t_scheduler *scheduler;  // a group's scheduler; null on a main bus
  t_critical pendingLock;
  void *pending;  // queued deliveries (a PendingList), taken whole by the clock
  t_clock *clock;
  t_systhread_rwlock groupLock;
  std::atomic<void *> groups;  // the groups vector, published after groupLock
  std::atomic<int32_t> destinations;  // a group's count of attached destinations
  std::atomic<bool> retired;          // a main bus: a group emptied during a delivery waits
};

// send, receive and value keep their main bus (null for a receive without a
// name) right after the object header; the editor reads it there.
struct t_bususer {
  t_object ob;
  t_through *bus;
};

// Completion of a send, called once after its last delivery.
typedef void (*t_through_completion)(void *arg);

// The main bus of the name with one more reference, or null (a name bound
// to another kind of object posts "%s: already exists").
t_through *through_new(t_symbol *name);
// Drops one reference; the last frees the bus.
void through_detach(t_through *bus);
// Attaches the destination to the bus (a scheduler's group when one is
// given). -1 when the group it needs cannot be added now (the groups lock
// is busy); 0 otherwise.
long through_add(t_through *bus, t_scheduler *s, void *destination);
// Detaches it. The last destination of a group frees the group, once no
// delivery over the bus is running on the calling thread.
void through_rm(t_through *bus, t_scheduler *s, void *destination);
// Delivers one message to every destination. Flags bit 0 skips groups that
// would need queueing. The completion runs exactly once, after the last
// delivery (at once when nothing was queued).
void through_scheduler_sendit_extended(t_through *bus, t_scheduler *sender, t_object *device, long flags,
                                       t_symbol *s, long count, t_atom *atoms, t_through_completion done,
                                       void *arg);
void through_scheduler_sendit(t_through *bus, t_scheduler *sender, t_object *device, long flags, t_symbol *s,
                              long count, t_atom *atoms);
// The bus bound to the name, or null (unbound, or another kind of object).
t_through *through_find(t_symbol *name);
// The group of the scheduler (or the main bus when it has none) walked with
// fn(outlet, arg) under the groups read lock. Used by grab.
void through_withoutlet(t_through *bus, t_scheduler *s, void (*fn)(void *outlet, void *arg), void *arg);

// value's stored message. Storing swaps in a new block; sending reads a
// block that stays alive until the send ends.
void through_store(t_through *bus, long count, const t_atom *atoms);
// Calls fn with a held copy of the stored atoms (count 0 when empty).
void through_withvalue(t_through *bus, void (*fn)(long count, t_atom *atoms, void *arg), void *arg);

}  // namespace zel::message
