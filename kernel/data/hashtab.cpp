// The kernel's symbol-keyed hash table. Invariant: slotcount is odd and
// every entry lives in the slot list of (key address mod slotcount), in
// store order. Slot lists are made on first store and published with an
// atomic exchange, so concurrent readers never see a half-made slot and two
// first stores into one slot keep one list. Entry values are read and
// replaced under their slot list's lock; replaced and removed values are
// freed after it is released.

#include "kernel/data/hashtab_internal.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/data/linklist_internal.h"
#include "kernel/data/records_internal.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::hashtab {

namespace {

using zel::invoke;
using zel::linklist::Guard;

constexpr t_atom_long kNotOwned = ownflag_reference | ownflag_data;

// The slots of every table made without an array of its own (makeBare): read
// as empty and never written; the first store gives the table its array.
constexpr long kBareSlots = 7;
t_linklist *g_bareSlots[kBareSlots] = {};

bool bare(const t_hashtab *x) { return __atomic_load_n(&x->slots, __ATOMIC_ACQUIRE) == g_bareSlots; }

// A bare table's first store may be publishing its array right now.
bool hasSlots(const t_hashtab *x) { return __atomic_load_n(&x->slots, __ATOMIC_RELAXED) != nullptr; }

// The table's own slot array, made on a bare table's first store; null
// without memory.
t_linklist **ownedSlots(t_hashtab *x) {
  t_linklist **slots = __atomic_load_n(&x->slots, __ATOMIC_ACQUIRE);
  if (slots != g_bareSlots) return slots;
  auto *made = static_cast<t_linklist **>(sysmem_newptrclear(x->slotcount * (t_ptr_size)sizeof(t_linklist *)));
  if (!made) return nullptr;
  // Two first stores at once: the one that lost uses the winner's array.
  if (__atomic_compare_exchange_n(&x->slots, &slots, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return made;
  sysmem_freeptr(made);
  return slots;
}

t_symbol *symEntryNew() {
  return ps_hashtab_entry_new;
}
t_symbol *symEntryFree() {
  return ps_hashtab_entry_free;
}
t_symbol *symFree() {
  return ps_hashtab_free;
}
t_symbol *symForward() {
  return ps_forward;
}
t_symbol *symObjfun() {
  return ps_objfun;
}

t_linklist *slotAt(const t_hashtab *x, t_atom_long i) {
  // A bare table's first store may be publishing its array right now.
  t_linklist **slots = __atomic_load_n(&x->slots, __ATOMIC_ACQUIRE);
  return __atomic_load_n(&slots[i], __ATOMIC_ACQUIRE);
}

t_linklist *slotFor(const t_hashtab *x, const t_symbol *key) { return slotAt(x, slotIndex(x, key)); }

// The key's slot list, made when missing; null when it cannot be made.
template <typename T>
bool within(const T *begin, t_atom_long room, const void *record) {
  return begin && record >= begin && record < begin + room;
}

// Ends a record of the table's block in place; one someone holds pins the
// block. False for a record of no block.
template <typename T, typename End>
bool endPooled(t_hashtab *x, T *record, const T *begin, t_atom_long room, End end) {
  Pool *p = x->pool;
  if (!p || !within(begin, room, record)) return false;
  if (!zel::records::endInPlace(record, end)) p->pinned.store(true, std::memory_order_relaxed);
  return true;
}

void releaseList(t_hashtab *x, t_linklist *list) {
  Pool *p = x->pool;
  if (!endPooled(x, list, p ? p->lists : nullptr, p ? p->listRoom : 0, linklist_free)) freeobject(&list->ob);
}

void releaseEntry(t_hashtab *x, t_hashtab_entry *entry) {
  Pool *p = x->pool;
  if (!endPooled(x, entry, p ? p->entries : nullptr, p ? p->entryRoom : 0, hashtab_entry_free))
    freeobject(&entry->ob);
}

// The next record of a block, or null when there is none or it is used up.
// A table no other thread can reach yet (`unseen`) takes it without a
// locked step.
template <typename T>
T *takePooled(T *begin, t_atom_long room, std::atomic<t_atom_long> &used, bool unseen = false) {
  const t_atom_long i = begin ? zel::records::takeIndex(used, room, unseen) : -1;
  return i < 0 ? nullptr : begin + i;
}

// A writable table's list of the block keeps its lock in the block.
void *lockRoom(const Pool *p, const t_linklist *list) {
  return p->locks ? p->locks + (size_t)(list - p->lists) * zel::linklist::kLockBytes : nullptr;
}

t_linklist *newSlotList(t_hashtab *x, bool unseen) {
  if (Pool *p = x->pool)
    if (t_linklist *at = takePooled(p->lists, p->listRoom, p->listsUsed, unseen)) {
      void *lockAt = x->readonly ? nullptr : lockRoom(p, at);
      if (t_linklist *list = zel::linklist::placeReadonly(at, x->readonly, lockAt)) return list;
      p->mixed.store(true, std::memory_order_relaxed);
    }
  return linklist_new_readonly(x->readonly);
}

void noteMixed(t_hashtab *x) {
  if (x->pool) x->pool->mixed.store(true, std::memory_order_relaxed);
}

void noteSpread(t_hashtab *x) {
  if (x->pool) x->pool->spread.store(true, std::memory_order_relaxed);
}

void noteHandedOut(t_hashtab *x) {
  if (x->pool) x->pool->handedOut.store(true, std::memory_order_relaxed);
}

// Appends the entry to its key's slot list. A slot's first list is made
// holding the entry before anyone else can see it, so that its lock is not
// needed; false when the list or its element cannot be made. A table no
// other thread can reach yet (`unseen`) publishes the list without a
// locked step.
bool appendToSlot(t_hashtab *x, t_hashtab_entry *entry, bool unseen = false) {
  t_linklist **slots = ownedSlots(x);
  if (!slots) return false;
  t_linklist **place = &slots[slotIndex(x, entry->key)];
  t_linklist *list = __atomic_load_n(place, __ATOMIC_ACQUIRE);
  if (!list) {
    t_linklist *made = newSlotList(x, unseen);
    if (!made) return false;
    // A lock of the list's own must be freed with it.
    if (!zel::linklist::lockKept(made)) noteSpread(x);
    // A slot mostly holds one key, whose element lives in the list; a table
    // expecting more keys than slots gives each list a block for its share.
    t_atom_long share = x->pool ? x->pool->entryRoom / x->slotcount : 0;
    if (share >= 2) noteSpread(x);
    zel::linklist::reserve(made, share < 2 ? 1 : share + share / 2 + 2);
    if (!zel::linklist::appendUnshared(made, entry)) {
      noteMixed(x);
      releaseList(x, made);
      return false;
    }
    if (unseen) {
      __atomic_store_n(place, made, __ATOMIC_RELAXED);
      __atomic_store_n(&x->lists, __atomic_load_n(&x->lists, __ATOMIC_RELAXED) + 1, __ATOMIC_RELAXED);
      if (x->pool && !within(x->pool->lists, x->pool->listRoom, made)) noteMixed(x);
      return true;
    }
    if (__atomic_compare_exchange_n(place, &list, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      __atomic_add_fetch(&x->lists, 1, __ATOMIC_RELAXED);
      if (x->pool && !within(x->pool->lists, x->pool->listRoom, made)) noteMixed(x);
      return true;
    }
    // Another store made the slot's list first: the entry goes there.
    t_llelem *chain = nullptr;
    t_atom_long flags = 0;
    zel::linklist::detachAll(made, &chain, &flags);
    zel::linklist::freeChain(made, chain);
    noteMixed(x);
    releaseList(x, made);
  }
  noteSpread(x);
  return linklist_append(list, entry) >= 0;
}

bool isObject(const t_object *v) { return v && v->o_messlist && v->o_magic == OBJECT_MAGIC; }

bool silent(const t_hashtab *x, t_atom_long entryflags) {
  return (x->flags & ownflag_silent) || (entryflags & ownflag_silent);
}

// Frees a value the table let go of, unless a flag says it is not owned.
void disposeValue(t_object *value, t_atom_long tableflags, t_atom_long entryflags) {
  if (!value || (tableflags & kNotOwned) || (entryflags & kNotOwned)) return;
  if ((tableflags | entryflags) & ownflag_memory)
    sysmem_freeptr(value);
  else if (isObject(value))
    freeobject(value);
}

// Runs f(entry, element) on the key's first entry with its slot list locked.
template <typename F>
bool withEntry(t_hashtab *x, const t_symbol *key, bool exclusive, F f) {
  t_linklist *list = slotFor(x, key);
  if (!list) return false;
  Guard g(list, exclusive);
  for (t_llelem *e = list->first; e; e = e->next) {
    auto *entry = static_cast<t_hashtab_entry *>(e->value);
    if (entry && entry->key == key) {
      f(entry, e);
      return true;
    }
  }
  return false;
}

// Calls f(entry) for every entry, slot by slot, with the slot's lock held
// (exclusively when f changes entries).
template <typename F>
void eachEntry(t_hashtab *x, F f, bool exclusive = false) {
  for (t_atom_long i = 0; i < x->slotcount; ++i) {
    t_linklist *list = slotAt(x, i);
    if (!list) continue;
    Guard g(list, exclusive);
    for (t_llelem *e = list->first; e; e = e->next)
      if (e->value) f(static_cast<t_hashtab_entry *>(e->value));
  }
}

t_hashtab_entry *placeEntry(t_hashtab *owner, bool unseen = false) {
  Pool *p = owner->pool;
  t_hashtab_entry *entry = p ? takePooled(p->entries, p->entryRoom, p->entriesUsed, unseen) : nullptr;
  if (!entry) {
    noteSpread(owner);
    return nullptr;
  }
  zel::records::placeHeader(&entry->ob, entryClass());
  return entry;
}

t_hashtab_entry *makeEntry(t_hashtab *owner, t_symbol *key, t_object *value, t_atom_long flags,
                           bool unseen = false) {
  t_hashtab_entry *entry = placeEntry(owner, unseen);
  if (entry) {
    entry->key = key;
    entry->value = value;
  } else {
    entry = hashtab_entry_new(key, value);
  }
  if (!entry) return nullptr;
  entry->flags = flags;
  entry->owner = owner;
  return entry;
}

t_zel_err appendEntry(t_hashtab *x, t_hashtab_entry *entry, bool unseen = false) {
  if (!appendToSlot(x, entry, unseen)) {
    entry->value = nullptr;
    releaseEntry(x, entry);
    return -1;
  }
  return 0;
}

// Takes the key's first entry out of its slot and frees it; with `keep` the
// value is dropped first, so only the entry goes.
t_zel_err removeKey(t_hashtab *x, t_symbol *key, bool keep) {
  t_hashtab_entry *found = nullptr;
  t_atom_long flags = 0;
  withEntry(x, key, false, [&](t_hashtab_entry *entry, t_llelem *) {
    found = entry;
    flags = entry->flags;
  });
  if (!found) return -1;
  if (x->status) zel::obex::forgetQuick(x, key);
  if (!silent(x, flags)) object_notify(x, symEntryFree(), key);
  t_linklist *list = slotFor(x, key);
  bool drop = keep || (x->flags & kNotOwned) || (flags & kNotOwned);
  {
    Guard g(list, true);
    if (drop) found->value = nullptr;
  }
  // The entry is freed here whatever flags its list element carries.
  if (linklist_chuckobject(list, found) != 0) return -1;
  releaseEntry(x, found);
  // A later entry of the key, stored with storeflag_append, answers now.
  if (x->status) zel::obex::refreshQuick(x, key);
  return 0;
}

// What freeing a slot list does with its entries.
enum class Entries {
  Free,       // freed, their values by the rules
  KeepValues, // freed, every value dropped first
  Stay,       // left alone: they moved to other lists
};

void endEntry(t_hashtab *x, t_hashtab_entry *entry, Entries how) {
  if (how == Entries::Stay) return;
  if (how == Entries::KeepValues) entry->value = nullptr;
  releaseEntry(x, entry);
}

// Frees a slot list and deals with its entries as told. A list no walk is
// using goes in one step; one that a walk is visiting gives up its entries
// one by one.
void freeSlotList(t_hashtab *x, t_linklist *list, Entries entries) {
  t_llelem *chain = nullptr;
  t_atom_long listflags = 0;
  if (zel::linklist::detachAll(list, &chain, &listflags)) {
    for (t_llelem *e = chain; e; e = e->next)
      if (auto *entry = static_cast<t_hashtab_entry *>(e->value)) endEntry(x, entry, entries);
    zel::linklist::freeChain(list, chain);
    releaseList(x, list);
    return;
  }
  struct Ctx {
    t_hashtab *table;
    t_linklist *list;
    Entries entries;
  } ctx{x, list, entries};
  linklist_funall(list, asMethod(+[](t_hashtab_entry *entry, Ctx *c) {
                    linklist_chuckobject(c->list, entry);
                    endEntry(c->table, entry, c->entries);
                    return (void *)nullptr;
                  }),
                  &ctx);
  releaseList(x, list);
}

Entries entriesFor(bool keep) { return keep ? Entries::KeepValues : Entries::Free; }

// A table that is going (no one may use it any more) whose slot lists are
// exactly the block's lists taken, each in its slot: they are ended in block
// order and the slot array cleared at once, with no scan of empty slots.
// With `freed` the table's memory goes next and nothing reads the slot
// array again: it is left as it is.
bool freePooledSlots(t_hashtab *x, bool keep, bool freed = false) {
  Pool *p = x->pool;
  if (!p || p->mixed.load(std::memory_order_relaxed)) return false;
  t_atom_long used = p->listsUsed.load(std::memory_order_relaxed);
  if (used > p->listRoom || used != __atomic_load_n(&x->lists, __ATOMIC_RELAXED)) return false;
  for (t_atom_long i = 0; i < used; ++i) freeSlotList(x, p->lists + i, entriesFor(keep));
  // A bare table's slots are the shared empty array; a going one's are freed next.
  if (!freed && !bare(x)) std::memset(x->slots, 0, (size_t)x->slotcount * sizeof(t_linklist *));
  __atomic_store_n(&x->lists, 0, __ATOMIC_RELAXED);
  return true;
}

// The slot lists of a going table none of whose entries was handed out,
// when a slot holds more than one key or an entry came from outside the
// block: only what those lists took beyond the block goes (elements past
// the one inside, entries made on their own, values kept), and the lists,
// whose locks the block holds, are not ended one by one. False, and
// nothing done, when a list has a lock or a block of elements of its own,
// or a walk on it.
bool dropSpreadLists(Pool *p, t_atom_long lists) {
  for (t_atom_long i = 0; i < lists; ++i) {
    const t_linklist *l = p->lists + i;
    if (!zel::linklist::lockKept(l) || l->room.load(std::memory_order_relaxed) == zel::linklist::kBlock ||
        l->walkcount.load(std::memory_order_acquire) != 0)
      return false;
  }
  for (t_atom_long i = 0; i < lists; ++i) {
    t_linklist *l = p->lists + i;
    for (t_llelem *e = l->first, *next; e; e = next) {
      next = e->next;
      auto *entry = static_cast<t_hashtab_entry *>(e->value);
      if (entry && !within(p->entries, p->entryRoom, entry)) {
        entry->value = nullptr;
        freeobject(&entry->ob);
      }
      zel::linklist::releaseElement(l, e);
    }
  }
  return true;
}

// A going table whose values stay, ended without a visit to its slot
// lists: each holds its one entry inside and has no lock outside the
// block, and no one else reaches a slot list, so the block's entries
// (look-ups hand those out) are all there is to end; an entry someone gave
// a store stays alive and pins the block. Entries never handed out are not
// even visited, and lists that took more are let go of it by
// dropSpreadLists. False, and nothing done, when the lists must be
// visited, or entries were handed out and this thread watches records or
// has contexts open (each must hear of every record).
bool endPooledEntries(t_hashtab *x) {
  Pool *p = x->pool;
  if (!p || p->mixed.load(std::memory_order_relaxed)) return false;
  t_atom_long lists = p->listsUsed.load(std::memory_order_relaxed);
  if (lists > p->listRoom || lists != __atomic_load_n(&x->lists, __ATOMIC_RELAXED)) return false;
  if (p->spread.load(std::memory_order_relaxed) &&
      (p->handedOut.load(std::memory_order_relaxed) || !dropSpreadLists(p, lists)))
    return false;
  if (!p->handedOut.load(std::memory_order_relaxed)) {
    __atomic_store_n(&x->lists, 0, __ATOMIC_RELAXED);
    return true;
  }
  if (zel::object::t_watches || zel::eventcontext::t_current) return false;
  t_atom_long used = p->entriesUsed.load(std::memory_order_relaxed);
  if (used > p->entryRoom) used = p->entryRoom;
  t_class *c = entryClass();
  for (t_hashtab_entry *e = p->entries, *end = p->entries + used; e < end; ++e) {
    if (e->ob.o_magic != OBJECT_MAGIC) continue;  // ended when its key went
    if (zel::object::mayHaveStore(&e->ob, c) && object_obex_get(&e->ob)) {
      p->pinned.store(true, std::memory_order_relaxed);
      continue;
    }
    e->value = nullptr;
    e->flags = 0;
    e->owner = nullptr;
    e->ob.o_magic = 0;
  }
  __atomic_store_n(&x->lists, 0, __ATOMIC_RELAXED);
  return true;
}

// Whether the table has an extension store: without one it has no clients
// to hear its notices and no one retains it.
bool seen(t_hashtab *x) {
  return zel::object::mayHaveStore(&x->ob, zel::classes::fromObject(&x->ob)) && object_obex_get(&x->ob);
}

void freeSlots(t_hashtab *x, bool keep) {
  // Most slots stay empty: the scan ends with the last list made.
  t_atom_long remaining = __atomic_load_n(&x->lists, __ATOMIC_RELAXED);
  for (t_atom_long i = 0; i < x->slotcount && remaining > 0; ++i) {
    if (!__atomic_load_n(&x->slots[i], __ATOMIC_RELAXED)) continue;
    t_linklist *list = __atomic_exchange_n(&x->slots[i], nullptr, __ATOMIC_ACQ_REL);
    if (!list) continue;
    --remaining;
    __atomic_sub_fetch(&x->lists, 1, __ATOMIC_RELAXED);
    noteMixed(x);
    freeSlotList(x, list, entriesFor(keep));
  }
}

// Frees every slot list of t with its elements but not their entries,
// which belong to owner (whose block a list may come from).
void freeListsOnly(t_hashtab *owner, t_hashtab *t) {
  for (t_atom_long i = 0; i < t->slotcount; ++i)
    if (t_linklist *list = __atomic_exchange_n(&t->slots[i], nullptr, __ATOMIC_ACQ_REL))
      freeSlotList(owner, list, Entries::Stay);
  __atomic_store_n(&t->lists, 0, __ATOMIC_RELAXED);
}

void *entryForward(t_hashtab_entry *entry, t_symbol *s, void *a1, void *a2, void *a3, void *a4,
                   void *a5, void *a6, void *a7) {
  t_atom_long tableflags = entry->owner ? entry->owner->flags : 0;
  if (((tableflags | entry->flags) & (ownflag_data | ownflag_memory)) || !isObject(entry->value))
    return nullptr;
  return object_method_imp(entry->value, s, a1, a2, a3, a4, a5, a6, a7, nullptr);
}

void *entryObjfun(t_hashtab_entry *entry, method fn, void *arg) {
  if (!isObject(entry->value)) return nullptr;
  return invoke(fn, entry->value, arg);
}

}  // namespace

t_class *tableClass() {
  static t_class *c = [] {
    t_class *k = class_new("hashtab", asMethod(hashtab_new), asMethod(hashtab_free), sizeof(t_hashtab),
                           nullptr, atomtype_cant, 0);
    if (k) k->flags |= CLASS_FLAG_NOZERO;
    return k;
  }();
  return c;
}

t_class *entryClass() {
  static t_class *c = [] {
    t_class *k = class_new("hashtab_entry", asMethod(hashtab_entry_new), asMethod(hashtab_entry_free),
                           sizeof(t_hashtab_entry), nullptr, atomtype_cant, 0);
    if (k) k->flags |= CLASS_FLAG_NOZERO;
    return k;
  }();
  return c;
}

t_hashtab_entry *findEntry(t_hashtab *x, const t_symbol *key) {
  if (!x || !hasSlots(x)) return nullptr;
  t_hashtab_entry *found = nullptr;
  withEntry(x, key, false, [&](t_hashtab_entry *e, t_llelem *) { found = e; });
  return found;
}

t_hashtab_entry *storeNew(t_hashtab *x, t_symbol *key, t_object *value, t_atom_long flags, bool unseen) {
  if (!x || !hasSlots(x)) return nullptr;
  if (Pool *p = unseen ? fillsBlock(x) : nullptr)
    if (t_hashtab_entry *entry = storeInBlock(x, p, key, value, flags)) return entry;
  t_hashtab_entry *entry = makeEntry(x, key, value, flags, unseen);
  if (!entry || appendEntry(x, entry, unseen) != 0) return nullptr;
  if (!unseen && !silent(x, flags)) object_notify(x, symEntryNew(), key);
  return entry;
}

namespace {


// Makes such a pool at `at` (poolBytes long), its slot array cleared.
Pool *startPool(void *at, t_atom_long slotcount, t_atom_long keys, bool withSlots,
                zel::records::SharedBlock *shared, bool withLocks = false) {
  t_atom_long lists = keys < slotcount ? keys : slotcount;
  size_t slotBytes = withSlots ? (size_t)slotcount * sizeof(t_linklist *) : 0;
  auto *p = static_cast<Pool *>(at);
  p->shared = shared;
  p->listRoom = lists;
  new (&p->listsUsed) std::atomic<t_atom_long>(0);
  p->entryRoom = keys;
  new (&p->entriesUsed) std::atomic<t_atom_long>(0);
  new (&p->pinned) std::atomic<bool>(false);
  new (&p->mixed) std::atomic<bool>(false);
  new (&p->spread) std::atomic<bool>(false);
  new (&p->handedOut) std::atomic<bool>(false);
  p->lists = reinterpret_cast<t_linklist *>(p + 1);
  p->entries = reinterpret_cast<t_hashtab_entry *>(p->lists + lists);
  p->slots = withSlots ? reinterpret_cast<t_linklist **>(p->entries + keys) : nullptr;
  if (withSlots) std::memset(p->slots, 0, slotBytes);
  char *end = reinterpret_cast<char *>(p->entries + keys) + slotBytes;
  p->locks = withLocks ? end : nullptr;
  return p;
}

Pool *newPool(t_atom_long slotcount, t_atom_long keys, bool withSlots, bool withLocks = false) {
  void *at = sysmem_newptr((t_ptr_size)poolBytes(slotcount, keys, withSlots, withLocks));
  return at ? startPool(at, slotcount, keys, withSlots, nullptr, withLocks) : nullptr;
}

// Lets go of a table's pool: its own block is freed, a shared block loses
// the table's hold; a pinned pool's memory stays.
void dropPool(Pool *p) {
  if (!p) return;
  bool pinned = p->pinned.load(std::memory_order_relaxed);
  if (zel::records::SharedBlock *shared = p->shared) {
    if (pinned) shared->pin();
    shared->drop();
  } else if (!pinned) {
    sysmem_freeptr(p);
  }
}

// The slot array a table made by hashtab_new keeps right after it.
t_linklist **ownSlots(t_hashtab *x) { return reinterpret_cast<t_linklist **>(x + 1); }

// Frees a slot array that was x's unless it lives in x's own block or its
// pool's block, or is the bare tables' shared one.
void freeSlotArray(t_hashtab *x, t_linklist **slots) {
  if (slots != ownSlots(x) && (!x->pool || slots != x->pool->slots) && slots != g_bareSlots) sysmem_freeptr(slots);
}

// A table record; with `withSlots` its slot array, cleared, in its block,
// else none yet; `room` more bytes follow for the caller.
t_hashtab *newRecord(long slotcount, bool withSlots, size_t room = 0) {
  long count = oddSlotCount(slotcount);
  size_t slotBytes = withSlots ? (size_t)count * sizeof(t_linklist *) : 0;
  // A pending subclass gets its instance from object_alloc.
  t_class *c = tableClass();
  bool plain = withSlots || room || !zel::records::subclassPending(c);
  auto *x = plain ? zel::records::newWithRoom<t_hashtab>(c, slotBytes + room) : static_cast<t_hashtab *>(object_alloc(c));
  if (!x) return nullptr;
  x->slotcount = count;
  x->slots = withSlots ? ownSlots(x) : nullptr;
  if (withSlots) std::memset(x->slots, 0, slotBytes);
  x->readonly = 0;
  x->flags = 0;
  x->status = nullptr;
  x->pool = nullptr;
  x->lists = 0;
  return x;
}

// A table whose slot array is a block of its own, which may go to another
// table.
t_hashtab *newMovable(long slotcount) {
  t_hashtab *x = newRecord(slotcount, false);
  if (!x) return nullptr;
  x->slots = static_cast<t_linklist **>(sysmem_newptrclear(x->slotcount * (t_ptr_size)sizeof(t_linklist *)));
  if (!x->slots) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

}  // namespace

void reserve(t_hashtab *x, t_atom_long keys) {
  if (!x || !hasSlots(x) || x->pool || keys <= 0) return;
  x->pool = newPool(x->slotcount, keys, false, !x->readonly);
}

t_hashtab *makeReservedIn(long slotcount, t_atom_long keys, void *at, zel::records::SharedBlock *shared,
                          bool withLocks) {
  t_hashtab *x = newRecord(slotcount, false);
  if (!x) return nullptr;
  x->pool = startPool(at, x->slotcount, keys, true, shared, withLocks);
  x->slots = x->pool->slots;
  shared->take();
  return x;
}

bool canMakeBare(long slotcount) {
  return oddSlotCount(slotcount) <= kBareSlots && !zel::records::subclassPending(tableClass());
}

t_hashtab *makeBare(long slotcount, size_t room) {
  if (!canMakeBare(slotcount)) return nullptr;
  t_hashtab *x = newRecord(slotcount, false, room);
  if (x) x->slots = g_bareSlots;
  return x;
}

void *roomOf(t_hashtab *x) { return x + 1; }

void freeStatus(t_hashtab *x) {
  if (x->status != roomOf(x)) sysmem_freeptr(x->status);
  x->status = nullptr;
}

t_hashtab *makeReserved(long slotcount, t_atom_long keys) {
  if (keys <= 0) return hashtab_new(slotcount);
  t_hashtab *x = newRecord(slotcount, false);
  if (!x) return nullptr;
  x->pool = newPool(x->slotcount, keys, true);
  if (!x->pool) {
    freeobject(&x->ob);
    return hashtab_new(slotcount);
  }
  x->slots = x->pool->slots;
  return x;
}

}  // namespace zel::hashtab

using namespace zel::hashtab;

extern "C" {

t_hashtab *hashtab_new(long slotcount) {
  return zel::records::subclassPending(tableClass()) ? newMovable(slotcount) : newRecord(slotcount, true);
}

t_zel_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *value) {
  return hashtab_storeflags(x, key, value, 0);
}

t_zel_err hashtab_storelong(t_hashtab *x, t_symbol *key, t_atom_long value) {
  return hashtab_storeflags(x, key, reinterpret_cast<t_object *>(value), ownflag_data);
}

t_zel_err hashtab_storesym(t_hashtab *x, t_symbol *key, t_symbol *value) {
  return hashtab_storeflags(x, key, reinterpret_cast<t_object *>(value), ownflag_data);
}

t_zel_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *value, long flags) {
  if (!x || !hasSlots(x)) return -1;
  t_atom_long entryflags = flags & ~(t_atom_long)(storeflag_append | storeflag_unique);
  if (!(flags & storeflag_append)) {
    bool refused = false;
    t_object *old = nullptr;
    t_atom_long oldflags = 0;
    bool found = withEntry(x, key, true, [&](t_hashtab_entry *entry, t_llelem *) {
      if (flags & storeflag_unique) {
        refused = true;
        return;
      }
      old = entry->value;
      oldflags = entry->flags;
      entry->value = value;
      entry->flags = entryflags;
    });
    if (refused) {
      cpost("hashtab_storeflags: collison (%s)\n", key ? key->s_name : "");
      return -1;
    }
    if (found) {
      if (x->status) zel::obex::refreshQuick(x, key);
      // Storing the value that is already there must not free it.
      if (old != value) disposeValue(old, x->flags, oldflags);
      if (!silent(x, entryflags)) object_notify(x, symEntryNew(), key);
      return 0;
    }
  }
  if (!storeNew(x, key, value, entryflags)) return -1;
  if (x->status) zel::obex::refreshQuick(x, key);
  return 0;
}

t_zel_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *value) {
  if (!x || !hasSlots(x)) return -1;
  t_atom_long flags = 0;
  bool found = withEntry(x, key, true, [&](t_hashtab_entry *entry, t_llelem *) {
    entry->value = value;
    flags = entry->flags;
  });
  if (!found) {
    t_hashtab_entry *entry = makeEntry(x, key, value, 0);
    if (!entry || appendEntry(x, entry) != 0) return -1;
  }
  if (x->status) zel::obex::refreshQuick(x, key);
  if (!silent(x, flags)) object_notify(x, symEntryNew(), key);
  return 0;
}

t_zel_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **value) {
  if (!value) return -1;
  *value = nullptr;
  if (!x || !hasSlots(x)) return -1;
  bool found = withEntry(x, key, false, [&](t_hashtab_entry *entry, t_llelem *) { *value = entry->value; });
  return found ? 0 : -1;
}

t_zel_err hashtab_lookuplong(t_hashtab *x, t_symbol *key, t_atom_long *value) {
  if (!value) return -1;
  t_object *v = nullptr;
  t_zel_err err = hashtab_lookup(x, key, &v);
  *value = reinterpret_cast<t_atom_long>(v);
  return err;
}

t_zel_err hashtab_lookupsym(t_hashtab *x, t_symbol *key, t_symbol **value) {
  if (!value) return -1;
  t_object *v = nullptr;
  t_zel_err err = hashtab_lookup(x, key, &v);
  *value = reinterpret_cast<t_symbol *>(v);
  return err;
}

t_zel_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **value, long *flags) {
  if (!value || !flags) return -1;
  *value = nullptr;
  *flags = 0;
  if (!x || !hasSlots(x)) return -1;
  bool found = withEntry(x, key, false, [&](t_hashtab_entry *entry, t_llelem *) {
    *value = entry->value;
    *flags = (long)entry->flags;
  });
  return found ? 0 : -1;
}

t_zel_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **entry) {
  if (!entry) return -1;
  *entry = nullptr;
  if (!x || !hasSlots(x)) return -1;
  noteHandedOut(x);
  *entry = findEntry(x, key);
  return *entry ? 0 : -1;
}

t_zel_err hashtab_keyflags(t_hashtab *x, t_symbol *key, long flags) {
  if (!x || !hasSlots(x)) return -1;
  bool found = withEntry(x, key, true, [&](t_hashtab_entry *entry, t_llelem *e) {
    entry->flags = flags;
    if (flags & kNotOwned) e->flags = flags;
  });
  return found ? 0 : -1;
}

long hashtab_getkeyflags(t_hashtab *x, t_symbol *key) {
  if (!x || !hasSlots(x)) return 0;
  long flags = 0;
  withEntry(x, key, false, [&](t_hashtab_entry *entry, t_llelem *) { flags = (long)entry->flags; });
  return flags;
}

t_zel_err hashtab_delete(t_hashtab *x, t_symbol *key) {
  if (!x || !hasSlots(x)) return -1;
  return removeKey(x, key, false);
}

t_zel_err hashtab_chuckkey(t_hashtab *x, t_symbol *key) {
  if (!x || !hasSlots(x)) return -1;
  return removeKey(x, key, true);
}

t_zel_err hashtab_clear(t_hashtab *x) {
  if (!x || !hasSlots(x)) return -1;
  if (x->status) zel::obex::forgetQuick(x, nullptr);
  freeSlots(x, false);
  if (!(x->flags & ownflag_silent)) object_notify(x, symFree(), nullptr);
  return -1;
}

t_zel_err hashtab_chuck(t_hashtab *x) {
  if (!x) return -1;
  if (x->slots) {
    // Without an extension store no client can look at the entries the
    // notice is about, nor hear it, nor keep the table: they go at once,
    // values kept, in the one pass, and the table's memory after them.
    if (seen(x)) {
      eachEntry(x, [](t_hashtab_entry *entry) { entry->value = nullptr; }, true);
      if (!(x->flags & ownflag_silent)) object_notify(x, symFree(), nullptr);
    } else if (!endPooledEntries(x) && !freePooledSlots(x, true, true)) {
      freeSlots(x, true);
    }
  }
  zel::object::freeKnown(&x->ob, tableClass(), [x] { hashtab_free(x); });
  return -1;
}

void hashtab_free(t_hashtab *x) {
  if (!x || !hasSlots(x)) return;
  // A chucked table has no slot lists left to visit.
  if (__atomic_load_n(&x->lists, __ATOMIC_RELAXED) != 0 && !freePooledSlots(x, false)) freeSlots(x, false);
  freeSlotArray(x, x->slots);
  x->slots = nullptr;
  dropPool(x->pool);
  x->pool = nullptr;
  if (!(x->flags & ownflag_silent) && seen(x)) object_notify(x, symFree(), nullptr);
  // An extension store's status block goes with it.
  freeStatus(x);
}

t_atom_long hashtab_getsize(t_hashtab *x) {
  if (!x || !hasSlots(x)) return 0;
  t_atom_long total = 0;
  for (t_atom_long i = 0; i < x->slotcount; ++i) total += linklist_getsize(slotAt(x, i));
  return total;
}

t_zel_err hashtab_getkeys(t_hashtab *x, long *count, t_symbol ***keys) {
  if (!x || !hasSlots(x) || !count || !keys) return 0;
  t_atom_long total = hashtab_getsize(x);
  if (total == 0) {
    *count = 0;
    *keys = nullptr;
    return 0;
  }
  t_atom_long room = *count;
  if (*count == 0 || !*keys) {
    *keys = static_cast<t_symbol **>(sysmem_newptr(total * (t_ptr_size)sizeof(t_symbol *)));
    if (!*keys) {
      *count = 0;
      return 0;
    }
    room = total;
  }
  t_atom_long n = 0;
  t_symbol **out = *keys;
  eachEntry(x, [&](t_hashtab_entry *entry) {
    if (n < room) out[n++] = entry->key;
  });
  *count = (long)n;
  return 0;
}

t_zel_err hashtab_funall(t_hashtab *x, method fn, void *arg) {
  if (!x || !hasSlots(x)) return 0;
  noteHandedOut(x);
  for (t_atom_long i = 0; i < x->slotcount; ++i)
    if (t_linklist *list = slotAt(x, i)) linklist_funall_imp(list, fn, arg, 0);
  return 0;
}

t_zel_err hashtab_funall_sorted(t_hashtab *x, method fn, void *arg, t_cmpfn cmp) {
  if (!x || !hasSlots(x)) return 0;
  t_linklist *list = hashtab_entriestolinklist(x, nullptr);
  if (!list) return 0;
  linklist_flags(list, ownflag_data);
  linklist_sort(list, cmp);
  linklist_funall_imp(list, fn, arg, 0);
  linklist_chuck(list);
  return 0;
}

t_zel_err hashtab_findfirst(t_hashtab *x, void **value, t_cmpfn test, void *arg) {
  if (!value) return -1;
  *value = nullptr;
  if (!x || !hasSlots(x)) return -1;
  for (t_atom_long i = 0; i < x->slotcount; ++i) {
    t_linklist *list = slotAt(x, i);
    if (!list) continue;
    Guard g(list, false);
    for (t_llelem *e = list->first; e; e = e->next) {
      auto *entry = static_cast<t_hashtab_entry *>(e->value);
      if (entry && invoke<long>(test, entry->value, arg)) {
        *value = entry->value;
        return 0;
      }
    }
  }
  return -1;
}

t_zel_err hashtab_methodall(t_hashtab *x, t_symbol *s, ...) {
  void *a[7];
  va_list ap;
  va_start(ap, s);
  zel::readPointerArgs(ap, a, 7);
  va_end(ap);
  return hashtab_methodall_imp(x, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
}

t_zel_err hashtab_methodall_imp(t_hashtab *x, t_symbol *s, void *a1, void *a2, void *a3, void *a4,
                                void *a5, void *a6, void *a7) {
  if (!x || !hasSlots(x)) return 0;
  noteHandedOut(x);  // each entry is the receiver
  for (t_atom_long i = 0; i < x->slotcount; ++i)
    if (t_linklist *list = slotAt(x, i))
      linklist_methodall_imp(list, symForward(), s, a1, a2, a3, a4, a5, a6, a7);
  return 0;
}

t_zel_err hashtab_objfunall(t_hashtab *x, method fn, void *arg) {
  if (!x || !hasSlots(x)) return 0;
  noteHandedOut(x);  // each entry is the receiver
  for (t_atom_long i = 0; i < x->slotcount; ++i)
    if (t_linklist *list = slotAt(x, i))
      linklist_methodall_imp(list, symObjfun(), reinterpret_cast<void *>(fn), arg, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr);
  return 0;
}

t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *list) {
  if (!x || !hasSlots(x) || hashtab_getsize(x) == 0) return list;
  if (!list && !(list = linklist_new())) return nullptr;
  eachEntry(x, [&](t_hashtab_entry *entry) { linklist_append(list, entry->value); });
  return list;
}

t_linklist *hashtab_entriestolinklist(t_hashtab *x, t_linklist *list) {
  if (!x || !hasSlots(x) || hashtab_getsize(x) == 0) return list;
  noteHandedOut(x);
  if (!list && !(list = linklist_new())) return nullptr;
  eachEntry(x, [&](t_hashtab_entry *entry) { linklist_append(list, entry); });
  return list;
}

t_zel_err hashtab_setslotcount(t_hashtab *x, long slotcount) {
  // The entries move to new slot lists and stay the same records: whoever
  // holds one (a look-up's caller, a dictionary's key index) still finds it
  // in the table.
  t_hashtab *temp = newMovable(slotcount);
  if (!temp) return 0;
  noteHandedOut(x);  // the entries are handed to other lists
  temp->readonly = x->readonly;
  bool whole = true;
  eachEntry(x, [&](t_hashtab_entry *entry) {
    if (whole && !appendToSlot(temp, entry)) whole = false;
  });
  // Short of memory, the table stays as it was rather than lose an entry.
  if (whole) {
    std::swap(x->slotcount, temp->slotcount);
    std::swap(x->slots, temp->slots);
    std::swap(x->lists, temp->lists);
    noteMixed(x);
  }
  // temp now holds the lists that go (the old ones, or the new ones when a
  // move failed) and their slot array; the entries are x's and stay.
  freeListsOnly(x, temp);
  freeSlotArray(x, temp->slots);
  temp->slots = nullptr;
  freeobject(&temp->ob);
  return 0;
}

void hashtab_readonly(t_hashtab *x, long readonly) {
  if (!x || !hasSlots(x)) return;
  x->readonly = readonly;
  if (!readonly) noteSpread(x);  // its lists may make locks
  for (t_atom_long i = 0; i < x->slotcount; ++i)
    if (t_linklist *list = slotAt(x, i)) linklist_readonly(list, readonly);
}

void hashtab_flags(t_hashtab *x, long flags) {
  if (x) x->flags = flags;
}

t_atom_long hashtab_getflags(t_hashtab *x) { return x ? x->flags : 0; }

void hashtab_print(t_hashtab *x) {
  if (!x || !hasSlots(x)) return;
  t_atom_long total = 0, used = 0, most = 0;
  for (t_atom_long i = 0; i < x->slotcount; ++i) {
    t_linklist *list = slotAt(x, i);
    if (!list) continue;
    t_atom_long n = linklist_getsize(list);
    post("slot[%d] contains %d entries", (int)i, (int)n);
    total += n;
    ++used;
    if (n > most) most = n;
  }
  post("total size is %d entries", (int)total);
  post("using %d out of %d slots", (int)used, (int)x->slotcount);
  post("average entries per non-empty slot is %f", (double)total / (double)used);
  post("maximum entries in a slot is %d", (int)most);
}

t_hashtab_entry *hashtab_entry_new(t_symbol *key, t_object *value) {
  auto *x = static_cast<t_hashtab_entry *>(object_alloc(entryClass()));
  if (!x) return nullptr;
  x->key = key;
  x->value = value;
  x->flags = 0;
  x->owner = nullptr;
  return x;
}

void hashtab_entry_free(t_hashtab_entry *x) {
  if (!x) return;
  disposeValue(x->value, x->owner ? x->owner->flags : 0, x->flags);
  x->value = nullptr;
  x->flags = 0;
  x->owner = nullptr;
}

}  // extern "C"

namespace zel::hashtab {

void initclass() {
  symForward();
  symObjfun();
  zel::classes::addCantMethods(tableClass(), {
      {"class_hashtab", asMethod(method_true)},
      {"store", asMethod(hashtab_store)},
      {"lookup", asMethod(hashtab_lookup)},
      {"delete", asMethod(hashtab_delete)},
      {"clear", asMethod(hashtab_clear)},
      {"chuckkey", asMethod(hashtab_chuckkey)},
      {"chuck", asMethod(hashtab_chuck)},
      {"getsize", asMethod(hashtab_getsize)},
      {"print", asMethod(hashtab_print)},
      {"findfirst", asMethod(hashtab_findfirst)},
      {"methodall", asMethod(hashtab_methodall)},
      {"funall", asMethod(hashtab_funall)},
      {"funall_sorted", asMethod(hashtab_funall_sorted)},
      {"objfunall", asMethod(hashtab_objfunall)},
      {"getkeys", asMethod(hashtab_getkeys)},
      {"readonly", asMethod(hashtab_readonly)},
      {"flags", asMethod(hashtab_flags)},
      {"getflags", asMethod(hashtab_getflags)},
      {"storeflags", asMethod(hashtab_storeflags)},
      {"lookupflags", asMethod(hashtab_lookupflags)},
      {"lookupentry", asMethod(hashtab_lookupentry)},
      {"keyflags", asMethod(hashtab_keyflags)},
      {"getkeyflags", asMethod(hashtab_getkeyflags)},
      {"tolinklist", asMethod(hashtab_tolinklist)},
  });
  zel::classes::addCantMethods(entryClass(), {
                                                 {"forward", asMethod(entryForward)},
                                                 {"objfun", asMethod(entryObjfun)},
                                             });
}

}  // namespace zel::hashtab
