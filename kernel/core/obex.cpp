// The object extension store and the object model's start-up. A store is a
// 7-slot table whose last word points at its status block, or, while it
// holds only quick keys, the status block alone (a tagged word, see
// isLight); it sits at the class's offset, or in the store word of the
// object's first inlet (a container object stands in while the object has
// no inlets).
//
// Per-object methods and sticky values are in obex_method.cpp, the dump
// outlet in obex_dumpout.cpp, the matrix framework's entry points in
// obex_rvx.cpp. obex_init also registers the kernel classes of the other
// families: containers, attributes, strings, atom arrays, dictionaries, JSON
// and the file objects.

#include "kernel/core/obex_internal.h"

#include <cstring>
#include <mutex>
#include <new>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/object_register_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "kernel/data/linklist_internal.h"
#include "kernel/data/multigraph_internal.h"
#include "kernel/sys/obfile_internal.h"
#include "kernel/sys/toolfile_internal.h"
#include "zel/atomarray.h"
#include "zel/clock.h"
#include "zel/dictionary.h"
#include "zel/jsonreader.h"
#include "zel/jsonwriter.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "kernel/core/symbol_internal.h"
#include "zel/post.h"
#include "zel/random.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"
#include "zel/zelstring.h"

// Kernel classes registered at start-up by their own families.
void method_object_initclass(void);
void object_reference_initclass(void);
void quickmap_initclass(void);
void symobject_initclass(void);
t_zel_err attr_init(void);

namespace zel::obex {
namespace {

using zel::classes::fromObject;

constexpr long kStoreSlots = 7;

std::atomic<bool> g_initBegun{false};
std::atomic<bool> g_initComplete{false};

using zel::classes::symNobox;

bool valid(const void *x) {
  auto *ob = static_cast<const t_object *>(x);
  return ob && ob->o_messlist && ob->o_magic == OBJECT_MAGIC;
}

// The place that holds the object's store pointer, or null when the class
// keeps none (or, without an offset, while the object has no inlet yet).
t_hashtab **storePlace(void *x) {
  if (!valid(x)) return nullptr;
  auto *ob = static_cast<t_object *>(x);
  return storePlaceIn(ob, fromObject(ob));
}

// The store word itself (light or a table); the kernel asks this of every
// object it frees or notifies, so it is not reached through the exported
// entry point.
inline t_hashtab *storeOf(void *x) {
  t_hashtab **place = storePlace(x);
  return place ? __atomic_load_n(place, __ATOMIC_ACQUIRE) : nullptr;
}

t_hashtab *makeTable() {
  if (zel::hashtab::canMakeBare(kStoreSlots)) return zel::hashtab::makeBare(kStoreSlots, 0);
  return hashtab_new(kStoreSlots);
}

// The object's store as a table, a light store taking its table now (its
// status block kept); null when it has no store or memory runs out.
t_hashtab *tableOf(void *x) {
  t_hashtab **place = storePlace(x);
  t_hashtab *word = place ? __atomic_load_n(place, __ATOMIC_ACQUIRE) : nullptr;
  if (!isLight(word)) return word;
  t_hashtab *table = makeTable();
  if (!table) return nullptr;
  table->status = lightStatus(word);
  // Two first keys at once: the one that lost frees its table (not the
  // status block, which the winner's keeps) and uses the winner's.
  if (__atomic_compare_exchange_n(place, &word, table, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return table;
  table->status = nullptr;
  freeobject(&table->ob);
  return word;
}

void initStatus(t_mobex *m) {
  std::memset(static_cast<void *>(m), 0, sizeof(t_mobex));
  new (&m->flags) std::atomic<uint32_t>(0);
  new (&m->notify) std::atomic<t_ptr_int>(kNotifyUnknown);
  new (&m->retain) std::atomic<int32_t>(1);
  new (&m->regobj) std::atomic<void *>(nullptr);
}

bool keepsStore(void *x) {
  t_class *c = fromObject(x);
  return c->obex_offset > 0 || (c->obex_offset == 0 && !c->short_header);
}

void *containerFree(t_obex_container *x) {
  if (x->owner && x->owner->o_inlet == x) x->owner->o_inlet = x->next;
  return nullptr;
}

t_class *containerClass() {
  static t_class *c = [] {
    t_class *k = class_new("obex_container", asMethod(obex_container_new), asMethod(containerFree),
                           sizeof(t_obex_container), nullptr, atomtype_cant, 0);
    if (k) {
      k->short_header = 1;
      class_register(symNobox(), k);
    }
    return k;
  }();
  return c;
}

// Keys answered from the status block.
// "time" is always answered too, from the table (it has no slot: few objects
// store it, and every status block would carry the word).
enum class Quick { None, Attributes, Patcher, Box, Time, Scheduler };

Quick quickKey(t_symbol *key) {
  // One guard for the five symbols: this runs on every store and look-up.
  static const struct {
    t_symbol *attributes = ps_attributes, *patcher = ps_pound_P, *box = ps_pound_B,
             *time = ps_time, *scheduler = ps_pound_S;
  } k;
  if (key == k.attributes) return Quick::Attributes;
  if (key == k.patcher) return Quick::Patcher;
  if (key == k.box) return Quick::Box;
  if (key == k.time) return Quick::Time;
  if (key == k.scheduler) return Quick::Scheduler;
  return Quick::None;
}

void **quickSlot(t_mobex *m, Quick q) {
  switch (q) {
    case Quick::Attributes:
      return reinterpret_cast<void **>(&m->attributes);
    case Quick::Patcher:
      return reinterpret_cast<void **>(&m->patcher);
    case Quick::Box:
      return reinterpret_cast<void **>(&m->box);
    case Quick::Scheduler:
      return &m->scheduler;
    default:
      return nullptr;
  }
}

t_zel_err attach(void *x, t_hashtab *store) {
  t_class *c = fromObject(x);
  if (c->obex_offset > 0) {
    *reinterpret_cast<t_hashtab **>(static_cast<char *>(x) + c->obex_offset) = store;
    return KERR_NONE;
  }
  return object_obex_set_sneaky(x, store);
}

// A fresh seed for the kernel generator; a negative seed makes the next
// draw rebuild the shuffle table from it.
void seedRandom() {
  auto seed = (int32_t)(rand_make_seed() & 0x7fffffff);
  rand_setseed(seed > 0 ? -seed : -1);
  rerand();
}

t_symbol *symMethods() {
  return ps_methods;
}

void readonlyEntries(t_hashtab *table) {
  hashtab_readonly(table, 1);
  hashtab_funall(table, asMethod(obex_recursive_readonly_cb), nullptr);
}

t_zel_err initOnce() {
  g_initBegun = true;
  seedRandom();
  typedmess_nonmethod();
  typedmess_freemethod();
  for (const char *name : {"default", "object_clone", "methods", "stdargs", "all", "time", "#S",
                           "stylenames", "parentstyle", "##fresh_#B##"})
    gensym(name);
  zel::linklist::initclass();
  zel::hashtab::initclass();
  t_hashtab *spaces = hashtab_new(0);
  if (!spaces) {
    error("couldn't make class namespace");
    return KERR_GENERIC;
  }
  zel::classes::setNamespaces(spaces);
  class_register(symNobox(), zel::linklist::listClass());
  class_register(symNobox(), zel::hashtab::tableClass());
  class_register(symNobox(), zel::hashtab::entryClass());
  zel::multigraph::initclass();
  if (zel::registration::init() != KERR_NONE) return KERR_GENERIC;
  method_object_initclass();
  object_reference_initclass();
  quickmap_initclass();
  atomarray_init();
  attr_init();
  // The registration record publishes its count as an offset attribute.
  reg_object_init();
  string_initclass();
  dictionary_initclass();
  jsonreader_initclass();
  jsonwriter_initclass();
  symobject_initclass();
  toolfile_initclass();
  obfile_init();
  g_initComplete = true;
  obex_tester_init();
  return KERR_NONE;
}

}  // namespace

t_mobex *status(void *x) { return statusOf(storeOf(x)); }

void forgetQuick(t_hashtab *store, t_symbol *key) {
  t_mobex *m = statusOf(store);
  if (m && (!key || quickKey(key) == Quick::Attributes)) *quickSlot(m, Quick::Attributes) = nullptr;
}

void refreshQuick(t_hashtab *store, t_symbol *key) {
  t_mobex *m = statusOf(store);
  if (!m || quickKey(key) != Quick::Attributes) return;
  t_object *now = nullptr;
  if (hashtab_lookup(store, key, &now) != KERR_NONE) now = nullptr;
  *quickSlot(m, Quick::Attributes) = now;
}

t_zel_err deleteKey(void *x, t_symbol *key) {
  t_hashtab *store = storeOf(x);
  if (!store || isLight(store)) return KERR_GENERIC;
  return hashtab_delete(store, key);
}

t_hashtab *newLight() {
  auto *m = static_cast<t_mobex *>(sysmem_newptr(sizeof(t_mobex)));
  if (!m) return nullptr;
  initStatus(m);
  return reinterpret_cast<t_hashtab *>(reinterpret_cast<uintptr_t>(m) | 1);
}

t_hashtab *placeLight(void *at) {
  auto *m = static_cast<t_mobex *>(at);
  initStatus(m);
  m->flags.store(OBEX_INOBJECT, std::memory_order_relaxed);
  return reinterpret_cast<t_hashtab *>(reinterpret_cast<uintptr_t>(m) | 1);
}

bool ensure(void *x) {
  if (!valid(x)) return false;
  if (storeOf(x)) return true;
  if (!keepsStore(x)) return false;
  t_hashtab *word = newLight();
  if (!word) return false;
  if (attach(x, word) != KERR_NONE) {
    freeWord(word);
    return false;
  }
  return true;
}

bool hasStore(void *x) { return storeOf(x) != nullptr; }

void freeWord(t_hashtab *word) {
  if (isLight(word)) {
    if (!(lightStatus(word)->flags.load(std::memory_order_relaxed) & OBEX_INOBJECT))
      sysmem_freeptr(lightStatus(word));
  } else if (word) {
    freeobject(&word->ob);
  }
}

bool initBegun() { return g_initBegun.load(); }

bool initComplete() { return g_initComplete.load(); }

t_object *ownMethod(t_object *x, t_symbol *s) {
  if (!s) return nullptr;
  t_object *table = nullptr, *found = nullptr;
  if (object_obex_lookup(x, symMethods(), &table) != KERR_NONE || !table) return nullptr;
  hashtab_lookup(reinterpret_cast<t_hashtab *>(table), s, &found);
  return found;
}

}  // namespace zel::obex

using namespace zel::obex;
using zel::asMethod;

t_zel_err obex_init(void) {
  static std::once_flag once;
  static t_zel_err result = KERR_NONE;
  std::call_once(once, [] { result = initOnce(); });
  return result;
}

void obex_shutdown(void) {
  zelcore_parameter_free();
  zel::classes::refLoaderShutdown();
}

void object_obex_free_internal(t_object *x) {
  t_hashtab **place = storePlace(x);
  t_hashtab *store = place ? *place : nullptr;
  if (!store) return;
  if (!isLight(store) && store->ob.o_magic != OBJECT_MAGIC) {
    cpost("object_obex_free: %lx: bad obex object\n", (unsigned long)(uintptr_t)store);
    return;
  }
  if (t_mobex *m = statusOf(store); m && m->servercount > 0 && g_zel_debug.load(std::memory_order_relaxed))
    post("warning: object %p was freed but was still attached to %d registered object(s)", (void *)x,
         (int)m->servercount);
  zel::registration::detachFromServers(x);
  // A light store holds no table keys; its word is its status block.
  if (!isLight(store)) {
    for (const char *key : {"dumpout", "#P", "#B"}) hashtab_chuckkey(store, gensym(key));
    // A status block the table took from the object's own block goes with the object.
    auto *m = static_cast<t_mobex *>(store->status);
    if (m && m != zel::hashtab::roomOf(store) && (m->flags.load(std::memory_order_relaxed) & OBEX_INOBJECT))
      store->status = nullptr;
    else
      zel::hashtab::freeStatus(store);
  }
  freeWord(store);
  if ((place = storePlace(x))) *place = nullptr;
}

extern "C" {

t_hashtab *obex_new(void) {
  // A table made by hand takes its slot array with its first key, and its
  // status block shares the table's block.
  t_hashtab *store = nullptr;
  t_mobex *m = nullptr;
  if (zel::hashtab::canMakeBare(kStoreSlots)) {
    if (!(store = zel::hashtab::makeBare(kStoreSlots, sizeof(t_mobex)))) return nullptr;
    m = static_cast<t_mobex *>(zel::hashtab::roomOf(store));
  } else {
    if (!(store = hashtab_new(kStoreSlots))) return nullptr;
    if (!(m = static_cast<t_mobex *>(sysmem_newptr(sizeof(t_mobex))))) {
      freeobject(&store->ob);
      return nullptr;
    }
  }
  initStatus(m);
  store->status = m;
  return store;
}

t_hashtab *object_obex_get(void *x) { return tableOf(x); }

t_zel_err object_obex_set(void *x, t_hashtab *store) {
  if (!valid(x)) return KERR_GENERIC;
  t_class *c = fromObject(x);
  if (c->obex_offset > 0) {
    *reinterpret_cast<t_hashtab **>(static_cast<char *>(x) + c->obex_offset) = store;
    return KERR_NONE;
  }
  if (c->short_header) return KERR_GENERIC;
  return object_obex_set_sneaky(x, store);
}

t_zel_err object_obex_set_sneaky(void *x, t_hashtab *store) {
  if (!valid(x)) return KERR_GENERIC;
  auto *ob = static_cast<t_object *>(x);
  auto *holder = static_cast<t_obex_container *>(ob->o_inlet);
  if (!holder) {
    if (!store) return KERR_NONE;
    holder = reinterpret_cast<t_obex_container *>(obex_container_new(ob));
    if (!holder) return KERR_GENERIC;
    ob->o_inlet = holder;
  }
  if (store && holder->store) {
    error("object_obex_set_sneaky: already existing outlet object %s for %s",
          object_classname(holder->store)->s_name, object_classname(ob)->s_name);
    return KERR_GENERIC;
  }
  holder->store = store;
  return KERR_NONE;
}

t_object *obex_container_new(t_object *owner) {
  t_class *c = containerClass();
  auto *x = static_cast<t_obex_container *>(c ? object_alloc(c) : nullptr);
  if (x) x->owner = owner;
  return reinterpret_cast<t_object *>(x);
}

void *object_obex_enforce(void *x) { return ensure(x) ? tableOf(x) : nullptr; }

t_zel_err object_obex_lookup(void *x, t_symbol *key, t_object **value) {
  if (!value) return KERR_GENERIC;
  *value = nullptr;
  t_hashtab *store = storeOf(x);
  if (!store) return KERR_GENERIC;
  Quick q = quickKey(key);
  t_mobex *m = statusOf(store);
  if (m && q != Quick::None && q != Quick::Time) {
    *value = static_cast<t_object *>(*quickSlot(m, q));
    return KERR_NONE;
  }
  const bool found = !isLight(store) && hashtab_lookup(store, key, value) == 0;
  if (!found) *value = nullptr;
  return found || (m && q == Quick::Time) ? KERR_NONE : KERR_GENERIC;
}

t_zel_err object_obex_lookuplong(void *x, t_symbol *key, t_atom_long *value) {
  if (!value) return KERR_GENERIC;
  t_object *v = nullptr;
  t_zel_err err = object_obex_lookup(x, key, &v);
  *value = reinterpret_cast<t_atom_long>(v);
  return err;
}

t_zel_err object_obex_lookupsym(void *x, t_symbol *key, t_symbol **value) {
  if (!value) return KERR_GENERIC;
  t_object *v = nullptr;
  t_zel_err err = object_obex_lookup(x, key, &v);
  *value = reinterpret_cast<t_symbol *>(v);
  return err;
}

t_zel_err object_obex_store(void *x, t_symbol *key, t_object *value) {
  return object_obex_storeflags(x, key, value, 0);
}

t_zel_err object_obex_storeflags(void *x, t_symbol *key, t_object *value, long flags) {
  if (!valid(x)) return KERR_GENERIC;
  // Most stores go to an object that has its store already: one look.
  auto *ob = static_cast<t_object *>(x);
  t_mobex *m = statusIn(ob, fromObject(ob));
  if (!m) {
    if (!ensure(x)) return KERR_GENERIC;
    m = status(x);
  }
  Quick q = quickKey(key);
  if (m && (q == Quick::Patcher || q == Quick::Box || q == Quick::Scheduler)) {
    *quickSlot(m, q) = value;
    return KERR_NONE;
  }
  t_hashtab *store = tableOf(x);
  if (!store) return KERR_GENERIC;
  // The table keeps the quick slot of "attributes" (refreshQuick).
  return hashtab_storeflags(store, key, value, flags);
}

t_zel_err object_obex_chuck(void *x, t_symbol *key) {
  if (!x || !zel::dispatch::isLive(x)) return KERR_GENERIC;
  t_hashtab *store = storeOf(x);
  // A light store holds quick keys only, none of them in a table.
  if (!store || isLight(store)) return KERR_GENERIC;
  return hashtab_chuckkey(store, key);
}

long object_obex_needsschedpurge_set(t_object *x, long flag) {
  t_mobex *m = zel::obex::status(x);
  if (!m) return -1;
  if (flag)
    m->flags.fetch_or(OBEX_CLOCKS);
  else
    m->flags.fetch_and(~(t_atom_ulong)OBEX_CLOCKS);
  return 0;
}

t_zel_err object_obex_storelong(void *x, t_symbol *key, t_atom_long value) {
  return object_obex_storeflags(x, key, reinterpret_cast<t_object *>(value), ownflag_data);
}

t_zel_err object_obex_storesym(void *x, t_symbol *key, t_symbol *value) {
  return object_obex_storeflags(x, key, reinterpret_cast<t_object *>(value), ownflag_data);
}

void object_obex_free(void) {}

void object_obex_quickref(void *, long *, t_symbol **) { warn("object_obex_quickref obsolete"); }

void *obex_recursive_readonly_cb(void *entry) {
  auto *e = static_cast<t_hashtab_entry *>(entry);
  if (!initComplete() || !e || e->flags != 0 || !valid(e->value)) return nullptr;
  if (t_hashtab *store = object_obex_get(e->value)) readonlyEntries(store);
  if (object_classname(e->value) == ps_hashtab) readonlyEntries(reinterpret_cast<t_hashtab *>(e->value));
  return nullptr;
}

method object_obex_notify_get(void *x) { return notifyMethod(x, status(x)); }

}  // extern "C"

method zel::obex::notifyMethod(void *x, t_mobex *m) {
  auto lookUp = [x] {
    method f = object_getmethod(x, ps_notify);
    return f == asMethod(method_false) ? nullptr : f;
  };
  if (!m) return valid(x) ? lookUp() : nullptr;
  t_ptr_int cached = m->notify.load(std::memory_order_acquire);
  if (cached == kNotifyUnknown) {
    cached = reinterpret_cast<t_ptr_int>(lookUp());
    m->notify.store(cached, std::memory_order_release);
  }
  return reinterpret_cast<method>(cached);
}
