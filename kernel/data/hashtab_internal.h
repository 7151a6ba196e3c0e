// The table record, for the kernel files that build on tables (the object
// extension store is a table whose `status` points at its status block).
#pragma once

#include <cstddef>

#include "zel/class.h"
#include "zel/hashtab.h"

namespace zel::hashtab {
struct Pool;
}
namespace zel::records {
struct SharedBlock;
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
// The same with that block at `at`, reservedBytes(slotcount, keys) bytes
// inside a shared block: the table takes a hold on it, let go when the
// table goes. Null (no hold taken) when the record cannot be made.
size_t reservedBytes(long slotcount, t_atom_long keys);
t_hashtab *makeReservedIn(long slotcount, t_atom_long keys, void *at, zel::records::SharedBlock *shared);

}  // namespace zel::hashtab
