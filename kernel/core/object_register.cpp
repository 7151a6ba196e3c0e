// Registration of objects under names in name spaces. One recursive lock
// guards the name tables, the records, the client tables and the server
// lists. A record leaves its name table under the lock but is freed only
// once no notification walk can still be reading it (retire).
//
// Attachment and notification are in object_register_attach.cpp, names
// ("obj:" names, numbered names, look-ups) in object_register_names.cpp,
// subscriptions in object_register_subscribe.cpp.

#include "kernel/core/object_register_internal.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_map>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/registration_testing.h"
#include "kernel/core/symbol_internal.h"
#include "zel/host/registration.h"
#include "zel/attribute.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace zel::registration {

void registerSubscriptionClasses();

namespace {

using zel::asMethod;
using zel::obex::status;

// Name-table sizes by space.
constexpr long kLargeSpaceSlots = 10007;  // "box", "nobox"
constexpr long kMediumSpaceSlots = 1999;  // "ruvex", "dictionary"
constexpr long kSmallSpaceSlots = 257;
constexpr long kPointerMapSlots = 3499;
// attrflag_user_get_closed | attrflag_user_set_closed: users neither read
// nor set a registration's count.
constexpr long kRefcountAttrFlags = 0x300;

struct t_reg_object_pmap {
  t_object ob;
  t_object *object;
  t_symbol *name;
  t_symbol *space;
};

// What the pointer map keeps of a registered object. A plain record in a
// pointer-keyed map: a table of kernel records would give every registered
// object (each box's text field among them) an entry object, a record object
// and a slot list of its own.
struct PointerRecord {
  t_symbol *name;
  t_symbol *space;
};
using PointerMap = std::unordered_map<const void *, PointerRecord>;

std::recursive_mutex g_lock;       // _reg_object_mutex
t_hashtab *g_spaces = nullptr;     // _reg_object_namespace
PointerMap *g_pointers = nullptr;  // _reg_object_pointermap; g_lock held

// Adds the object's entry; false when memory runs out.
bool addPointer(t_object *x, t_symbol *name, t_symbol *space) {
  if (!g_pointers) return false;
  try {
    (*g_pointers)[x] = PointerRecord{name, space};
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

bool valid(const void *x) {
  auto *ob = static_cast<const t_object *>(x);
  return ob && ob->o_messlist && ob->o_magic == OBJECT_MAGIC;
}

bool debugOn() { return g_zel_debug.load(std::memory_order_relaxed) != 0; }

void releaseRecord(Retired *item) {
  auto *rec = reinterpret_cast<t_reg_object *>(reinterpret_cast<char *>(item) - offsetof(t_reg_object, retired));
  freeobject(&rec->ob);
}

void *reg_object_new(t_symbol *name, t_object *object);

void *reg_object_free(t_reg_object *x) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  freeClients(x);
  return nullptr;
}

t_class *recordClass() {
  static t_class *c = class_new("reg_object", asMethod(reg_object_new), asMethod(reg_object_free),
                                sizeof(t_reg_object), nullptr, atomtype_cant, 0);
  return c;
}

void *reg_object_new(t_symbol *name, t_object *object) {
  auto *x = static_cast<t_reg_object *>(object_alloc(recordClass()));
  if (!x) return nullptr;
  new (&x->published) std::atomic<ClientList *>(nullptr);
  x->name = name;
  x->object = object;
  x->refcount = 1;
  x->retired.release = releaseRecord;
  return x;
}

void *reg_object_pmap_free(t_reg_object_pmap *) { return nullptr; }
void *reg_object_pmap_new(t_object *object, t_symbol *name, t_symbol *space);

t_class *pointerClass() {
  static t_class *c = class_new("reg_object_pmap", asMethod(reg_object_pmap_new), asMethod(reg_object_pmap_free),
                                sizeof(t_reg_object_pmap), nullptr, atomtype_cant, 0);
  return c;
}

void *reg_object_pmap_new(t_object *object, t_symbol *name, t_symbol *space) {
  auto *x = static_cast<t_reg_object_pmap *>(object_alloc(pointerClass()));
  if (!x) return nullptr;
  x->object = object;
  x->name = name;
  x->space = space;
  return x;
}

// The step that publishes the record's count as its attribute "refcount".
void addRefcountAttribute(t_class *c) {
  if (t_object *attr = attr_offset_new("refcount", ps_long, kRefcountAttrFlags, nullptr, nullptr,
                                       (long)offsetof(t_reg_object, refcount)))
    class_addattr(c, attr);
}

void retain(t_object *x) {
  if (t_mobex *m = status(x)) m->retain.fetch_add(1, std::memory_order_acq_rel);
}

// Step 7 of registration: a new record under a free name.
void *enterNew(t_hashtab *table, t_symbol *space, t_symbol *name, t_object *x) {
  // Everything is made first and committed last, so a failure leaves the
  // object unregistered and nothing behind.
  auto *rec = static_cast<t_reg_object *>(reg_object_new(name, x));
  if (!rec) return x;
  t_mobex *m = status(x);
  if (!m) error("reg_object_new: no mobex for %s", name->s_name);
  if (hashtab_storeflags(table, name, &rec->ob, 0) != 0) {
    freeobject(&rec->ob);
    return x;
  }
  if (!addPointer(x, name, space)) {
    error("object_register: could not create pointer map object for %s", name->s_name);
    hashtab_chuckkey(table, name);
    freeobject(&rec->ob);
    return x;
  }
  if (m) {
    m->regspace = space;
    m->regname = name;
    m->regobj.store(rec);
    m->flags.fetch_or(OBEX_REGISTERED);
    m->flags.fetch_and(~(t_atom_ulong)OBEX_ONDEMAND);
  }
  return x;
}

// Steps 6 and 7, under the lock: the name is taken by another object, or a
// new record is made. `held`: the object keeps an earlier name.
void *enter(t_hashtab *table, t_symbol *space, t_symbol *name, t_object *x, bool held) {
  if (t_reg_object *taken = findRecord(table, name)) {
    if (!taken->object) {
      ++taken->refcount;
      return nullptr;
    }
    if (object_classname(taken->object) != object_classname(x)) {
      if (!held) freeobject(x);
      return nullptr;
    }
    if (taken->object != x && !held) freeobject(x);
    retain(taken->object);
    ++taken->refcount;
    return taken->object;
  }
  if (held) {
    x = static_cast<t_object *>(object_method(x, ps_newcopy));
    if (!x) return nullptr;
  }
  return enterNew(table, space, name, x);
}

// Ends a registration whose count has gone: the record leaves its tables
// and its clients, and a unique name goes back to the pool.
void removeRecord(t_hashtab *table, t_reg_object *rec, t_mobex *m) {
  t_symbol *name = rec->name;
  t_object *x = rec->object;
  dropClients(rec);
  m->flags.fetch_and(~(t_atom_ulong)OBEX_REGISTERED);
  m->regobj.store(nullptr);
  m->regspace = m->regname = nullptr;
  if (g_pointers) g_pointers->erase(x);
  hashtab_chuckkey(table, name);
  retire(&rec->retired);  // may free it at once
  long pooled = symbol_unique_release(name);
  if (!debugOn()) return;
  if (pooled == 1) object_post(x, "object_unregister: unique sym %s is already in the unique pool", name->s_name);
  if (pooled == 0) object_post(x, "object_unregister: slating unique sym %s for reuse", name->s_name);
}

}  // namespace

std::recursive_mutex &lock() { return g_lock; }

t_zel_err init() {
  g_spaces = hashtab_new(0);
  if (!g_spaces) {
    error("couldn't make registered object namespace");
    return KERR_GENERIC;
  }
  g_pointers = new (std::nothrow) PointerMap;
  if (g_pointers) {
    try {
      g_pointers->reserve(kPointerMapSlots);
    } catch (const std::bad_alloc &) {
      // It grows as entries come.
    }
  }
  return KERR_NONE;
}

t_hashtab *nameTable(t_symbol *space, bool make) {
  if (!g_spaces || !space || space == zel::classes::symEmpty()) return nullptr;
  t_object *found = nullptr;
  if (hashtab_lookup(g_spaces, space, &found) == 0 && found) return reinterpret_cast<t_hashtab *>(found);
  if (!make) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  if (hashtab_lookup(g_spaces, space, &found) == 0 && found) return reinterpret_cast<t_hashtab *>(found);
  long slots = kSmallSpaceSlots;
  if (space == ps_box || space == ps_nobox) slots = kLargeSpaceSlots;
  if (space == ps_ruvex || space == ps_dictionary) slots = kMediumSpaceSlots;
  t_hashtab *table = hashtab_new(slots);
  if (table && hashtab_storeflags(g_spaces, space, reinterpret_cast<t_object *>(table), 0) != 0) {
    freeobject(&table->ob);
    table = nullptr;
  }
  return table;
}

t_reg_object *findRecord(t_hashtab *table, t_symbol *name) {
  t_object *found = nullptr;
  if (!table || !name) return nullptr;
  hashtab_lookup(table, name, &found);
  return reinterpret_cast<t_reg_object *>(found);
}

bool registeredName(void *x, t_symbol **space, t_symbol **name) {
  if (!name || !valid(x)) return false;
  t_mobex *m = status(x);
  if (!m || !m->regname || (space && !m->regspace)) return false;
  *name = m->regname;
  if (space) *space = m->regspace;
  return true;
}

t_zel_err registerOnDemand(t_symbol *space, void *x) {
  if (!valid(x) || !zel::obex::ensure(x)) return -1;
  t_mobex *m = status(x);
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  if (!m || (m->flags & OBEX_REGISTERED)) return -1;
  m->regspace = space ? space : zel::classes::symNobox();
  m->flags.fetch_or(OBEX_ONDEMAND);
  return 0;
}

bool inPointerMap(void *x) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  return g_pointers && g_pointers->count(x) > 0;
}

t_zel_err decrementRegistered(void *x) {
  t_mobex *m = status(x);
  if (!m || !(m->flags & OBEX_REGISTERED)) return 0;
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  t_reg_object *rec = findRecord(nameTable(m->regspace, false), m->regname);
  if (!rec) return 0;
  if (rec->refcount > 1) --rec->refcount;
  if (debugOn())
    object_post(static_cast<t_object *>(x), "decrementing: %s in %p. ref count now %d", rec->name->s_name,
                (void *)m->regspace, (int)rec->refcount);
  return 0;
}

}  // namespace zel::registration

void reg_object_init(void) {
  using namespace zel::registration;
  t_symbol *nobox = zel::classes::symNobox();
  t_class *records = recordClass();
  addRefcountAttribute(records);
  class_register(nobox, records);
  class_register(nobox, pointerClass());
  registerSubscriptionClasses();
}

using namespace zel::registration;
using zel::obex::status;

extern "C" {

void *object_register(t_symbol *space, t_symbol *name, void *x) {
  if (!x) return nullptr;
  if (!zel::obex::ensure(x)) {
    cpost("trying to register object, but no obex pointer\n");
    // Without a status block the registration could never be undone when
    // the object is freed, and its name would lead to freed memory.
    if (!status(static_cast<t_object *>(x))) return nullptr;
  }
  if (name == zel::classes::symEmpty()) {
    object_unregister(x);
    return x;
  }
  if (!name) name = symbol_unique();
  // A unique name that could not be made registers nothing.
  if (!name) return nullptr;
  if (!space) space = zel::classes::symNobox();
  if (debugOn()) object_post(static_cast<t_object *>(x), "registering: %s in %p", name->s_name, (void *)space);
  if (std::strncmp(name->s_name, "obj:", 4) == 0) {
    error("object_register: trying to register object using single symbol registered object syntax %s",
          name->s_name);
    return x;
  }
  t_hashtab *table = nameTable(space, true);
  if (!table) return nullptr;
  t_mobex *m = status(x);
  if (m && (m->flags & OBEX_BEINGFREED)) return nullptr;
  std::unique_lock<std::recursive_mutex> hold(g_lock);
  bool held = false;
  if (m && (m->flags & OBEX_REGISTERED)) {
    if (m->regspace != space) {
      error("object_register: object already registered in %s, cannot reregister in %s", m->regspace->s_name,
            space->s_name);
      return nullptr;
    }
    if (m->regname == name) {
      retain(static_cast<t_object *>(x));
      if (t_reg_object *rec = findRecord(table, name)) ++rec->refcount;
      return x;
    }
    held = object_unregister(x) == -1;
  }
  bool fresh = !findRecord(table, name);
  auto *result = static_cast<t_object *>(enter(table, space, name, static_cast<t_object *>(x), held));
  if (!fresh || !result) return result;
  t_reg_object *rec = recordOf(result);
  bool subscribed = rec && attachSubscribers(space, name, rec);
  hold.unlock();
  if (subscribed) object_notify(result, ps_subscribe_attach, result);
  return result;
}

t_zel_err object_unregister(void *x) {
  if (!valid(x)) return 0;
  t_mobex *m = status(x);
  bool going = !m || m->retain.load() <= 0;
  if (m && (m->flags & OBEX_REGISTERED) && m->regspace && m->regname) {
    std::unique_lock<std::recursive_mutex> hold(g_lock);
    t_symbol *space = m->regspace, *name = m->regname;
    t_hashtab *table = nameTable(space, false);
    if (t_reg_object *rec = findRecord(table, name)) {
      if (rec->refcount < 2)
        --rec->refcount;
      else if (m->retain.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
        decrementRegistered(x);
      if (debugOn())
        object_post(static_cast<t_object *>(x), "unregistering: %s in %p. ref count now %d", name->s_name,
                    (void *)space, (int)rec->refcount);
      if (rec->refcount > 0) return -1;
      hold.unlock();
      object_notify(x, ps_free, nullptr);
      hold.lock();
      // Someone may have taken the name again while the lock was let go.
      if (findRecord(table, name) != rec || rec->object != x) return 0;
      if (rec->refcount > 0) return -1;
      removeRecord(table, rec, m);
      return 0;
    }
  }
  if (going && m && (m->flags & OBEX_NOTIFYSELF)) notifyOne(x, m->regname, ps_free, x, nullptr);
  return 0;
}

t_zel_err object_findregisteredbyptr(t_symbol **space, t_symbol **name, void *x) {
  if (!name || !valid(x)) return -1;
  t_mobex *m = status(x);
  if (m && (m->flags & OBEX_ONDEMAND)) {
    // Not the registry's lock: registering tells a name's subscribers
    // without it held. Registering clears the mark, so a thread that waited
    // here for another finds it gone.
    static std::recursive_mutex onDemand;
    std::lock_guard<std::recursive_mutex> hold(onDemand);
    const t_atom_ulong flags = m->flags.load();
    if ((flags & OBEX_ONDEMAND) && !(flags & OBEX_BEINGFREED)) object_register(m->regspace, symbol_unique(), x);
  }
  return registeredName(x, space, name) ? 0 : -1;
}

t_zel_err object_register_getnames(t_symbol *space, long *count, t_symbol ***names) {
  t_hashtab *table = nameTable(space, false);
  if (!table) return -1;
  hashtab_getkeys(table, count, names);
  return 0;
}

t_hashtab *reg_object_namespace_lookup(t_symbol *space) { return nameTable(space, false); }

}  // extern "C"
