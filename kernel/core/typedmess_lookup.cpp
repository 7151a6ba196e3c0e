// The look-ups typed dispatch and direct calls share: a class's record for
// a selector, per-object methods, typed wrappers and the function look-ups
// behind a validity check. Nothing here locks; class tables are read as they
// stand, and nothing is allocated.

#include "kernel/core/typedmess_internal.h"

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/hashtab.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;
using zel::classes::fromObject;
using zel::dispatch::isLive;

using zel::classes::kHashedRecords;

bool perObjectMethods(const t_object *x) { return fromObject(x)->flags & CLASS_FLAG_OBJECT_METHOD; }

t_hashtab *storeTable(t_object *x, t_symbol *key) {
  t_object *table = nullptr;
  object_obex_lookup(x, key, &table);
  return reinterpret_cast<t_hashtab *>(table);
}

t_object *valueIn(t_hashtab *table, t_symbol *key) {
  t_object *found = nullptr;
  if (table) hashtab_lookup(table, key, &found);
  return found;
}

t_messlist *recordIn(t_hashtab *table, t_symbol *s) {
  t_object *found = valueIn(table, s);
  return found ? method_object_getmesslist(found) : nullptr;
}

const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

}  // namespace

namespace zel::classes {

int fixedSelector(const t_symbol *s) {
  // Made at load (gensym works before start-up); until then no selector
  // matches.
  static t_symbol *const fixed[kFixedCount] = {ps_bang, ps_int, ps_float, ps_list,
                                               ps_anything};
  for (int k = 0; k < kFixedCount; ++k)
    if (fixed[k] == s) return k;
  return -1;
}

}  // namespace zel::classes

namespace zel::dispatch {

t_object *creationObject() { return __atomic_load_n(&ps_pound_N->s_thing, __ATOMIC_ACQUIRE); }

}  // namespace zel::dispatch

t_messlist *typedmess_nonmethod() {
  static t_messlist record = {ps_nonmethod, asMethod(method_false), {0}};
  return &record;
}

t_messlist *typedmess_freemethod() {
  static t_messlist record = {ps_free, asMethod(object_free), {0}};
  return &record;
}

// The array is read without a lock on every thread that dispatches (typed
// dispatch, outlet delivery, direct calls); class.cpp publishes a grown
// array and each new record with release stores, read here with acquire.
namespace {

// A hashed class's record, remembered by selector under the class's method
// version: a replaced record stays allocated while the class lives, and a
// change raises the version.
t_messlist *hashedRecord(t_class *c, t_symbol *s) {
  zel::classes::ClassRecord *r = zel::classes::recordOf(c);
  const uint32_t version = __atomic_load_n(&r->version, __ATOMIC_ACQUIRE);
  void *found = nullptr;
  if (zel::classes::recallName(__atomic_load_n(&r->methodsByName, __ATOMIC_ACQUIRE), s, version, &found))
    return static_cast<t_messlist *>(found);
  t_messlist *m = recordIn(c->method_objects, s);
  zel::classes::rememberName(&r->methodsByName, s, m, version);
  return m;
}

}  // namespace

t_messlist *class_fastmess_lookup(t_class *c, t_symbol *s) {
  if (!c || !s) return nullptr;
  t_atom_long count = __atomic_load_n(&c->method_count, __ATOMIC_ACQUIRE);
  if (c->method_objects && count >= kHashedRecords) return hashedRecord(c, s);
  t_messlist *records = __atomic_load_n(&c->methods, __ATOMIC_ACQUIRE);
  if (!records) return nullptr;
  // Records are only appended or changed in place, so the first one with a
  // selector keeps its index; a missing selector stays missing while the
  // count stands.
  uint64_t entry = zel::classes::lookupEntry(c, s);
  uint64_t key = zel::classes::lookupKey(s);
  if (entry) {
    uint64_t i = entry & 0xffff;
    if (i & zel::classes::kLookupAbsent) {
      if ((i & 0x7fff) == ((uint64_t)count & 0x7fff)) return nullptr;
    } else if ((t_atom_long)i < count && __atomic_load_n(&records[i].selector, __ATOMIC_ACQUIRE) == s) {
      return &records[i];
    }
  }
  for (t_atom_long i = 0;; ++i) {
    t_symbol *sel = __atomic_load_n(&records[i].selector, __ATOMIC_ACQUIRE);
    if (i > 0 && !sel) {
      __atomic_store_n(&zel::classes::lookupPlace(c, s), key | zel::classes::kLookupAbsent | ((uint64_t)count & 0x7fff),
                       __ATOMIC_RELAXED);
      return nullptr;
    }
    if (sel == s) {
      if (i < (t_atom_long)zel::classes::kLookupAbsent) {
        __atomic_store_n(&zel::classes::lookupPlace(c, s), key | (uint64_t)i, __ATOMIC_RELAXED);
        int k = zel::classes::fixedSelector(s);
        if (k >= 0) __atomic_store_n(&zel::classes::recordOf(c)->fixed[k], (uint16_t)i, __ATOMIC_RELAXED);
      }
      return &records[i];
    }
  }
}

namespace {

// getfn_shared, inline where a look-up is all a call does (zgetfn).
inline method sharedFunction(t_object *x, t_symbol *s) {
  t_messlist *m;
  if (perObjectMethods(x)) {
    t_object *mo = object_getmethod_object(x, s);
    m = mo ? method_object_getmesslist(mo) : nullptr;
  } else {
    m = class_fastmess(fromObject(x), s);
  }
  return m ? m->function : nullptr;
}

}  // namespace

method getfn_shared(t_object *x, t_symbol *s) { return sharedFunction(x, s); }

extern "C" {

t_messlist *class_mess(t_class *c, t_symbol *s) {
  if (!c || !c->methods) return typedmess_nonmethod();
  if (s == ps_free) return typedmess_freemethod();
  return class_fastmess(c, s);
}

t_messlist *object_mess(t_object *x, t_symbol *s) {
  if (!x || !x->o_messlist) return typedmess_nonmethod();
  t_class *c = fromObject(x);
  if (!c || !c->methods) return typedmess_nonmethod();
  if (s == ps_free) return typedmess_freemethod();
  if (perObjectMethods(x)) {
    if (t_messlist *own = recordIn(storeTable(x, ps_methods), s)) return own;
  }
  return class_fastmess(c, s);
}

method class_method(t_class *c, t_symbol *s) {
  if (!c || !c->methods) return asMethod(method_false);
  if (s == ps_free) return asMethod(object_free);
  t_messlist *m = class_fastmess(c, s);
  return m ? m->function : asMethod(method_false);
}

t_object *object_getmethod_object(t_object *x, t_symbol *s) {
  if (!s || !isLive(x)) return nullptr;
  if (t_object *own = valueIn(storeTable(x, ps_methods), s)) return own;
  return class_getmethod_object(fromObject(x), s);
}

t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s) {
  auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, ps_typedwrapper));
  return reinterpret_cast<t_messlist *>(valueIn(table, s));
}

t_messlist *object_typedwrapper_get(t_object *x, t_symbol *s) {
  if (!isLive(x)) return nullptr;
  if (perObjectMethods(x)) {
    if (t_object *own = valueIn(storeTable(x, ps_typedwrapper), s))
      return reinterpret_cast<t_messlist *>(own);
  }
  return class_typedwrapper_get(fromObject(x), s);
}

method getfn(t_object *x, t_symbol *s) {
  if (!isLive(x)) {
    bug("getfn (%s): corrupt object", text(s));
    return asMethod(nullfn);
  }
  if (method f = getfn_shared(x, s)) return f;
  object_error(x, "doesn't understand \"%s\"", text(s));
  return asMethod(nullfn);
}

method egetfn(t_object *x, t_symbol *s) {
  if (!isLive(x)) {
    bug("egetfn (%s): corrupt object", text(s));
    return asMethod(nullfn);
  }
  method f = getfn_shared(x, s);
  return f ? f : asMethod(nullfn);
}

method zgetfn(t_object *x, t_symbol *s) {
  if (!isLive(x)) {
    bug("zgetfn (%s): corrupt object", text(s));
    return asMethod(nullfn);
  }
  return sharedFunction(x, s);
}

void *nullfn(void) { return nullptr; }

}  // extern "C"
