// Attributes by name: look-up through the object's own table, its class's
// table and the class's "attr_get" hook; reading and writing with the
// storage target and the box fallback; the notification of each write;
// touching; and the plain-value getters and setters. Class hooks are looked
// up once per class and cached in the class record (0 not looked up, -1
// none, else the function); racing threads store the same answer.

#include <algorithm>
#include <cstring>

#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/object_register_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/zelcore_interface.h"

namespace {

using zel::invoke;

// A class hook's cache: not looked up yet, or looked up and missing.
constexpr t_atom_long kHookUnknown = 0;
constexpr t_atom_long kHookNone = -1;

// Array setters build at most this many atoms on the stack.
constexpr long kArrayAtoms = 256;
// object_attr_touch_parse reads at most this many names.
constexpr long kTouchNames = 256;

bool living(const void *x) {
  auto *ob = static_cast<const t_object *>(x);
  return ob && ob->o_messlist && ob->o_magic == OBJECT_MAGIC;
}

// object_attr_gettarget for an owner of class c whose attribute was just
// found (so a living object): most classes have no target hook, known from
// the cache.
void *targetOf(void *owner, t_class *c, t_symbol *name) {
  if (__atomic_load_n(&c->attr_target_cache, __ATOMIC_ACQUIRE) == kHookNone) return owner;
  return object_attr_gettarget(owner, name);
}

// A store without a status block keeps its table of attributes as a key.
__attribute__((noinline)) t_hashtab *storedOwnTable(t_object *x) {
  if (!zel::obex::hasStore(x)) return nullptr;
  t_object *table = nullptr;
  object_obex_lookup(x, ps_attributes, &table);
  return reinterpret_cast<t_hashtab *>(table);
}

// The living object's own table of attributes; its status block answers at
// once, and is handed back in *m (null when it has none).
inline t_hashtab *ownTable(t_object *x, t_class *c, t_mobex **m) {
  // Not the exported look-up: that gives a light store its table.
  if ((*m = zel::obex::statusIn(x, c))) return (*m)->attributes;
  return storedOwnTable(x);
}

__attribute__((noinline)) t_object *lookupIn(t_hashtab *table, t_symbol *name) {
  t_object *found = nullptr;
  if (table && name) hashtab_lookup(table, name, &found);
  return found;
}

// The class's "attr_get" hook's answer for a name its table lacks.
__attribute__((noinline)) t_object *hookedAttr(t_object *x, t_class *c, t_symbol *name) {
  method hook = object_attr_classhook(x, &c->attr_get_cache, ps_attr_get);
  return hook ? invoke<t_object *>(hook, x, name) : nullptr;
}

// object_attr_get for a living object of class c, with its status block:
// every attribute read and write asks, so the common answer is inline.
inline __attribute__((always_inline)) t_object *attrOf(t_object *x, t_class *c, t_symbol *name, t_mobex **m) {
  if (t_hashtab *own = ownTable(x, c, m))
    if (t_object *found = lookupIn(own, name)) return found;
  if (t_object *shared = zel::classes::classAttribute(c, name)) return shared;
  return hookedAttr(x, c, name);
}

// Where an attribute was found: the object that stands in for x (x itself,
// or the object a generic object box holds when x has no attribute of that
// name), its class and its status block.
struct Found {
  t_object *attr = nullptr;
  t_object *owner = nullptr;
  t_class *c = nullptr;
  t_mobex *status = nullptr;
  bool viaBox = false;
};

// The object a generic object box holds, when it has the attribute x lacks.
__attribute__((noinline)) bool heldWith(void *x, t_symbol *name, Found &f) {
  if (!zelcore_isnewex(f.owner)) return false;
  t_object *held = zelcore_jbox_get_object(f.owner);
  if (!held || held == x || !living(held)) return false;
  t_class *hc = zel::classes::fromObject(held);
  t_mobex *hm = nullptr;
  t_object *attr = attrOf(held, hc, name, &hm);
  if (!attr) return false;
  f = Found{attr, held, hc, hm, true};
  return true;
}

inline __attribute__((always_inline)) Found findWithBox(void *x, t_symbol *name) {
  Found f;
  if (!living(x) || !name) return f;
  f.owner = static_cast<t_object *>(x);
  f.c = zel::classes::fromObject(f.owner);
  if ((f.attr = attrOf(f.owner, f.c, name, &f.status))) return f;
  heldWith(x, name, f);
  return f;
}

// One value read through a one-atom array of our own.
bool readOne(void *x, t_symbol *name, t_atom *out) {
  if (!x || !name) return false;
  long n = 1;
  t_atom *ap = out;
  atom_setlong(out, 0);
  t_zel_err err = object_attr_getvalueof_imp(x, name, &n, &ap, 0);
  // A getter that ignored our array handed over a block of its own.
  if (ap != out) {
    if (ap && n > 0) *out = ap[0];
    sysmem_freeptr(ap);
  }
  return err == KERR_NONE && n > 0;
}

t_zel_err writeOne(void *x, t_symbol *name, const t_atom &a) {
  t_atom copy = a;
  return object_attr_setvalueof_imp(x, name, 1, &copy, 0);
}

// Fetches the whole value and hands each of the first max atoms to put.
template <typename T, typename Convert>
long readArray(void *x, t_symbol *name, long max, T *values, Convert convert) {
  if (!x || !name || !values) return 0;
  long n = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof_imp(x, name, &n, &atoms, 0) != KERR_NONE) {
    sysmem_freeptr(atoms);
    return 0;
  }
  long fill = atoms ? std::min(n, max) : 0;
  for (long i = 0; i < fill; ++i) values[i] = convert(&atoms[i]);
  sysmem_freeptr(atoms);
  return n;
}

template <typename T, typename Make>
t_zel_err writeArray(void *x, t_symbol *name, long count, const T *values, Make make) {
  if (!x || !name) return KERR_GENERIC;
  t_atom atoms[kArrayAtoms];
  long n = values ? std::min(std::max(count, 0L), kArrayAtoms) : 0;
  for (long i = 0; i < n; ++i) make(&atoms[i], values[i]);
  return object_attr_setvalueof_imp(x, name, n, atoms, 0);
}

// The value of the attribute found, by its accessor. Into a reader's room
// (*count atoms at *atoms) a kernel getter writes in place; any other
// getter is handed an empty array as the protocol has it.
t_zel_err readFound(const Found &found, t_symbol *name, long *count, t_atom **atoms, long external, bool room) {
  t_object *attr = found.attr;
  if (!attr) return KERR_GENERIC;
  void *target = targetOf(found.owner, found.c, name);
  if (external) {
    if (method f = zel::attr::accessorOf(attr, ps_get_ext)) return invoke<t_zel_err>(f, target, attr, count, atoms);
  }
  method f = zel::attr::accessorOf(attr, ps_get);
  if (!f) return KERR_GENERIC;
  if (room) {
    if (zel::attr::RoomGetter r = zel::attr::roomGetterOf(f)) return r(target, attr, {count, atoms, true});
    *count = 0;
    *atoms = nullptr;
  }
  return invoke<t_zel_err>(f, target, attr, count, atoms);
}

}  // namespace

t_zel_err zel::attr::readValue(t_object *x, t_symbol *name, t_object *attr, ValueRead &v) {
  v.release();
  Found found;
  if (attr && living(x)) {
    found.attr = attr;
    found.owner = x;
    found.c = zel::classes::fromObject(x);
  } else {
    found = findWithBox(x, name);
  }
  long count = ValueRead::kRoom;
  t_atom *atoms = v.room;
  const t_zel_err err = readFound(found, name, &count, &atoms, 0, true);
  if (atoms) {
    v.atoms = atoms;
    v.count = count;
  }
  if (err != KERR_NONE) v.release();
  return err;
}

t_zel_err object_attr_getvalueof_imp(void *x, t_symbol *name, long *count, t_atom **atoms, long external) {
  if (!x || !count || !atoms) return KERR_GENERIC;
  return readFound(findWithBox(x, name), name, count, atoms, external, false);
}

t_zel_err object_attr_setvalueof_imp(void *x, t_symbol *name, long count, t_atom *atoms, long external) {
  if (!x) return KERR_GENERIC;
  Found found = findWithBox(x, name);
  t_object *attr = found.attr, *owner = found.owner;
  if (!attr) return KERR_GENERIC;
  void *target = targetOf(owner, found.c, name);
  method f = external ? zel::attr::accessorOf(attr, ps_set_ext) : nullptr;
  bool isExternal = f != nullptr;
  if (!f) f = zel::attr::accessorOf(attr, ps_set);
  if (!f) return KERR_GENERIC;
  auto result = invoke<t_zel_err>(f, target, attr, count, atoms);
  // A refused value changed nothing: no mark, and no client hears of it.
  if (result != KERR_NONE) return result;
  zel::attr::markModified(reinterpret_cast<t_attribute *>(attr));
  if (isExternal) return result;
  if (found.viaBox) {
    object_notify(x, ps_attr_modified, attr);
  } else {
    // The owner was found living; the setter may have given it a store (a
    // status block, once made, stays where it is).
    if (living(owner))
      zel::registration::notifyWith(owner, found.status ? found.status : zel::obex::status(owner), ps_attr_modified,
                                    attr);
    if (target && target != owner) object_notify(target, ps_attr_modified, attr);
  }
  return result;
}

t_zel_err object_attr_getvalueof_ext(void *x, t_symbol *name, long *count, t_atom **atoms) {
  return object_attr_getvalueof_imp(x, name, count, atoms, 1);
}

t_zel_err object_attr_setvalueof_ext(void *x, t_symbol *name, long count, t_atom *atoms) {
  return object_attr_setvalueof_imp(x, name, count, atoms, 1);
}

method object_attr_classhook(t_object *x, t_atom_long *cache, t_symbol *selector) {
  t_atom_long cached = __atomic_load_n(cache, __ATOMIC_ACQUIRE);
  if (cached == kHookNone) return nullptr;
  if (cached != kHookUnknown) return reinterpret_cast<method>(cached);
  if (x->o_magic != OBJECT_MAGIC) {
    bug("zgetfn (%s): corrupt object", selector->s_name);
    return nullptr;
  }
  method f = getfn_shared(x, selector);
  __atomic_store_n(cache, f ? reinterpret_cast<t_atom_long>(f) : kHookNone, __ATOMIC_RELEASE);
  return f;
}

void *object_attr_gettarget(void *x, t_symbol *name) {
  if (!living(x)) return x;
  auto *ob = static_cast<t_object *>(x);
  t_class *c = zel::classes::fromObject(ob);
  method hook = object_attr_classhook(ob, &c->attr_target_cache, ps_attr_gettarget);
  if (!hook) return x;
  void *target = invoke(hook, x, name);
  return target ? target : x;
}

extern "C" {

t_object *object_attr_get(void *x, t_symbol *name) {
  if (!living(x) || !name) return nullptr;
  auto *ob = static_cast<t_object *>(x);
  t_mobex *m = nullptr;
  return attrOf(ob, zel::classes::fromObject(ob), name, &m);
}

t_zel_err object_attr_getvalueof(void *x, t_symbol *name, long *count, t_atom **atoms) {
  return object_attr_getvalueof_imp(x, name, count, atoms, 0);
}

t_zel_err object_attr_setvalueof(void *x, t_symbol *name, long count, t_atom *atoms) {
  return object_attr_setvalueof_imp(x, name, count, atoms, 0);
}

void *object_attr_getdump(void *x, t_symbol *selector, long, t_atom *) {
  if (!x || !selector || std::strlen(selector->s_name) < 3) return nullptr;
  method dump = zgetfn(static_cast<t_object *>(x), ps_dumpout);
  if (!dump || dump == zel::asMethod(nullfn)) return nullptr;
  t_symbol *name = gensym(selector->s_name + 3);
  long n = 0;
  t_atom *atoms = nullptr;
  object_attr_getvalueof_imp(x, name, &n, &atoms, 0);
  invoke(dump, x, name, (long)(short)n, atoms);
  sysmem_freeptr(atoms);
  return nullptr;
}

t_zel_err object_attr_touch(void *x, t_symbol *name) {
  t_object *attr = object_attr_get(x, name);
  if (!attr) return KERR_GENERIC;
  zel::attr::markModified(reinterpret_cast<t_attribute *>(attr));
  return object_notify(x, ps_attr_modified, attr);
}

t_zel_err object_attr_touch_parse(void *x, const char *names) {
  t_atom atoms[kTouchNames];
  long n = kTouchNames;
  t_atom *ap = atoms;
  atom_setparse(&n, &ap, names);
  t_zel_err result = KERR_NONE;
  for (long i = 0; i < n; ++i) {
    if (object_attr_touch(x, atom_getsym(&atoms[i])) != KERR_NONE) result = KERR_GENERIC;
  }
  return result;
}

t_atom_long object_attr_getlong(void *x, t_symbol *name) {
  t_atom a;
  return readOne(x, name, &a) ? atom_getlong(&a) : 0;
}

t_atom_float object_attr_getfloat(void *x, t_symbol *name) {
  t_atom a;
  return readOne(x, name, &a) ? atom_getfloat(&a) : 0.0;
}

char object_attr_getchar(void *x, t_symbol *name) {
  t_atom a;
  return readOne(x, name, &a) ? (char)(signed char)(uint8_t)atom_getlong(&a) : 0;
}

t_symbol *object_attr_getsym(void *x, t_symbol *name) {
  t_atom a;
  return readOne(x, name, &a) ? atom_getsym(&a) : nullptr;
}

void *object_attr_getobj(void *x, t_symbol *name) {
  t_atom a;
  return readOne(x, name, &a) && a.a_type == atomtype_obj ? a.a_w.w_obj : nullptr;
}

t_zel_err object_attr_setlong(void *x, t_symbol *name, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  return writeOne(x, name, a);
}

t_zel_err object_attr_setfloat(void *x, t_symbol *name, t_atom_float value) {
  t_atom a;
  atom_setfloat(&a, value);
  return writeOne(x, name, a);
}

t_zel_err object_attr_setchar(void *x, t_symbol *name, char value) {
  t_atom a;
  atom_setlong(&a, (signed char)value);
  return writeOne(x, name, a);
}

t_zel_err object_attr_setsym(void *x, t_symbol *name, t_symbol *value) {
  t_atom a;
  atom_setsym(&a, value);
  return writeOne(x, name, a);
}

t_zel_err object_attr_setobj(void *x, t_symbol *name, void *value) {
  t_atom a;
  atom_setobj(&a, value);
  return writeOne(x, name, a);
}

long object_attr_getlong_array(void *x, t_symbol *name, long max, t_atom_long *values) {
  return readArray(x, name, max, values, [](const t_atom *a) { return atom_getlong(a); });
}

long object_attr_getchar_array(void *x, t_symbol *name, long max, unsigned char *values) {
  return readArray(x, name, max, values, [](const t_atom *a) { return (unsigned char)atom_getlong(a); });
}

long object_attr_getfloat_array(void *x, t_symbol *name, long max, float *values) {
  return readArray(x, name, max, values, [](const t_atom *a) { return (float)atom_getfloat(a); });
}

long object_attr_getdouble_array(void *x, t_symbol *name, long max, double *values) {
  return readArray(x, name, max, values, [](const t_atom *a) { return atom_getfloat(a); });
}

long object_attr_getsym_array(void *x, t_symbol *name, long max, t_symbol **values) {
  return readArray(x, name, max, values, [](const t_atom *a) { return atom_getsym(a); });
}

t_zel_err object_attr_setlong_array(void *x, t_symbol *name, long count, const t_atom_long *values) {
  return writeArray(x, name, count, values, [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
}

t_zel_err object_attr_setchar_array(void *x, t_symbol *name, long count, const unsigned char *values) {
  return writeArray(x, name, count, values, [](t_atom *a, unsigned char v) { atom_setlong(a, v); });
}

t_zel_err object_attr_setfloat_array(void *x, t_symbol *name, long count, const float *values) {
  return writeArray(x, name, count, values, [](t_atom *a, float v) { atom_setfloat(a, v); });
}

t_zel_err object_attr_setdouble_array(void *x, t_symbol *name, long count, const double *values) {
  return writeArray(x, name, count, values, [](t_atom *a, double v) { atom_setfloat(a, v); });
}

t_zel_err object_attr_setsym_array(void *x, t_symbol *name, long count, t_symbol *const *values) {
  return writeArray(x, name, count, values, [](t_atom *a, t_symbol *v) { atom_setsym(a, v); });
}

}  // extern "C"
