// The table record, for the kernel files that build on tables (the object
// extension store is a table whose `status` points at its status block).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "kernel/data/linklist_internal.h"
#include "kernel/data/records_internal.h"
#include "zel/class.h"
#include "zel/hashtab.h"

namespace zel::hashtab {
struct Pool;
}

struct _hashtab {
  t_object ob;
  t_atom_long slotcount;
  t_linklist **slots;  // null until a slot's first store; published atomically
  t_atom_long readonly;
  t_atom_long flags;
  void *status;  // null, or the status block when the table is an extension store
  // Beyond the fields above: the block of slot lists and entries a table
  // made for a known number of keys takes from (reserve); null for most.
  zel::hashtab::Pool *pool;
  // The slot lists made, so that emptying a table stops at its last list
  // rather than visiting every slot; changed atomically.
  t_atom_long lists;
};

namespace zel::hashtab {

// The block of a table made for a known number of keys: its slot lists and
// entries are taken in turn and ended in place, and the block goes with the
// table. A record someone gave an extension store (to register, retain or
// watch it) is left alive and keeps the whole block, which then outlives
// the table: no record of a block is ever freed on its own.
struct Pool {
  t_atom_long listRoom;
  std::atomic<t_atom_long> listsUsed;
  t_atom_long entryRoom;
  std::atomic<t_atom_long> entriesUsed;
  std::atomic<bool> pinned;
  t_linklist *lists;
  t_hashtab_entry *entries;
  // The table's slot array when it lives in this block (makeReserved), else null.
  t_linklist **slots;
  // Set once the slot lists are not exactly the block's lists taken so far,
  // each in its slot: a list from elsewhere, one taken but not placed, or
  // one freed by a clear.
  std::atomic<bool> mixed;
  // The block this pool lives in when it shares one with other records
  // (makeReservedIn): the table lets go of its hold there instead of
  // freeing the pool. Null when the pool is a block of its own.
  zel::records::SharedBlock *shared;
  // Set once a slot list may hold more than its one element inside (a
  // second key in its slot, a block for its share of the keys) or a lock
  // outside the block, or an entry came from outside the block: ending the
  // table must then visit its lists.
  std::atomic<bool> spread;
  // Set once a caller was handed one of the table's entries (a look-up, a
  // walk, a list of them): until then no one can hold, watch or name one,
  // and a going table's entries go with their block untouched.
  std::atomic<bool> handedOut;
  // Room for the locks of the block's lists, one each (kLockBytes), when
  // the table was writable as the block was made; else null.
  char *locks;
};

// The slot count when none is given; the table sizes of the kernel's own
// callers are their own.
constexpr long kDefaultSlots = 59;

// The slot count a table is made with: odd, the default for 0 or less.
inline long oddSlotCount(long n) {
  if (n <= 0) return kDefaultSlots;
  return (n % 2) ? n : n + 1;
}

// The bytes of a pool for the slot lists and entries of `keys` keys in a
// table of slotcount slots, with `withSlots` its slot array too and with
// `withLocks` its lists' locks.
inline size_t poolBytes(t_atom_long slotcount, t_atom_long keys, bool withSlots, bool withLocks = false) {
  t_atom_long lists = keys < slotcount ? keys : slotcount;
  size_t slotBytes = withSlots ? (size_t)slotcount * sizeof(t_linklist *) : 0;
  size_t lockBytes = withLocks ? (size_t)lists * zel::linklist::kLockBytes : 0;
  return sizeof(Pool) + (size_t)lists * sizeof(t_linklist) + (size_t)keys * sizeof(t_hashtab_entry) + slotBytes +
         lockBytes;
}

// The slot of a key: its address modulo the slot count.
inline t_atom_long slotOf(const t_symbol *key, t_atom_long slotcount) {
  uint64_t k = (uint64_t)(uintptr_t)key;
  uint64_t n = (uint64_t)slotcount;
  if ((k >> 32) == 0 && (n >> 32) == 0) return (uint32_t)k % (uint32_t)n;
  return (t_atom_long)(k % n);
}
inline t_atom_long slotIndex(const t_hashtab *x, const t_symbol *key) { return slotOf(key, x->slotcount); }

// The class records, made on first use so that tables can exist before the
// classes register; initclass adds the methods.
t_class *tableClass();
t_class *entryClass();
void initclass();

// Appends an entry for a key the caller knows is absent, without looking
// for it, and notifies as a store does; the new entry, or null when it
// cannot be made (the value is then not freed). A table no other thread
// can reach yet (`unseen`) has no clients to notify and takes no locked
// step.
t_hashtab_entry *storeNew(t_hashtab *x, t_symbol *key, t_object *value, t_atom_long flags, bool unseen = false);

// The key's first entry, or null, for the kernel's own containers, which
// keep it to themselves: unlike hashtab_lookupentry it does not count as
// handing the entry out, so a going table still need not visit its entries.
t_hashtab_entry *findEntry(t_hashtab *x, const t_symbol *key);

// The block storeInBlock fills: that of a read-only table with its slot
// array in it, expecting fewer than two keys a slot (more give their lists
// blocks of elements); null for other tables.
inline Pool *fillsBlock(const t_hashtab *x) {
  Pool *p = x ? x->pool : nullptr;
  return p && x->readonly && p->slots == x->slots && p->entryRoom < 2 * x->slotcount ? p : nullptr;
}

// The usual such store into a read-only table no other thread can reach
// yet, made for its keys with its slot array in its block: a key whose slot
// is empty gets the block's next entry in the block's next list, which
// holds it inside, as storeNew makes them (the lists stay the block's, in
// order, each with its one entry), p being fillsBlock(x). Null, with
// nothing taken, for any other case, which storeNew takes.
__attribute__((always_inline)) inline t_hashtab_entry *storeInBlock(t_hashtab *x, Pool *p, t_symbol *key, t_object *value,
                                                                   t_atom_long flags) {
  t_linklist **place = &x->slots[slotIndex(x, key)];
  const t_atom_long lists = p->listsUsed.load(std::memory_order_relaxed);
  const t_atom_long entries = p->entriesUsed.load(std::memory_order_relaxed);
  if (*place || lists >= p->listRoom || entries >= p->entryRoom) return nullptr;
  p->listsUsed.store(lists + 1, std::memory_order_relaxed);
  p->entriesUsed.store(entries + 1, std::memory_order_relaxed);
  static t_class *const entryRecords = entryClass();
  static t_class *const listRecords = zel::linklist::listClass();
  t_hashtab_entry *entry = p->entries + entries;
  zel::records::placeHeader(&entry->ob, entryRecords);
  entry->key = key;
  entry->value = value;
  entry->flags = flags;
  entry->owner = x;
  *place = zel::linklist::placeHolding(p->lists + lists, x->readonly, entry, listRecords);
  __atomic_store_n(&x->lists, __atomic_load_n(&x->lists, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
  return entry;
}

// A table of at most 7 slots with no slot array of its own until its first
// store, and `room` bytes right after its record (roomOf); null without
// memory, or when canMakeBare says no (more slots, or a subclass of the
// table class is pending). A status block placed in that room goes with the
// table's block.
bool canMakeBare(long slotcount);
t_hashtab *makeBare(long slotcount, size_t room);
void *roomOf(t_hashtab *x);
// Frees the table's status block (unless it is in that room) and clears it.
void freeStatus(t_hashtab *x);

// Gives a table just made (it has no slot list yet) one block for the slot lists and
// entries of `keys` keys; without memory it goes on with single blocks.
void reserve(t_hashtab *x, t_atom_long keys);
// A new table whose slot array shares that block (one block fewer); as
// hashtab_new when keys is 0 or the block cannot be had.
t_hashtab *makeReserved(long slotcount, t_atom_long keys);
// The same with that block at `at`, reservedBytes(slotcount, keys,
// withLocks) bytes inside a shared block: the table takes a hold on it, let
// go when the table goes. With `withLocks` the block has room for its slot
// lists' locks, as a table that stays writable needs. Null (no hold taken)
// when the record cannot be made.
inline size_t reservedBytes(long slotcount, t_atom_long keys, bool withLocks = false) {
  return poolBytes(oddSlotCount(slotcount), keys, true, withLocks);
}
t_hashtab *makeReservedIn(long slotcount, t_atom_long keys, void *at, zel::records::SharedBlock *shared,
                          bool withLocks = false);

}  // namespace zel::hashtab
