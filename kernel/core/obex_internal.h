// The extension store's status block and the inlet-shaped holder of a store,
// for the kernel files that keep registration and lifetime state in them,
// and the per-object method look-up that dispatch consults first.
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/data/hashtab_internal.h"
#include "zel/host/kernel.h"
#include "zel/obex.h"

// Status block flags.
enum : t_atom_ulong {
  OBEX_NOTIFYSELF = 0x1,
  OBEX_REGISTERED = 0x2,
  OBEX_HASCLIENTS = 0x4,
  OBEX_CLOCKS = 0x10,
  OBEX_QELEMS = 0x20,
  OBEX_CONSOLEPURGE = 0x40,
  OBEX_BEINGFREED = 0x100,
  // Not yet registered: takes a fresh name in the status block's space the
  // first time its name is asked for (zel::registration::registerOnDemand).
  OBEX_ONDEMAND = 0x200,
  // The block lies in its object's own block, after the instance
  // (object_alloc puts it there): it goes with the object, never by itself.
  OBEX_INOBJECT = 0x400
};

static_assert(OBEX_ONDEMAND <= UINT32_MAX, "the status block keeps its flags in 32 bits");

// The notify cache's value while the "notify" method was not looked up yet.
constexpr t_ptr_int kNotifyUnknown = 74;

struct t_mobex {
  t_symbol *regspace;
  t_symbol *regname;
  std::atomic<t_ptr_int> notify;
  t_hashtab *attributes;
  t_object *patcher;
  t_object *box;
  // "time" has no slot here: few objects store it, and every store would
  // carry the word (a light store is this block alone).
  std::atomic<int32_t> retain;
  // The flags above (all below bit 32) share the retain count's word: every
  // box keeps three status blocks, and a word less puts each block a size
  // class lower.
  std::atomic<uint32_t> flags;
  void *scheduler;
  t_atom_long servercount;
  void *servers;  // the one server, or a linklist of them
  // The registration record; read without the registry lock by object_notify.
  std::atomic<void *> regobj;
};

// Laid out like an inlet: an inlet's store word is its last field.
struct t_obex_container {
  void *messlist;
  t_ptr_int magic;
  t_object *target;
  t_object *owner;
  t_symbol *selector;
  method fn;
  void *next;
  void *sources;
  int16_t offset;
  t_hashtab *store;
};

namespace zel::obex {

// A store that holds only quick keys is its status block alone: the store
// word points at the block with its low bit set. Its table is made with its
// first other key, or when someone asks for the table itself
// (object_obex_get, object_obex_enforce); the block stays where it is.
inline bool isLight(const t_hashtab *word) { return (reinterpret_cast<uintptr_t>(word) & 1) != 0; }
inline t_mobex *lightStatus(const t_hashtab *word) {
  return reinterpret_cast<t_mobex *>(reinterpret_cast<uintptr_t>(word) & ~(uintptr_t)1);
}

// The status block of an object's store, or null.
t_mobex *status(void *x);
// The status block of a store word, light or not.
inline t_mobex *statusOf(t_hashtab *store) {
  if (isLight(store)) return lightStatus(store);
  return store ? static_cast<t_mobex *>(store->status) : nullptr;
}
// The place that holds a living object's store pointer, its class c known,
// or null when the class keeps none (or, without an offset, while the object
// has no inlet yet).
inline t_hashtab **storePlaceIn(t_object *x, const t_class *c) {
  if (c->obex_offset > 0) return reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(x) + c->obex_offset);
  if (c->obex_offset < 0 || c->short_header) return nullptr;
  auto *first = static_cast<t_obex_container *>(x->o_inlet);
  return first ? &first->store : nullptr;
}
// status for a living object of class c: the attribute calls ask it of
// every object they read or write.
inline t_mobex *statusIn(t_object *x, const t_class *c) {
  t_hashtab **place = storePlaceIn(x, c);
  return place ? statusOf(__atomic_load_n(place, __ATOMIC_ACQUIRE)) : nullptr;
}
// A new light store (a status block alone), as a store word; null without memory.
t_hashtab *newLight();
// A light store whose status block is placed at `at` (room of
// sizeof(t_mobex), aligned for it) inside its object's block.
t_hashtab *placeLight(void *at);
// Gives the object a store, a light one when it has none: false when it
// keeps none or memory runs out. Unlike object_obex_enforce it makes no table.
bool ensure(void *x);
// Whether the object has a store, light or not (makes nothing).
bool hasStore(void *x);
// object_obex_notify_get for an object whose status block is m (null for
// none), looked up once and kept in the block.
method notifyMethod(void *x, t_mobex *m);
// Frees a store word held outside an object (an inlet's), either form.
void freeWord(t_hashtab *word);
// An extension store's quick slot of "attributes" answers what its table
// answers, whichever call changed the table. The table's removals call
// forgetQuick for the key (every key, for null) before the old value may be
// freed, and its stores and removals refreshQuick once the table answers
// anew (a store, before the value it replaced is freed).
void forgetQuick(t_hashtab *store, t_symbol *key);
void refreshQuick(t_hashtab *store, t_symbol *key);
// Deletes the key from the object's store, freeing its value by the rules;
// KERR_GENERIC when there is no such key.
t_zel_err deleteKey(void *x, t_symbol *key);
bool initBegun();
bool initComplete();

// The object's own method object for the selector (object_addmethod), or
// null. Dispatch consults it before the class when the class has
// CLASS_FLAG_OBJECT_METHOD. No lock: the table keeps its slot locks.
t_object *ownMethod(t_object *x, t_symbol *s);

// The matrix framework's entry points, once obex_rvx_init has bound them
// (all null before).
struct RvxEntryPoints {
  method object_getmethod;
  method object_findregistered;
  method obex_rvxob_get;
  method method_is_attr;
  method method_is_undocumented;
  method method_is_groupreference;
  method obex_attrlist_get;
  method mop_ioproc_tosym;
  method classex_get;
  method defer_method;
  method usurp_method;
};
const RvxEntryPoints &rvx();

}  // namespace zel::obex

// Kernel start-up and shut-down of the object model.
t_zel_err obex_init(void);
// Registers "obex_tester" and "obex_tester_subclass" (obex_init does).
void obex_tester_init();
// Frees the object's store after its destructors ran (freeobject).
void object_obex_free_internal(t_object *x);
