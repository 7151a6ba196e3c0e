// The list and element records, for the kernel files that build on lists
// (hash tables take a slot list's lock to read and replace entry values).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "kernel/data/records_internal.h"
#include "kernel/sys/quickmutex_internal.h"
#include "zel/host/linklist.h"
#include "zel/sysmem.h"

namespace zel::linklist {

// The class record, made on first use so that lists can exist before the
// class registers; linklist_initclass adds the methods.
t_class *listClass();
void initclass();

// A block of elements taken in turn, right after this header.
struct Block {
  t_atom_long room;
  std::atomic<t_atom_long> used;
  t_llelem *elements() { return reinterpret_cast<t_llelem *>(this + 1); }
};

// What a list's `inside` holds.
enum Room : uint32_t {
  kNoRoom = 0,       // nothing: elements are single blocks
  kInsideFree = 1,   // the element inside, free to take
  kInsideTaken = 2,  // the element inside, on the list or held by a removal
  kBlock = 3,        // a pointer to a block of elements
};

// Fills in the fields of a list whose object header is made, with the lock
// given (null for none) and no room.
inline void initFields(t_linklist *x, t_atom_long locktype, t_atom_long readonly, void *lock) {
  new (&x->count) std::atomic<t_atom_long>(0);
  x->first = x->last = nullptr;
  new (&x->readonly) std::atomic<t_atom_long>(readonly);
  x->lock = lock;
  new (&x->cache) std::atomic<t_llelem *>(nullptr);
  x->flags = 0;
  new (&x->visiting) std::atomic<t_llelem *>(nullptr);
  new (&x->walkcount) std::atomic<int32_t>(0);
  x->pending = 0;
  x->locktype = locktype;
  new (&x->room) std::atomic<uint32_t>(kNoRoom);
  x->walks = nullptr;
}

// An element of the list's room, or null when it has none free. A list no
// other thread can reach yet (`unshared`) takes it without a locked step.
inline t_llelem *roomElement(t_linklist *x, bool unshared) {
  uint32_t r = x->room.load(std::memory_order_relaxed);
  if (r == kInsideFree) {
    if (unshared) {
      x->room.store(kInsideTaken, std::memory_order_relaxed);
      return &x->inside;
    }
    if (x->room.compare_exchange_strong(r, kInsideTaken, std::memory_order_acquire, std::memory_order_relaxed))
      return &x->inside;
  } else if (r == kBlock) {
    Block *b = x->block;
    t_atom_long i = zel::records::takeIndex(b->used, b->room, unshared);
    if (i >= 0) return b->elements() + i;
  }
  return nullptr;
}

// Bits of an element's `deferred`: emptied during a walk and waiting to be
// unlinked; held in memory the list's owner keeps (never freed by the list).
constexpr t_atom_long kDeferred = 1;
constexpr t_atom_long kOwnerKept = 2;

// Inline: a list's appends are the hot path of every container.
__attribute__((always_inline)) inline t_llelem *newElement(t_linklist *x, void *value, bool unshared = false) {
  t_llelem *e = roomElement(x, unshared);
  if (!e) e = static_cast<t_llelem *>(sysmem_newptr(sizeof(t_llelem)));
  if (!e) return nullptr;
  e->value = value;
  e->next = e->prev = nullptr;
  e->flags = 0;
  e->deferred = 0;
  return e;
}

__attribute__((always_inline)) inline void linkAfter(t_linklist *x, t_llelem *e, t_llelem *anchor,
                                                  bool unshared = false) {
  e->prev = anchor;
  e->next = anchor ? anchor->next : x->first;
  if (e->next)
    e->next->prev = e;
  else
    x->last = e;
  if (anchor)
    anchor->next = e;
  else
    x->first = e;
  if (unshared)
    x->count.store(x->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  else
    x->count.fetch_add(1, std::memory_order_relaxed);
}

// Appends to a list that no other thread can reach yet, without its lock;
// false without memory.
inline bool appendUnshared(t_linklist *x, void *value) {
  t_llelem *e = newElement(x, value, true);
  if (e) linkAfter(x, e, x->last, true);
  return e != nullptr;
}

// Appends the value in an element whose memory the caller keeps for as long
// as the list may hold it (the list never frees it); without `unshared`
// under the list's lock.
void appendKeptLocked(t_linklist *x, t_llelem *e);
inline void appendKept(t_linklist *x, t_llelem *e, void *value, bool unshared) {
  e->value = value;
  e->next = e->prev = nullptr;
  e->flags = 0;
  e->deferred = kOwnerKept;
  // A list without a lock (a container's own) has nothing to take.
  if (unshared || !x->lock)
    linkAfter(x, e, x->last, unshared);
  else
    appendKeptLocked(x, e);
}

// A read-only list (readonly non-zero, so without a lock) made in memory
// the caller provides, as placeReadonly makes it, holding one value from
// the start in the element kept inside it.
inline t_linklist *placeHolding(void *at, t_atom_long readonly, void *value, t_class *listclass) {
  auto *x = static_cast<t_linklist *>(at);
  zel::records::placeHeader(&x->ob, listclass);
  initFields(x, 0, readonly, nullptr);
  x->room.store(kInsideTaken, std::memory_order_relaxed);
  t_llelem *e = &x->inside;
  e->value = value;
  e->next = e->prev = nullptr;
  e->flags = 0;
  e->deferred = 0;
  x->first = x->last = e;
  x->count.store(1, std::memory_order_relaxed);
  return x;
}

// The bytes of a mutex list's lock that its owner keeps (placeReadonly's
// lockAt), aligned as an int.
constexpr size_t kLockBytes = sizeof(zel::sys::QuickMutex);

// Makes a list in memory the caller provides (sizeof(t_linklist) bytes),
// as linklist_new_readonly would, for the owner of a block of lists; the
// list is ended with linklist_free and the caller keeps the memory. A
// list with a lock (readonly 0) makes it at lockAt when given (kLockBytes
// bytes the caller keeps as long as the list), else on the heap.
t_linklist *placeReadonly(void *at, t_atom_long readonly, void *lockAt = nullptr);
// Whether the list's lock lives in memory its owner keeps (or it has none):
// ending the list then frees nothing of its own.
bool lockKept(const t_linklist *x);

// Takes every element off a list that no walk is using, in one step under
// its lock: the list is empty afterwards and the caller owns the chain
// (linked by next, emptied elements included), whose values it disposes of
// after the lock is released and whose elements it frees with freeChain.
// *flags receives the list's free flags. False, and nothing taken, while a
// walk runs: the caller then removes element by element.
bool detachAll(t_linklist *x, t_llelem **chain, t_atom_long *flags);
void freeChain(t_linklist *x, t_llelem *chain);
// Lets go of an element that is off the list (or detached with it). Inline:
// a list's elements mostly live in it or its block, where this is a test.
inline void releaseElement(t_linklist *x, t_llelem *e) {
  if (e->deferred & kOwnerKept) return;
  uint32_t r = x->room.load(std::memory_order_relaxed);
  if (r == kInsideTaken && e == &x->inside) {
    x->room.store(kInsideFree, std::memory_order_release);
    return;
  }
  if (r == kBlock && e >= x->block->elements() && e < x->block->elements() + x->block->room) return;
  sysmem_freeptr(e);
}
// Gives a list that has no elements yet room for `count` of them (for one,
// the element inside the list, taken again whenever it is let go; else one
// block); without memory it goes on with single blocks. Only for lists whose
// elements never leave them (linklist_removenode hands its element to the
// caller).
void reserve(t_linklist *x, t_atom_long count);
// A new list as linklist_new_readonly makes it, with room for `count`
// elements made in its own block after it (one block fewer than reserve);
// freed with freeobject like any list. Null without memory.
t_linklist *newReadonlyWithRoom(t_atom_long readonly, t_atom_long count);
// The bytes of such a list with its room, and the list made in memory the
// caller provides, ended with linklist_free like placeReadonly's (a mutex
// list's lock at lockAt when given, as there).
inline size_t roomBytes(t_atom_long count) {
  return sizeof(t_linklist) + (count > 1 ? sizeof(Block) + (size_t)count * sizeof(t_llelem) : 0);
}
t_linklist *placeWithRoom(void *at, t_atom_long readonly, t_atom_long count, void *lockAt = nullptr);

}  // namespace zel::linklist
