// Dictionaries: the classes, creation and lifetime, locking, storing and
// removing. A store under a present key overwrites the entry's atom and
// flags in place (the key keeps its position) and frees the old value by
// its old flags once the lock is released; a new key gets an entry at the
// end of the order list, and in the table when one was made (most
// dictionaries have none: keys are found by a walk of the order, or by the
// key index past a few dozen, and dictionary_getkeys sorts the entries into
// the order a table would walk them). Reads live in
// dictionary_read.cpp, copies in dictionary_copy.cpp, blobs and prototypes
// in dictionary_blob.cpp, the key index of large dictionaries in
// dictionary_index.cpp.

#include "kernel/data/dictionary_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/nesting_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "kernel/data/linklist_internal.h"
#include "kernel/data/records_internal.h"
#include "kernel/data/string_internal.h"
#include "kernel/sys/systhread_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/binbuf.h"
#include "zel/dictionary_compare.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace zel::dictionary {

// Entries taken in turn and ended in place; the block goes when the
// dictionary lets go of the order list they are in. An entry someone gave
// an extension store (to register, retain or watch it) stays alive and
// keeps the block, which then outlives the dictionary. A dictionary made
// for a known number of keys has its order list (and, made by the reader,
// its table's records) in the same block, after the entries. Any other
// takes its entries from blocks of 1 (made with it, holding its order list
// too), 4, 8, 16 ... entries, the later ones made as its keys come (1 + 4 +
// 8 holds the thirteen keys of a box's record), each block naming the one
// before it, until the first key is taken out (so that a dictionary whose
// keys come and go does not keep growing blocks).
struct EntryPool {
  // The block's holds: the dictionary's, its table's while the table keeps
  // its records here, and one for each entry taken out under the lock and
  // not yet ended, so a clear on another thread cannot free the block under
  // an entry that is being released.
  zel::records::SharedBlock shared;
  t_atom_long room;
  std::atomic<t_atom_long> used;
  // The order list made in this block, or null; it is ended in place.
  t_linklist *order;
  // For a block made as keys come: the dictionary's block before it, or null.
  EntryPool *older;
  bool grown;
  // Set once a key is taken out: no block follows this one.
  bool last;
  // For a block made as keys come: an order element for each entry, after
  // the entries, so that a key costs no allocation of its own; null else
  // (the order list then has room of its own).
  t_llelem *elements;
  t_dictionary_entry records[1];
};

namespace {

using zel::asMethod;

constexpr t_atom_long kNotOwned = ownflag_reference | ownflag_data;

t_symbol *symEntryNew() {
  return ps_hashtab_entry_new;
}

bool sameObject(const t_atom &a, const t_atom &b) {
  return a.a_type == atomtype_obj && b.a_type == atomtype_obj && a.a_w.w_obj == b.a_w.w_obj;
}

size_t poolBytes(t_atom_long room) { return sizeof(EntryPool) + (size_t)(room - 1) * sizeof(t_dictionary_entry); }

EntryPool *startPool(void *at, t_atom_long room, bool withElements = false) {
  auto *p = static_cast<EntryPool *>(at);
  p->shared.start();
  p->room = room;
  new (&p->used) std::atomic<t_atom_long>(0);
  p->order = nullptr;
  p->older = nullptr;
  p->grown = false;
  p->last = false;
  p->elements = withElements ? reinterpret_cast<t_llelem *>(static_cast<char *>(at) + poolBytes(room)) : nullptr;
  return p;
}

EntryPool *newPool(t_atom_long room, bool withElements = false) {
  static_assert(sizeof(t_dictionary_entry) % alignof(t_llelem) == 0, "elements follow the entries");
  size_t bytes = poolBytes(room) + (withElements ? (size_t)room * sizeof(t_llelem) : 0);
  void *at = sysmem_newptr((t_ptr_size)bytes);
  return at ? startPool(at, room, withElements) : nullptr;
}

// A sized dictionary's records in one block: its entries, then (`withTable`)
// its table's slot array, slot lists and entries, then its order list and
// elements, all without locks of their own (see newTable). False, and
// nothing made, without memory.
bool makeShared(t_dictionary *d, long size, t_atom_long keys, bool withTable) {
  size_t entryBytes = zel::records::aligned(poolBytes(keys));
  size_t tableBytes = withTable ? zel::records::aligned(zel::hashtab::reservedBytes(size, keys, false)) : 0;
  size_t orderBytes = zel::records::aligned(zel::linklist::roomBytes(keys));
  auto *at = static_cast<char *>(sysmem_newptr((t_ptr_size)(entryBytes + tableBytes + orderBytes)));
  if (!at) return false;
  EntryPool *pool = startPool(at, keys);
  t_hashtab *table = withTable ? zel::hashtab::makeReservedIn(size, keys, at + entryBytes, &pool->shared, false) : nullptr;
  t_linklist *order = table || !withTable ? zel::linklist::placeWithRoom(at + entryBytes + tableBytes, 1, keys) : nullptr;
  if (!order) {
    if (table) freeobject(&table->ob);
    pool->shared.drop();
    return false;
  }
  if (table) table->readonly = 1;
  d->table = table;
  d->order = pool->order = order;
  d->entries = pool;
  return true;
}

bool pooled(const EntryPool *p, const t_dictionary_entry *e) {
  return p && e >= p->records && e < p->records + p->room;
}

// The block of the dictionary's blocks (`p` and those before it) that holds
// the entry, or null.
EntryPool *poolOf(EntryPool *p, const t_dictionary_entry *e) {
  for (; p; p = p->older)
    if (pooled(p, e)) return p;
  return nullptr;
}

constexpr t_atom_long kFirstGrownRoom = 1;
constexpr t_atom_long kSecondGrownRoom = 4;
constexpr t_atom_long kMostGrownRoom = 256;

// A new dictionary's first block of entries (kFirstGrownRoom of them, with
// their order elements) and its order list after them, made at once; the
// blocks made as keys come follow it. The order list, or null without
// memory.
t_linklist *makeFirstPool(t_dictionary *d) {
  size_t entryBytes = zel::records::aligned(poolBytes(kFirstGrownRoom) + (size_t)kFirstGrownRoom * sizeof(t_llelem));
  auto *at = static_cast<char *>(sysmem_newptr((t_ptr_size)(entryBytes + zel::linklist::roomBytes(1))));
  if (!at) return nullptr;
  EntryPool *pool = startPool(at, kFirstGrownRoom, true);
  // As newOrder makes it: read-only, its first element inside it.
  t_linklist *order = zel::linklist::placeWithRoom(at + entryBytes, 1, 1);
  if (!order) {
    pool->shared.drop();
    return nullptr;
  }
  pool->grown = true;
  d->entries = pool;
  return pool->order = order;
}

// Whether the dictionary's next entry comes from a new block of entries.
bool growing(const t_dictionary *d) {
  const EntryPool *p = d->entries;
  return !p || (p->grown && !p->last);
}

// The next block of entries for a dictionary not made for a known number
// of keys (growing), larger than its last; null without memory.
EntryPool *grownPool(t_dictionary *d) {
  EntryPool *p = d->entries;
  t_atom_long room = !p ? kFirstGrownRoom : p->room == kFirstGrownRoom ? kSecondGrownRoom : std::min(p->room * 2, kMostGrownRoom);
  EntryPool *next = newPool(room, true);
  if (!next) return nullptr;
  next->grown = true;
  next->older = p;
  d->entries = next;
  return next;
}

// Lets go of one hold on the block; the last frees it unless a record in it
// outlives the dictionary.
void dropPool(EntryPool *p) {
  if (p) p->shared.drop();
}

// The dictionary's hold on each of its blocks.
void dropPools(EntryPool *p) {
  while (p) {
    EntryPool *older = p->older;
    p->shared.drop();
    p = older;
  }
}

// An entry as dictionary_entry_new makes it, from the block while it lasts;
// a dictionary no other thread can reach yet (`fresh`) takes it without a
// locked step. *element receives the block's order element for it, or null.
__attribute__((always_inline)) inline t_dictionary_entry *newEntry(t_dictionary *d, t_symbol *key, const t_atom &value,
                                                                   t_atom_long flags, bool fresh, t_llelem **element) {
  EntryPool *p = d->entries;
  t_atom_long i = p ? zel::records::takeIndex(p->used, p->room, fresh) : -1;
  *element = nullptr;
  if (i < 0 && growing(d)) {
    // Out of memory for the next block: the store fails, as it would for its entry.
    if (!(p = grownPool(d))) return nullptr;
    i = zel::records::takeIndex(p->used, p->room, fresh);
  }
  if (i < 0) return dictionary_entry_new(key, &value, flags);
  if (p->elements) *element = p->elements + i;
  t_dictionary_entry *e = p->records + i;
  static t_class *const entries = entryClass();
  zel::records::placeHeader(&e->ob, entries);
  e->key = key;
  e->value = value;
  e->flags = flags;
  return e;
}

// The entry's destructor: its value goes by its flags, and it holds 0.
void endEntry(t_dictionary_entry *e) {
  t_atom value = e->value;
  e->value.a_type = atomtype_long;
  e->value.a_w.w_long = 0;
  freeValue(value, e->flags);
}

// Ends an entry: one of the block as freeobject ends an object without an
// extension store (one with a store stays and pins the block), any other
// with freeobject.
void releaseEntry(EntryPool *p, t_dictionary_entry *e) {
  p = poolOf(p, e);
  if (!p) {
    freeobject(&e->ob);
    return;
  }
  if (!zel::records::endInPlace(e, [](t_dictionary_entry *x) { endEntry(x); })) p->shared.pin();
}

// A new key (the caller found it absent): an entry in the table when there
// is one (which notifies its clients), then at the end of the order.
// Nothing stays behind when either step fails. A dictionary no one else can
// see yet (`fresh`) has no clients to notify and no other thread on its
// order list; `block` is its table's zel::hashtab::fillsBlock, or null.
// Without `mayIndex` the caller knows the dictionary stays too small for a
// key index.
__attribute__((always_inline)) inline t_zel_err addEntry(t_dictionary *d, t_symbol *key, const t_atom &value,
                                                        t_atom_long flags, bool fresh = false,
                                                        zel::hashtab::Pool *block = nullptr, bool mayIndex = true) {
  t_llelem *element;
  t_dictionary_entry *e = newEntry(d, key, value, flags, fresh, &element);
  if (!e) return KERR_GENERIC;
  t_hashtab *table = d->table;
  t_hashtab_entry *slot = table && block ? zel::hashtab::storeInBlock(table, block, key, &e->ob, 0) : nullptr;
  if (table && !slot) slot = zel::hashtab::storeNew(table, key, &e->ob, 0, fresh);
  if (element && (slot || !table)) {
    // The block holds the element as long as the order list may: the two go together.
    zel::linklist::appendKept(d->order, element, e, fresh);
    d->keybits |= keyBit(key);
    if (mayIndex && indexed(d)) indexAdded(d, key, e);
    return KERR_NONE;
  }
  if ((slot || !table) && (fresh ? zel::linklist::appendUnshared(d->order, e) : linklist_append(d->order, e) >= 0)) {
    d->keybits |= keyBit(key);
    if (mayIndex && indexed(d)) indexAdded(d, key, e);
    return KERR_NONE;
  }
  if (slot) hashtab_chuckkey(table, key);
  atom_setlong(&e->value, 0);
  releaseEntry(d->entries, e);
  return KERR_GENERIC;
}

// Stores one atom under the key; the value belongs to the dictionary by
// `flags` once this succeeds.
t_zel_err store(t_dictionary *d, t_symbol *key, const t_atom &value, t_atom_long flags) {
  t_hashtab *notify = nullptr;
  t_zel_err err = KERR_NONE;
  t_atom old;
  t_atom_long oldflags = 0;
  old.a_type = atomtype_long;
  old.a_w.w_long = 0;
  {
    Lock hold(d);
    if (t_dictionary_entry *e = findEntry(d, key)) {
      // Storing the object already there must not free it.
      if (!sameObject(e->value, value)) {
        old = e->value;
        oldflags = e->flags;
      }
      e->value = value;
      e->flags = flags;
      // A table's clients hear of the new value; without a table there are none.
      if (t_hashtab *table = d->table) {
        t_hashtab_entry *slot = zel::hashtab::findEntry(table, key);
        if (slot && !(slot->flags & ownflag_silent)) notify = table;
      }
    } else {
      err = addEntry(d, key, value, flags);
    }
  }
  freeValue(old, oldflags);
  if (notify) object_notify(notify, symEntryNew(), key);
  return err;
}

}  // namespace

namespace {

// One pair into a dictionary no one else can see yet; with `absent` the
// caller knows the key is not there and it is not looked up.
__attribute__((always_inline)) inline t_zel_err appendFresh(t_dictionary *d, t_symbol *key, const t_atom &value,
                                                           bool absent, zel::hashtab::Pool *block, bool mayIndex) {
  if (d->locked || (!absent && findEntry(d, key))) return store(d, key, value, 0);
  return addEntry(d, key, value, 0, true, block, mayIndex);
}

}  // namespace

t_zel_err appendRead(t_dictionary *d, const t_atom *pairs, t_atom_long count, t_atom_long *stored) {
  // One bit for each key stored, by the key's address: a key whose bit is
  // clear cannot be in the dictionary yet and needs no look-up.
  uint64_t met[4] = {0, 0, 0, 0};
  // Stores change neither the table's block nor whether it is filled in turn.
  zel::hashtab::Pool *block = d->table ? zel::hashtab::fillsBlock(d->table) : nullptr;
  // A dictionary that ends with fewer keys than an index needs gets none on the way.
  const bool mayIndex = d->index || d->order->count.load(std::memory_order_relaxed) + count >= kIndexFrom;
  t_atom_long i = 0;
  for (; i < count; ++i) {
    t_symbol *key = pairs[2 * i].a_w.w_sym;
    const uint64_t h = (uint64_t)(uintptr_t)key * 0x9E3779B97F4A7C15ull >> 56;
    const uint64_t bit = 1ull << (h & 63);
    const bool seen = (met[h >> 6] & bit) != 0;
    met[h >> 6] |= bit;
    if (appendFresh(d, key, pairs[2 * i + 1], !seen, block, mayIndex) != KERR_NONE) break;
  }
  *stored = i;
  return i == count ? KERR_NONE : KERR_GENERIC;
}

namespace {

t_atom objectAtom(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}

// The clones that cloneatoms made, freed when they found no place.
void freeClones(long count, const t_atom *clones, const t_atom *originals) {
  for (long i = 0; i < count; ++i)
    if (clones[i].a_type == atomtype_obj && clones[i].a_w.w_obj != originals[i].a_w.w_obj)
      zel::atomarray::freeAtomObject(clones[i]);
}

// Atoms a clone was asked for but not given would be owned by the array and
// by their caller at once; they become null objects (cloneatoms logged them).
void dropUncloned(long count, t_atom *clones, const t_atom *originals) {
  for (long i = 0; i < count; ++i)
    if (clones[i].a_type == atomtype_obj && clones[i].a_w.w_obj == originals[i].a_w.w_obj)
      clones[i].a_w.w_obj = nullptr;
}

// Takes the key's entry out of table, index and order; the caller frees it
// (and so its value) once the lock is released.
void takeOut(t_dictionary *d, t_symbol *key, t_dictionary_entry *e) {
  indexRemoved(d, key);
  if (d->table) hashtab_chuckkey(d->table, key);
  linklist_chuckobject(d->order, e);
  if (d->entries) d->entries->last = true;
}

// How many entries ahead of the one being freed a value is asked for.
constexpr int kFreeAhead = 6;

// Asks the memory for the object an order element's entry holds (its
// header, where freeing starts); the next element.
t_llelem *askValue(t_llelem *e) {
  auto *entry = static_cast<const t_dictionary_entry *>(e->value);
  if (entry && entry->value.a_type == atomtype_obj) __builtin_prefetch(entry->value.a_w.w_obj);
  return e->next;
}

// Frees a table and an order list that no dictionary holds any more: the
// table drops its values, the list frees the entries and they their values.
// Entries of a block are ended here and the list frees only its elements;
// should a walk still be on the list, list and block are left alive.
void freeContents(t_hashtab *table, t_linklist *order, EntryPool *pool) {
  // The order list and the first entries are asked for while the table goes.
  if (pool && order) {
    __builtin_prefetch(order);
    __builtin_prefetch(pool->records);
  }
  if (table) hashtab_chuck(table);
  if (pool && order) {
    t_llelem *chain = nullptr;
    t_atom_long flags = 0;
    if (!zel::linklist::detachAll(order, &chain, &flags)) return;
    // The values are blocks of their own, scattered: each is asked for a
    // few entries before it is freed, so the waits overlap.
    t_llelem *ahead = chain;
    for (int i = 0; i < kFreeAhead && ahead; ++i) ahead = askValue(ahead);
    for (t_llelem *e = chain, *next; e; e = next) {
      next = e->next;
      if (ahead) ahead = askValue(ahead);
      auto *entry = static_cast<t_dictionary_entry *>(e->value);
      zel::linklist::releaseElement(order, e);
      if (entry) releaseEntry(pool, entry);
    }
  }
  EntryPool *home = pool;
  while (home && home->order != order) home = home->older;
  if (order && home) {
    // Made in a block: ended there, or left alive when someone gave it a store.
    if (!zel::records::endInPlace(order, linklist_free)) home->shared.pin();
  } else if (order) {
    freeobject(reinterpret_cast<t_object *>(order));
  }
  dropPools(pool);
}

// Puts the order list given (null for none) into the dictionary under its
// lock, with no table and `slots` for the slot count of the one it may
// make, and frees what it held after the lock is let go, so freed values
// may call back into the dictionary.
void swapContents(t_dictionary *d, t_linklist *order, long slots) {
  EntryPool *pool = nullptr;
  t_hashtab *table = nullptr;
  {
    Lock hold(d);
    std::swap(table, d->table);
    d->slotcount = slots;
    std::swap(order, d->order);
    std::swap(pool, d->entries);
    d->keybits = 0;
    indexDrop(d);
  }
  freeContents(table, order, pool);
}

}  // namespace

namespace {

// The dictionary's mutex, made on first need: mostly there already.
inline t_systhread_mutex heldMutex(t_dictionary *d) {
  t_systhread_mutex m = __atomic_load_n(&d->mutex, __ATOMIC_ACQUIRE);
  return m ? m : mutexOf(d);
}

}  // namespace

Lock::Lock(t_dictionary *d, bool always) : MutexHold(d && (always || d->locked) ? heldMutex(d) : nullptr) {}

t_systhread_mutex mutexOf(t_dictionary *d) {
  t_systhread_mutex m = __atomic_load_n(&d->mutex, __ATOMIC_ACQUIRE);
  if (m) return m;
  t_systhread_mutex made = nullptr;
  if (systhread_mutex_new(&made, SYSTHREAD_MUTEX_RECURSIVE) != 0 || !made) return nullptr;
  if (__atomic_compare_exchange_n(&d->mutex, &m, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return made;
  systhread_mutex_free(made);
  return m;
}

t_class *dictionaryClass() {
  static t_class *const c = class_new("dictionary", asMethod(dictionary_new), asMethod(dictionary_free),
                                      sizeof(t_dictionary), nullptr, atomtype_cant, 0);
  return c;
}

t_class *entryClass() {
  static t_class *const c = class_new("dictionary_entry", asMethod(dictionary_entry_new),
                                      asMethod(dictionary_entry_free), sizeof(t_dictionary_entry), nullptr,
                                      atomtype_cant, 0);
  return c;
}

namespace {

// Before start-up the class record alone serves; start-up registers it,
// and from then on the class is known to have its methods.
void classReady() {
  static std::atomic<bool> ready{false};
  if (ready.load(std::memory_order_acquire) || !zel::obex::initComplete()) return;
  dictionary_initclass();
  ready.store(true, std::memory_order_release);
}

// The bytes after a dictionary record made to hold its mutex.
constexpr size_t kMutexRoom = zel::systhread::kPlacedMutexBytes;
static_assert(sizeof(t_dictionary) % alignof(void *) == 0, "the mutex after the record is aligned");

char *mutexRoom(t_dictionary *d) { return reinterpret_cast<char *>(d) + sizeof(t_dictionary); }

// The dictionary record as object_alloc makes it, its fields cleared, with
// room for its mutex after it when asked; by object_alloc itself
// (and without that room) whenever that does more than make the block (a
// subclass pending, an extension store, before start-up). *roomy tells
// which.
t_dictionary *newRecord(bool withMutexRoom, bool *roomy) {
  *roomy = false;
  static t_class *const c = dictionaryClass();
  if (c->obex_offset > 0 || c->short_header || (c->flags & (CLASS_FLAG_NOZERO | CLASS_FLAG_BOX)) ||
      c->instance_size != (t_atom_long)sizeof(t_dictionary) || !zel::obex::initBegun() ||
      zel::records::subclassPending(c))
    return static_cast<t_dictionary *>(object_alloc(c));
  auto *d = zel::records::newWithRoom<t_dictionary>(c, withMutexRoom ? kMutexRoom : 0);
  if (d) std::memset(reinterpret_cast<char *>(d) + sizeof(t_object), 0, sizeof(t_dictionary) - sizeof(t_object));
  *roomy = d && withMutexRoom;
  return d;
}

}  // namespace

// A read-only dictionary is born so: its mutex is made when a transaction
// or locking first needs it.
t_dictionary *make(long size, bool readonly, t_atom_long keys, bool withTable) {
  classReady();
  bool roomy = false;
  t_dictionary *d = newRecord(!readonly, &roomy);
  if (!d) return nullptr;
  // The caller knows about how many keys are coming: their records share
  // one block, with the table's slot array and the order list's elements.
  bool sized = keys > 0;
  // Without that, or not asked for, the dictionary starts without a table.
  withTable = withTable && sized;
  d->slotcount = zel::hashtab::oddSlotCount(size);
  bool shared = sized && makeShared(d, size, keys, withTable);
  if (!shared) {
    if (withTable && (d->table = zel::hashtab::makeReserved(size, keys))) d->table->readonly = 1;
    d->order = sized ? zel::linklist::newReadonlyWithRoom(1, keys) : makeFirstPool(d);
  }
  if (!readonly && roomy && (d->mutex = zel::systhread::placeRecursiveMutex(mutexRoom(d))))
    d->mutexinside = 1;
  else if (!readonly)
    systhread_mutex_new(&d->mutex, SYSTHREAD_MUTEX_RECURSIVE);
  d->locked = readonly ? 0 : 1;
  if ((withTable && !d->table) || !d->order || (!readonly && !d->mutex)) {
    freeobject(&d->ob);
    return nullptr;
  }
  if (shared) return d;
  if (sized) d->entries = newPool(keys);
  zel::hashtab::reserve(d->table, keys);
  zel::linklist::reserve(d->order, keys > 0 ? keys : 1);
  return d;
}

t_hashtab *newTable(long size) {
  t_hashtab *table = hashtab_new(size);
  if (table) table->readonly = 1;
  return table;
}

t_linklist *newOrder() {
  // The first key's element lives in the list's own record.
  t_linklist *order = linklist_new_readonly(1);
  zel::linklist::reserve(order, 1);
  return order;
}

// A writer's records find their keys as any dictionary's (key bits, a short
// walk, the key index): a table would cost each store a hashed slot list.
t_dictionary *newWithRoom(t_atom_long keys) { return make(0, false, keys > 0 ? keys : 0, false); }
t_dictionary *newReadonlyWithRoom(t_atom_long keys) { return make(0, true, keys > 0 ? keys : 0, false); }

namespace {

// Sorts entries in store order as a table of `slots` slots walks them: its
// slots in turn, each slot's keys in store order. A few by a stable sort,
// more by counting their slots; false without memory.
bool inSlotOrder(t_dictionary_entry **at, long n, t_atom_long slots) {
  constexpr long kCountingFrom = 32;
  if (n < kCountingFrom) {
    std::stable_sort(at, at + n, [slots](const t_dictionary_entry *a, const t_dictionary_entry *b) {
      return zel::hashtab::slotOf(a->key, slots) < zel::hashtab::slotOf(b->key, slots);
    });
    return true;
  }
  auto *starts = static_cast<long *>(sysmem_newptrclear((t_ptr_size)(slots + 1) * (t_ptr_size)sizeof(long)));
  auto *sorted = static_cast<t_dictionary_entry **>(sysmem_newptr((t_ptr_size)n * (t_ptr_size)sizeof(t_dictionary_entry *)));
  if (!starts || !sorted) {
    sysmem_freeptr(starts);
    sysmem_freeptr(sorted);
    return false;
  }
  for (long i = 0; i < n; ++i) ++starts[zel::hashtab::slotOf(at[i]->key, slots) + 1];
  for (t_atom_long s = 0; s < slots; ++s) starts[s + 1] += starts[s];
  for (long i = 0; i < n; ++i) sorted[starts[zel::hashtab::slotOf(at[i]->key, slots)]++] = at[i];
  std::memcpy(at, sorted, (size_t)n * sizeof *at);
  sysmem_freeptr(starts);
  sysmem_freeptr(sorted);
  return true;
}

}  // namespace

long slotCountOf(const t_dictionary *d) { return d->table ? (long)d->table->slotcount : d->slotcount; }

bool entriesInTableOrder(t_dictionary *d, t_dictionary_entry ***out, long *count) {
  *out = nullptr;
  *count = 0;
  const auto total = (long)linklist_getsize(d->order);
  if (total == 0) return true;
  auto *at = static_cast<t_dictionary_entry **>(sysmem_newptr((t_ptr_size)total * (t_ptr_size)sizeof(t_dictionary_entry *)));
  if (!at) return false;
  long n = 0;
  if (d->table) {
    struct Taken {
      t_dictionary_entry **at;
      long room, n;
    } taken{at, total, 0};
    hashtab_funall(d->table, asMethod(+[](t_hashtab_entry *slot, Taken *t) -> void * {
                     if (t->n < t->room && slot->value) t->at[t->n++] = reinterpret_cast<t_dictionary_entry *>(slot->value);
                     return nullptr;
                   }),
                   &taken);
    n = taken.n;
  } else {
    for (t_llelem *e = d->order->first; e && n < total; e = e->next)
      if (e->value) at[n++] = static_cast<t_dictionary_entry *>(e->value);
    if (!inSlotOrder(at, n, d->slotcount)) {
      sysmem_freeptr(at);
      return false;
    }
  }
  if (n == 0) {
    sysmem_freeptr(at);
    at = nullptr;
  }
  *out = at;
  *count = n;
  return true;
}

t_hashtab *tableOf(t_dictionary *d) {
  if (!d) return nullptr;
  Lock hold(d);
  if (d->table) return d->table;
  t_hashtab *table = newTable(d->slotcount);
  if (!table) return nullptr;
  // No one can have attached to it yet: its stores notify no one.
  for (t_llelem *e = d->order->first; e; e = e->next) {
    auto *entry = static_cast<t_dictionary_entry *>(e->value);
    if (entry && !zel::hashtab::storeNew(table, entry->key, &entry->ob, 0, true)) {
      hashtab_chuck(table);
      return nullptr;
    }
  }
  d->table = table;
  return table;
}

void freeValue(const t_atom &value, t_atom_long flags) {
  if (value.a_type != atomtype_obj || (flags & kNotOwned) || !value.a_w.w_obj) return;
  t_object *o = value.a_w.w_obj;
  if (flags & ownflag_memory)
    sysmem_freeptr(o);
  else if (zel::nesting::isContainer(o))
    zel::nesting::freeContainer(o);
  else if (o->o_messlist)
    zel::string::freeOwned(o);
}

void convertAtom(t_atom *a, bool owned) {
  if (a->a_type != atomtype_obj) return;
  if (owned) {
    string_toatom(a);
  } else if (holdsClass(*a, symString())) {
    // A referenced text stays its owner's: only the symbol takes its place.
    auto *text = static_cast<const char *>(object_method(a->a_w.w_obj, ps_getptr));
    atom_setsym(a, gensym(text ? text : ""));
  }
}

bool holdsClass(const t_atom &a, t_symbol *classname) {
  if (a.a_type != atomtype_obj) return false;
  t_object *o = a.a_w.w_obj;
  return o && o->o_messlist && o->o_magic == OBJECT_MAGIC && object_classname(o) == classname;
}

t_symbol *symAtomarray() {
  return ps_atomarray;
}

t_symbol *symDictionary() {
  return ps_dictionary;
}

t_symbol *symString() {
  return ps_string;
}

}  // namespace zel::dictionary

using namespace zel::dictionary;
using zel::asMethod;

extern "C" {

void dictionary_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char *name : {"atomarray", "dictionary", "dictionary_instances", "prototype", "getatoms",
                             "copyatoms", "getptr", "string", "attr_offset_array"})
      gensym(name);
    zel::classes::addCantMethods(dictionaryClass(), {
        {"appendlong", asMethod(dictionary_appendlong)},
        {"appendfloat", asMethod(dictionary_appendfloat)},
        {"appendsym", asMethod(dictionary_appendsym)},
        {"appendatom", asMethod(dictionary_appendatom)},
        {"appendattribute", asMethod(dictionary_appendattribute)},
        {"appendatoms", asMethod(dictionary_appendatoms)},
        {"appendatomarray", asMethod(dictionary_appendatomarray)},
        {"appenddictionary", asMethod(dictionary_appenddictionary)},
        {"getlong", asMethod(dictionary_getlong)},
        {"getfloat", asMethod(dictionary_getfloat)},
        {"getsym", asMethod(dictionary_getsym)},
        {"getatom", asMethod(dictionary_getatom)},
        {"getattribute", asMethod(dictionary_getattribute)},
        {"getatoms", asMethod(dictionary_getatoms)},
        {"copyatoms", asMethod(dictionary_copyatoms)},
        {"getatomarray", asMethod(dictionary_getatomarray)},
        {"getdictionary", asMethod(dictionary_getdictionary)},
        {"get_ex", asMethod(dictionary_get_ex)},
        {"get_ext2", asMethod(dictionary_get_ext2)},
        {"getentrycount", asMethod(dictionary_getentrycount)},
        {"getkeys", asMethod(dictionary_getkeys)},
        {"getorderedkeys", asMethod(dictionary_getkeys_ordered)},
        {"freekeys", asMethod(dictionary_freekeys)},
        {"deleteentry", asMethod(dictionary_deleteentry)},
        {"clear", asMethod(dictionary_clear)},
        {"funall", asMethod(dictionary_funall)},
        {"object_clone", asMethod(dictionary_clone)},
        {"newcopy", asMethod(dictionary_clone)},
        {"copyunique", asMethod(dictionary_copyunique)},
        {"readonly", asMethod(dictionary_readonly)},
        {"serializeblob", asMethod(dictionary_serializeblob)},
        {"deserializeblob", asMethod(dictionary_deserializeblob)},
        {"compare", asMethod(dictionary_compare)},
        {"copytoclipboard", asMethod(dictionary_copytoclipboard)},
    });
    zel::classes::addCantMethods(entryClass(), {
                                                   {"getkey", asMethod(dictionary_entry_getkey)},
                                                   {"getvalue", asMethod(dictionary_entry_getvalue)},
                                                   {"getvalues", asMethod(dictionary_entry_getvalues)},
                                               });
    class_register(ps_nobox, dictionaryClass());
    class_register(ps_nobox, entryClass());
    // Reached by name by the YAML bridge, as an outside class would be.
    yamlInitClass();
    dictCompareInit();
  });
}

t_dictionary *dictionary_new(void) { return dictionary_new_hashsize(0); }

t_dictionary *dictionary_new_hashsize(long size) { return zel::dictionary::make(size, false); }

void dictionary_free(t_dictionary *d) {
  if (!d) return;
  swapContents(d, nullptr, zel::hashtab::kDefaultSlots);
  if (d->mutexinside)
    zel::systhread::endPlacedMutex(d->mutex);
  else if (d->mutex)
    systhread_mutex_free(d->mutex);
  d->mutex = nullptr;
  d->mutexinside = 0;
}

t_zel_err dictionary_readonly(t_dictionary *d, long flag) {
  if (!d) return KERR_GENERIC;
  // Locking needs the mutex first; without one the dictionary stays as it is.
  if (!flag && !mutexOf(d)) return KERR_GENERIC;
  d->locked = flag ? 0 : 1;
  return KERR_NONE;
}

t_zel_err dictionary_transaction_lock(t_dictionary *d) {
  t_systhread_mutex m = d ? mutexOf(d) : nullptr;
  if (!m) return KERR_GENERIC;
  systhread_mutex_lock(m);
  return KERR_NONE;
}

t_zel_err dictionary_transaction_unlock(t_dictionary *d) {
  t_systhread_mutex m = d ? __atomic_load_n(&d->mutex, __ATOMIC_ACQUIRE) : nullptr;
  if (!m) return KERR_GENERIC;
  systhread_mutex_unlock(m);
  return KERR_NONE;
}

t_zel_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *atom, long flags) {
  if (!d || !atom) return KERR_GENERIC;
  t_atom value = *atom;
  t_atom_long storeflags = flags;
  t_object *clone = nullptr;
  if (flags == dictflag_clone && atom->a_type == atomtype_obj) {
    t_object *o = atom->a_w.w_obj;
    clone = zel::atomarray::cloneOf(o);
    if (clone) {
      value.a_w.w_obj = clone;
    } else {
      cpost("dictionary_appendatom_flags: non-clonable object; class is %s\n", o ? object_classname(o)->s_name : "");
      storeflags = ownflag_reference;
    }
  }
  t_zel_err err = store(d, key, value, storeflags);
  if (err != KERR_NONE && clone) freeobject(clone);
  return err;
}

t_zel_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *atom) {
  return dictionary_appendatom_flags(d, key, atom, 0);
}

t_zel_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  return dictionary_appendatom_flags(d, key, &a, 0);
}

t_zel_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  return dictionary_appendatom_flags(d, key, &a, 0);
}

t_zel_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value) {
  t_atom a;
  atom_setsym(&a, value);
  return dictionary_appendatom_flags(d, key, &a, 0);
}

t_zel_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value) {
  return dictionary_appendobject_flags(d, key, value, 0);
}

t_zel_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, long flags) {
  t_atom a = objectAtom(value);
  return dictionary_appendatom_flags(d, key, &a, flags);
}

t_zel_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *text) {
  if (!d) return KERR_GENERIC;
  t_string *s = string_new(text);
  if (!s) return KERR_GENERIC;
  t_atom a = objectAtom(s);
  t_zel_err err = store(d, key, a, 0);
  if (err != KERR_NONE) freeobject(reinterpret_cast<t_object *>(s));
  return err;
}

t_zel_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *array) {
  t_atom a = objectAtom(array);
  if (!d || !holdsClass(a, symAtomarray())) return KERR_GENERIC;
  return store(d, key, a, 0);
}

t_zel_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *sub) {
  t_atom a = objectAtom(sub);
  if (!d || !holdsClass(a, symDictionary())) return KERR_GENERIC;
  return store(d, key, a, 0);
}

t_zel_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long count, const t_atom *atoms,
                                       long flags) {
  if (!d) return KERR_GENERIC;
  long n = count > 0 && atoms ? count : 0;
  // Atoms without objects clone as they are: no copy is made for them.
  bool cloning = flags == dictflag_clone && n > 0 && std::any_of(atoms, atoms + n, [](const t_atom &a) {
                   return a.a_type == atomtype_obj;
                 });
  t_atom *clones = nullptr;
  if (cloning) {
    long made = 0;
    if (cloneatoms(n, const_cast<t_atom *>(atoms), &made, &clones) != KERR_NONE) return KERR_GENERIC;
    dropUncloned(n, clones, atoms);
  }
  // The array and its atoms in one block, unless a subclass of the array
  // class is being made on this thread (object_alloc then makes that).
  const t_atom *source = cloning ? clones : atoms;
  t_atomarray *array = zel::records::subclassPending(zel::atomarray::arrayClass())
                           ? atomarray_new(n, const_cast<t_atom *>(source))
                           : zel::atomarray::newWithAtoms(n, source);
  t_zel_err err = KERR_GENERIC;
  if (array) {
    bool owning = !(flags & kNotOwned);
    if (owning) atomarray_flags(array, (atomarray_getflags(array) | ATOMARRAY_FLAG_FREECHILDREN) & ~(t_atom_long)ATOMARRAY_FLAG_USELOCK);
    err = store(d, key, objectAtom(array), 0);
    if (err != KERR_NONE) {
      // The caller keeps its own objects; only clones go with the array.
      if (!cloning) atomarray_flags(array, 0);
      freeobject(&array->ob);
    }
  } else if (cloning) {
    freeClones(n, clones, atoms);
  }
  sysmem_freeptr(clones);
  return err;
}

t_zel_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long count, const t_atom *atoms) {
  return dictionary_appendatoms_flags(d, key, count, atoms, 0);
}

t_zel_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, t_binbuf *list) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (!d || atom_setbinbuf(&n, &atoms, list) != KERR_NONE || n == 0) {
    sysmem_freeptr(atoms);
    return KERR_GENERIC;
  }
  t_zel_err err = dictionary_appendatoms_flags(d, key, n, atoms, 0);
  sysmem_freeptr(atoms);
  return err;
}

t_dictionary_entry *dictionary_entry_new(t_symbol *key, const t_atom *value, t_atom_long flags) {
  auto *e = static_cast<t_dictionary_entry *>(object_alloc(entryClass()));
  if (!e) return nullptr;
  e->key = key;
  if (value)
    e->value = *value;
  else
    atom_setlong(&e->value, 0);
  e->flags = flags;
  return e;
}

void dictionary_entry_free(t_dictionary_entry *entry) {
  if (entry) endEntry(entry);
}

t_zel_err dictionary_deleteentry(t_dictionary *d, t_symbol *key) { return dictionary_deleteentry_ex(d, key, -1); }

t_zel_err dictionary_deleteentry_ex(t_dictionary *d, t_symbol *key, long index) {
  if (!d) return KERR_GENERIC;
  t_dictionary_entry *gone = nullptr;
  EntryPool *pool = nullptr;
  t_atom element;
  atom_setlong(&element, 0);
  {
    Lock hold(d);
    t_dictionary_entry *e = findEntry(d, key);
    if (!e) return KERR_GENERIC;
    bool whole = true;
    if (index >= 0 && holdsClass(e->value, symAtomarray())) {
      auto *array = reinterpret_cast<t_atomarray *>(e->value.a_w.w_obj);
      // The array's lock is let go before a whole-entry removal frees it.
      zel::sys::RwHold writing(zel::atomarray::lockOf(array), zel::sys::RwHold::Write);
      if (array->count >= 2) {
        if (index >= array->count) return KERR_GENERIC;
        if (array->flags & ATOMARRAY_FLAG_FREECHILDREN) element = array->atoms[index];
        atomarray_deleteindex_nolock(array, index, 0);
        whole = false;
      }
    }
    if (whole) {
      takeOut(d, key, e);
      gone = e;
      if ((pool = poolOf(d->entries, e))) pool->shared.take();
    }
  }
  zel::atomarray::freeAtomObject(element);
  if (gone) releaseEntry(pool, gone);
  dropPool(pool);
  return KERR_NONE;
}

t_zel_err dictionary_chuckentry(t_dictionary *d, t_symbol *key) {
  if (!d) return KERR_GENERIC;
  Lock hold(d);
  t_dictionary_entry *e = findEntry(d, key);
  if (!e) return KERR_GENERIC;
  takeOut(d, key, e);
  atom_setlong(&e->value, 0);
  e->flags = 0;
  releaseEntry(d->entries, e);
  return KERR_NONE;
}

t_zel_err dictionary_clear(t_dictionary *d) {
  if (!d) return KERR_GENERIC;
  t_linklist *order = newOrder();
  if (!order) return KERR_GENERIC;
  swapContents(d, order, zel::hashtab::kDefaultSlots);
  return KERR_NONE;
}

}  // extern "C"
