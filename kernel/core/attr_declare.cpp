// Declaring attributes: adding them to a class (before it registers) or to
// one object, attributes of attributes, the per-object copy of a class
// attribute, removal, patcher-argument replacement and the placeholder
// accessors of removed attributes. Tables own their attributes: one stored
// under a taken name frees the old one, and a deleted one is freed.

#include <cstdarg>

#include "kernel/core/atom_internal.h"
#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace {

using zel::asMethod;

// Class tables hold many attributes and are read without locks once the
// class registers; per-object tables hold a few.
constexpr long kClassTableSlots = 101;
constexpr long kObjectTableSlots = 7;

// Gives an empty string for a null symbol or a null name, so the %s fields of the error posts
// below get a real string in either case.
const char *text(const t_symbol *s) { return s && s->s_name ? s->s_name : ""; }

// Asks the attribute itself for its name by message. Both class_addattr and object_addattr file
// the attribute under this answer and refuse it with KERR_BADPTR when it is null.
t_symbol *nameOf(t_object *attr) { return static_cast<t_symbol *>(object_method(attr, ps_getname)); }

// Tests the message list before the magic number and reads both through x, so x must point at
// readable memory even when the answer turns out to be false.
bool living(const void *x) {
  auto *ob = static_cast<const t_object *>(x);
  return ob && ob->o_messlist && ob->o_magic == OBJECT_MAGIC;
}

// The error code of the lookup is dropped: table starts as null and stays so when nothing is
// stored under key, and null is what the callers test for.
t_hashtab *storedTable(void *x, t_symbol *key) {
  t_object *table = nullptr;
  object_obex_lookup(x, key, &table);
  return reinterpret_cast<t_hashtab *>(table);
}

// Hands a new attribute to its holder; one the holder refused is freed, as
// nothing else can reach it.
t_zel_err adopt(t_object *attr, t_zel_err (*add)(void *, t_object *), void *holder) {
  // A null attr means its constructor failed, and add is not called then. Otherwise add may report
  // an error only if it has not kept attr, since the free below would leave a dangling entry in a
  // table that had.
  if (!attr) return KERR_GENERIC;
  t_zel_err err = add(holder, attr);
  if (err != KERR_NONE) freeobject(attr);
  return err;
}

// Callback for hashtab_funall, where x is the object that receives the copies. Cloning is needed
// because each table frees what it holds, so two tables can't share one attribute. An entry
// without a value, or one that can't be cloned, is passed over and the walk goes on.
void *cloneInto(t_hashtab_entry *entry, void *x) {
  if (entry && entry->value) {
    if (t_object *clone = object_clone(entry->value)) {
      if (object_addattr(x, clone) != KERR_NONE) freeobject(clone);
    }
  }
  return nullptr;
}

// adopt calls through a pointer that takes the holder as void *, so these wrappers restore its
// real type.
t_zel_err addToClass(void *c, t_object *attr) { return class_addattr(static_cast<t_class *>(c), attr); }
t_zel_err addToObject(void *x, t_object *attr) { return object_addattr(x, attr); }

// Packs two values into the single holder pointer of adopt. It can live on the caller's stack
// because adopt calls add before it returns and nothing keeps the pointer.
struct ClassAttrTarget {
  t_class *c;
  t_symbol *attrname;
};

t_zel_err addToClassAttr(void *target, t_object *attr) {
  auto *t = static_cast<ClassAttrTarget *>(target);
  return class_attr_addattr(t->c, t->attrname, attr);
}

struct ObjectAttrTarget {
  void *x;
  t_symbol *attrname;
};

t_zel_err addToObjectAttr(void *target, t_object *attr) {
  auto *t = static_cast<ObjectAttrTarget *>(target);
  return object_attr_addattr(t->x, t->attrname, attr);
}

// The object's own table holding name, or null (and *err) when it cannot.
t_hashtab *removableTable(void *x, t_symbol *name, t_symbol *key, t_zel_err *err) {
  *err = KERR_NONE;
  if (!x || !name) {
    *err = KERR_BADPTR;
    return nullptr;
  }
  // The living test comes first, so object_obex_get is not reached for something without the
  // object magic.
  if (!living(x) || !object_obex_get(x)) {
    *err = KERR_GENERIC;
    return nullptr;
  }
  t_hashtab *table = storedTable(x, key);
  if (!table) *err = KERR_GENERIC;
  return table;
}

// Shared path of the delete and chuck calls: key picks the attribute or the method table, free
// picks whether the entry is freed or only let go. An object without such a table is an error, but
// a name the table lacks counts as done and gives KERR_NONE, so removing twice is harmless to the
// caller.
t_zel_err removeFrom(void *x, t_symbol *name, const char *key, bool free, bool notify) {
  t_zel_err err;
  t_hashtab *table = removableTable(x, name, gensym(key), &err);
  if (!table) return err;
  t_object *found = nullptr;
  if (hashtab_lookup(table, name, &found) != 0) return KERR_NONE;
  // Sent before the removal, so that receivers are handed an attribute that is still alive and
  // still in the table.
  if (notify) object_notify(x, ps_attr_deleted, found);
  if (free)
    hashtab_delete(table, name);
  else
    hashtab_chuckkey(table, name);
  if (zel::attr::isAttribute(static_cast<t_object *>(x))) zel::classes::marksChanged();
  return KERR_NONE;
}

}  // namespace

namespace zel::classes {
namespace {

// Raised around every change of a class's attribute table; an answer
// remembered under another version is looked up again.
uint32_t g_attributeVersion = 1;

// The set bits of the class's attribute slots, fixed before they were
// published (0 in a record made before the bits were kept).
inline int setBitsOf(t_class *c) {
  // Remembering and recalling must use the same count for a class, or a name would be looked for
  // in another place than the one it was put in.
  const int bits = recordOf(c)->attrSetBits;
  return bits ? bits : kNameSetBits;
}

// A class not registered yet has no slots to remember its answers in.
__attribute__((noinline)) t_object *lookUpOnly(t_class *c, t_symbol *name) {
  // Stays null both when the class has no table and when the table lacks the name, so callers see
  // one kind of miss.
  t_object *found = nullptr;
  if (t_hashtab *table = __atomic_load_n(&c->attributes, __ATOMIC_ACQUIRE)) hashtab_lookup(table, name, &found);
  return found;
}

// The version must be read before the table. Say it reads 5, the table is searched, and a change
// then raises it to 6: the answer is remembered under 5, and the next call, asking with 6,
// searches again. Read afterwards, the old answer would be filed under 6 and stay in use.
__attribute__((noinline)) t_object *lookUp(t_class *c, t_symbol *name) {
  const uint32_t version = __atomic_load_n(&g_attributeVersion, __ATOMIC_ACQUIRE);
  t_object *found = lookUpOnly(c, name);
  rememberName(&recordOf(c)->attrs, name, found, version, setBitsOf(c));
  return found;
}

}  // namespace

t_object *classAttribute(t_class *c, t_symbol *name) {
  if (!c || !name) return nullptr;
  // The attribute classes, asked for every mark of every attribute, mostly
  // have no table of their own: nothing to look up or remember then.
  if (!__atomic_load_n(&c->attributes, __ATOMIC_ACQUIRE)) return nullptr;
  // Slots are optional: without them the table is searched on each call and nothing is remembered.
  NameSlot *slots = __atomic_load_n(&recordOf(c)->attrs, __ATOMIC_ACQUIRE);
  if (!slots) return lookUpOnly(c, name);
  void *found = nullptr;
  // The result of recallName decides, not found, because lookUp passes a null on for a missing
  // name as well.
  if (recallName(slots, name, __atomic_load_n(&g_attributeVersion, __ATOMIC_ACQUIRE), &found, setBitsOf(c)))
    return static_cast<t_object *>(found);
  return lookUp(c, name);
}

// One counter serves all classes, so a change to one class makes the remembered answers of the
// others be looked up again too. That costs time but can't give a wrong answer.
void attributesChanged() {
  __atomic_fetch_add(&g_attributeVersion, 1u, __ATOMIC_ACQ_REL);
  marksChanged();
}

}  // namespace zel::classes

// The attribute must already be in the class, because addToClassAttr finds it by name; otherwise
// the new default is freed by adopt. The value returned is that of the init call alone.
t_zel_err zelcore_class_attr_dynamiccolor_flags(t_class *c, const char *attrname) {
  ClassAttrTarget target{c, gensym(attrname)};
  adopt(attribute_new_parse("dynamiccolor_default", ps_symbol, 0, ""), addToClassAttr, &target);
  return zelcore_class_attr_dynamiccolor_init(c, attrname, 0);
}

extern "C" {

// Takes ownership of attr only when it returns KERR_NONE. After an error attr still belongs to the
// caller, which is what adopt relies on.
t_zel_err class_addattr(t_class *c, t_object *attr) {
  if (!c || !attr) return KERR_BADPTR;
  t_symbol *name = nameOf(attr);
  if (!name) return KERR_BADPTR;
  if (!c->attributes) {
    t_hashtab *table = hashtab_new(kClassTableSlots);
    if (!table) return KERR_GENERIC;
    hashtab_readonly(table, 1);
    c->attributes = table;
  }
  // Copies the class's sticky attributes onto attr itself, not onto the class. With two of them
  // stored, attr gets two clones of its own. This is done before attr enters the class table, so a
  // reader who finds it there finds these marks as well.
  auto *stickies = static_cast<t_hashtab *>(class_extra_lookup(c, ps_sticky_attr));
  if (stickies && hashtab_getsize(stickies) > 0) hashtab_funall(stickies, asMethod(cloneInto), attr);
  // A name taken frees the attribute it held.
  zel::classes::attributesChanged();
  hashtab_storeflags(c->attributes, name, attr, 0);
  // Raised a second time for lookups that ran between the two calls. If the first raise made the
  // version 5, such a lookup may have remembered the replaced attribute under 5; at 6 that answer
  // no longer matches.
  zel::classes::attributesChanged();
  return KERR_NONE;
}

t_zel_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long count, t_atom *atoms) {
  return adopt(attribute_new_atoms(name, type, flags, count, atoms), addToClass, c);
}

t_zel_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags, const char *text) {
  return adopt(attribute_new_parse(name, type, flags, text), addToClass, c);
}

t_zel_err class_addattr_format(t_class *c, const char *name, t_symbol *type, long flags, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  // The constructor has used up the arguments when it returns, so va_end can come before adopt.
  t_object *attr = attribute_new_format_valist(name, type, flags, format, ap);
  va_end(ap);
  return adopt(attr, addToClass, c);
}

t_object *class_attr_get(t_class *c, t_symbol *name) { return zel::classes::classAttribute(c, name); }

// As in class_addattr, attr changes owner only on KERR_NONE. The object's table is made on the
// first attribute added, so objects without their own attributes carry none.
t_zel_err object_addattr(void *x, t_object *attr) {
  if (!x || !attr) return KERR_BADPTR;
  t_symbol *name = nameOf(attr);
  if (!name) return KERR_BADPTR;
  t_hashtab *table = storedTable(x, ps_attributes);
  if (!table) {
    if (!(table = hashtab_new(kObjectTableSlots))) return KERR_GENERIC;
    if (object_obex_storeflags(x, ps_attributes, reinterpret_cast<t_object *>(table), 0) != KERR_NONE) {
      // A store that failed part-way may still hold the table: free it only when nothing does.
      if (storedTable(x, ps_attributes) != table) freeobject(reinterpret_cast<t_object *>(table));
      return KERR_GENERIC;
    }
  }
  // From here on the table owns attr, so nothing below may return an error: adopt and cloneInto
  // would free an attribute that is still stored.
  if (hashtab_storeflags(table, name, attr, 0) != KERR_NONE) return KERR_GENERIC;
  // An attribute's own table holds its marks.
  if (zel::attr::isAttribute(static_cast<t_object *>(x))) {
    zel::attr::noteMark(attr);
    zel::classes::marksChanged();
  }
  // Comes last, so a receiver that looks the attribute up already finds it.
  object_notify(x, ps_attr_added, attr);
  return KERR_NONE;
}

t_zel_err object_addattr_atoms(void *x, const char *name, t_symbol *type, long flags, long count, t_atom *atoms) {
  return adopt(attribute_new_atoms(name, type, flags, count, atoms), addToObject, x);
}

t_zel_err object_addattr_parse(void *x, const char *name, t_symbol *type, long flags, const char *text) {
  return adopt(attribute_new_parse(name, type, flags, text), addToObject, x);
}

t_zel_err object_addattr_format(void *x, const char *name, t_symbol *type, long flags, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_object *attr = attribute_new_format_valist(name, type, flags, format, ap);
  va_end(ap);
  return adopt(attr, addToObject, x);
}

t_zel_err object_deleteattr(void *x, t_symbol *name) { return removeFrom(x, name, "attributes", true, true); }

// Neither frees nor notifies. The attribute is not handed back, so the caller must hold its
// pointer beforehand and owns it afterwards.
t_zel_err object_chuckattr(void *x, t_symbol *name) { return removeFrom(x, name, "attributes", false, false); }

t_zel_err object_deletemethod(void *x, t_symbol *selector) { return removeFrom(x, selector, "methods", true, false); }

t_zel_err object_chuckmethod(void *x, t_symbol *selector) { return removeFrom(x, selector, "methods", false, false); }

// The given table keeps its originals, as x receives clones. A clone whose name x already holds
// replaces that attribute. Clones that fail are not reported.
t_zel_err object_attrhash_apply(void *x, t_hashtab *table) {
  if (x && table) hashtab_funall(table, asMethod(cloneInto), x);
  return KERR_NONE;
}

t_zel_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr) {
  t_object *holder = class_attr_get(c, attrname);
  if (!holder) {
    object_post(nullptr, "class_attr_addattr: error, class %s does not have attr %s", text(c ? c->name : nullptr),
                text(attrname));
    return KERR_GENERIC;
  }
  // An attribute is an object with a table of its own, so the ordinary object call stores the mark
  // there. An error leaves attr with the caller.
  return object_addattr(holder, attr);
}

t_zel_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *name, t_symbol *type, long flags,
                                   long count, t_atom *atoms) {
  ClassAttrTarget target{c, gensym(attrname)};
  return adopt(attribute_new_atoms(name, type, flags, count, atoms), addToClassAttr, &target);
}

t_zel_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *name, t_symbol *type, long flags,
                                   const char *text) {
  ClassAttrTarget target{c, gensym(attrname)};
  return adopt(attribute_new_parse(name, type, flags, text), addToClassAttr, &target);
}

t_zel_err class_attr_addattr_format(t_class *c, const char *attrname, const char *name, t_symbol *type, long flags,
                                    const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_object *attr = attribute_new_format_valist(name, type, flags, format, ap);
  va_end(ap);
  ClassAttrTarget target{c, gensym(attrname)};
  return adopt(attr, addToClassAttr, &target);
}

// Gives x a copy of its own, so that marks added to it later don't land on the attribute it was
// cloned from. Calling it again finds the copy and returns without cloning.
t_zel_err object_attr_enforcelocal(void *x, t_symbol *attrname) {
  t_object *own = nullptr;
  if (x && attrname && hashtab_lookup(storedTable(x, ps_attributes), attrname, &own) == 0 && own) return KERR_NONE;
  t_object *seen = object_attr_get(x, attrname);
  t_object *copy = seen ? object_clone(seen) : nullptr;
  if (!copy) {
    object_error(nullptr, "object_attr_enforcelocal: could not enforce %s in %s", text(attrname),
                 x ? text(object_classname(x)) : "");
    return KERR_GENERIC;
  }
  t_zel_err err = object_addattr(x, copy);
  if (err != KERR_NONE) freeobject(copy);
  return err;
}

t_zel_err object_attr_addattr(void *x, t_symbol *attrname, t_object *attr) {
  if (object_attr_enforcelocal(x, attrname) != KERR_NONE) return KERR_GENERIC;
  t_object *copy = nullptr;
  // Read from the object's own table rather than through object_attr_get, so the mark can only go
  // to the local copy.
  hashtab_lookup(storedTable(x, ps_attributes), attrname, &copy);
  if (!copy) return KERR_GENERIC;
  return object_addattr(copy, attr);
}

t_zel_err object_attr_addattr_atoms(void *x, const char *attrname, const char *name, t_symbol *type, long flags,
                                    long count, t_atom *atoms) {
  ObjectAttrTarget target{x, gensym(attrname)};
  return adopt(attribute_new_atoms(name, type, flags, count, atoms), addToObjectAttr, &target);
}

t_zel_err object_attr_addattr_parse(void *x, const char *attrname, const char *name, t_symbol *type, long flags,
                                    const char *text) {
  ObjectAttrTarget target{x, gensym(attrname)};
  return adopt(attribute_new_parse(name, type, flags, text), addToObjectAttr, &target);
}

t_zel_err object_attr_addattr_format(void *x, const char *attrname, const char *name, t_symbol *type, long flags,
                                     const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_object *attr = attribute_new_format_valist(name, type, flags, format, ap);
  va_end(ap);
  ObjectAttrTarget target{x, gensym(attrname)};
  return adopt(attr, addToObjectAttr, &target);
}

t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *name) {
  t_object *holder = class_attr_get(c, attrname);
  return holder ? object_attr_get(holder, name) : nullptr;
}

t_zel_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long count, t_atom *atoms) {
  t_object *holder = class_attr_get(c, attrname);
  return holder ? object_attr_setvalueof_imp(holder, name, count, atoms, 0) : (t_zel_err)KERR_GENERIC;
}

t_zel_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long *count, t_atom **atoms) {
  t_object *holder = class_attr_get(c, attrname);
  return holder ? object_attr_getvalueof_imp(holder, name, count, atoms, 0) : (t_zel_err)KERR_GENERIC;
}

t_object *object_attr_attr_get(void *x, t_symbol *attrname, t_symbol *name) {
  t_object *holder = object_attr_get(x, attrname);
  return holder ? object_attr_get(holder, name) : nullptr;
}

t_zel_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *name, long count, t_atom *atoms) {
  t_object *holder = object_attr_get(x, attrname);
  // Makes no local copy first, unlike object_attr_addattr: the value is set on whichever attribute
  // object_attr_get finds.
  return holder ? object_attr_setvalueof_imp(holder, name, count, atoms, 0) : (t_zel_err)KERR_GENERIC;
}

t_zel_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *name, long *count, t_atom **atoms) {
  t_object *holder = object_attr_get(x, attrname);
  return holder ? object_attr_getvalueof_imp(holder, name, count, atoms, 0) : (t_zel_err)KERR_GENERIC;
}

t_zel_err object_replaceargs(void *x, long count, t_atom *atoms, char keepunmatched, char keepstring) {
  t_object *patcher = nullptr;
  object_obex_lookup(x, ps_pound_P, &patcher);
  if (!patcher) return KERR_GENERIC;
  // Starting from zero and null means that a patcher whose arguments can't be read is treated as
  // one with no arguments.
  long n = 0;
  t_atom *args = nullptr;
  object_attr_getvalueof_imp(patcher, ps_arguments, &n, &args, 0);
  // Rewrites the atoms in place, each against the full argument list: with a count of 3, atoms 0
  // to 2 are each given all n arguments. A null atoms array skips the loop.
  for (long i = 0; i < count && atoms; ++i)
    atom_replacearg(&atoms[i], n, args, '#', keepunmatched != 0, keepstring != 0);
  // The array was allocated for this call, because args went in as null, so it is released here.
  sysmem_freeptr(args);
  return KERR_NONE;
}

// Reports success with an empty value, so code that still reads a removed attribute gets zero
// atoms and nothing to free.
t_zel_err object_attr_obsolete_getter(void *, t_object *, long *count, t_atom **atoms) {
  if (count) *count = 0;
  if (atoms) *atoms = nullptr;
  return KERR_NONE;
}

// Accepts the value and drops it, so setting a removed attribute is not an error.
t_zel_err object_attr_obsolete_setter(void *, t_object *, long, t_atom *) { return KERR_NONE; }

void object_method_obsolete(void *, t_symbol *, long, t_atom *) {}

}  // extern "C"
