// Objects a container makes in a block of its own and ends in place, for
// the records of many keys that would otherwise take a block each.
#pragma once

#include <atomic>
#include <new>

#include "kernel/core/class_internal.h"
#include "kernel/core/eventcontext_internal.h"
#include "kernel/core/object_internal.h"
#include "zel/class.h"
#include "zel/obex.h"
#include "zel/sysmem.h"
#include "zel/zel_types.h"

namespace zel::records {

// The header object_alloc gives an instance of a class with a full header
// and no extension store of its own; the fields after it are the caller's.
inline void placeHeader(t_object *o, t_class *c) {
  o->o_messlist = c->methods + 1;
  o->o_magic = OBJECT_MAGIC;
  o->o_inlet = o->o_outlet = nullptr;
}

// Whether a subclass of c is being constructed on this thread: object_alloc
// of c then makes the subclass's instance, which newWithRoom would not.
inline bool subclassPending(const t_class *c) {
  for (const t_class *s = zel::object::inheritanceClass(); s; s = s->superclass)
    if (s->superclass == c) return true;
  return false;
}

// An instance of such a class, as object_alloc makes one when no subclass
// is pending, with `room` more bytes right after it in its block; null
// without memory.
template <typename T>
T *newWithRoom(t_class *c, size_t room) {
  void *at = c ? sysmem_newptr((t_ptr_size)((size_t)c->instance_size + room)) : nullptr;
  if (at) placeHeader(static_cast<t_object *>(at), c);
  return static_cast<T *>(at);
}

// The index of the next of a block's `room` records, `used` counting those
// taken; -1 when they are used up. A container no other thread can reach
// yet (`unshared`) takes it without a locked step.
inline t_atom_long takeIndex(std::atomic<t_atom_long> &used, t_atom_long room, bool unshared) {
  t_atom_long i = used.load(std::memory_order_relaxed);
  if (i >= room) return -1;
  if (unshared)
    used.store(i + 1, std::memory_order_relaxed);
  else
    i = used.fetch_add(1, std::memory_order_relaxed);
  return i < room ? i : -1;
}

// Ends a placed object as freeobject ends one without an extension store
// (its destructor, then the marks), leaving the memory to the block. False,
// and nothing done, when someone gave it a store (to register, retain or
// watch it): it stays alive and its block must outlive the container.
template <typename T, typename Destructor>
bool endInPlace(T *record, Destructor destructor) {
  auto *o = reinterpret_cast<t_object *>(record);
  if (zel::object::mayHaveStore(o, zel::classes::fromObject(o)) && object_obex_get(o)) return false;
  destructor(record);
  zel::eventcontext::forgetObject(o);
  o->o_magic = 0;
  zel::object::noteFreed(o);
  return true;
}

// The head of a block whose records several containers share (a read
// dictionary's entries, its table's records and its order list): each
// holder lets go once, and the last frees the block unless a record in it
// was pinned (left alive for whoever gave it a store).
struct SharedBlock {
  std::atomic<t_atom_long> holds;
  std::atomic<bool> pinned;

  void start() {
    new (&holds) std::atomic<t_atom_long>(1);
    new (&pinned) std::atomic<bool>(false);
  }
  void take() { holds.fetch_add(1, std::memory_order_relaxed); }
  void pin() { pinned.store(true, std::memory_order_relaxed); }
  void drop() {
    if (holds.fetch_sub(1, std::memory_order_acq_rel) == 1 && !pinned.load(std::memory_order_relaxed))
      sysmem_freeptr(this);
  }
};

// Bytes rounded up so that the next record placed after them is aligned.
constexpr size_t aligned(size_t n) { return (n + 15) & ~(size_t)15; }

}  // namespace zel::records
