// Subclasses and super calls. class_subclass copies a superclass's methods
// and attributes into a new class; class_super_construct runs the
// superclass's constructor with the subclass pending on this thread, so that
// the superclass's object_alloc makes an instance of the subclass. Super
// calls resolve relative to the object's current class on this thread,
// which each super call moves one step up for its duration.

#include "zel/class_super.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/object_attr.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::asMethod;
using zel::invoke;
using zel::classes::fromObject;
using zel::dispatch::isLive;

// Record 1 is "classname", which every class has of its own.
constexpr t_atom_long kFirstInheritedRecord = 2;

const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

// The current class of each object a super call runs on, for this thread.
// This is the object's thread-specific "class_stack" value; an entry goes
// when its value returns to 0.
struct StackEntry {
  const void *object;
  t_class *c;
};
thread_local std::vector<StackEntry> t_classStack;

t_class *stackGet(const void *x) {
  for (const StackEntry &e : t_classStack)
    if (e.object == x) return e.c;
  return nullptr;
}

void stackSet(const void *x, t_class *c) {
  for (auto it = t_classStack.begin(); it != t_classStack.end(); ++it) {
    if (it->object != x) continue;
    if (c)
      it->c = c;
    else
      t_classStack.erase(it);
    return;
  }
  if (c) t_classStack.push_back({x, c});
}

t_class *currentClass(t_object *x) {
  t_class *c = stackGet(x);
  return c ? c : fromObject(x);
}

method methodOf(t_class *c, t_symbol *s) {
  t_object *mo = c ? class_getmethod_object(c, s) : nullptr;
  return mo ? method_object_getmethod(mo) : nullptr;
}

void inheritMethods(t_class *superclass, t_class *subclass) {
  t_messlist *records = superclass->methods;
  if (!records) return;
  for (t_atom_long i = kFirstInheritedRecord; i < superclass->method_count && records[i].selector; ++i) {
    const t_messlist &m = records[i];
    const char *t = m.argtypes;
    class_addmethod(subclass, m.function, m.selector->s_name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], 0);
  }
}

// Each attribute of the superclass as a clone of its own in the subclass.
void inheritAttributes(t_class *superclass, t_class *subclass) {
  if (!superclass->attributes) return;
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(superclass->attributes, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_object *attr = nullptr;
    if (hashtab_lookup(superclass->attributes, keys[i], &attr) != 0 || !attr) continue;
    t_object *clone = object_clone(attr);
    if (!clone) continue;
    if (!subclass->attributes) subclass->attributes = hashtab_new(0);
    zel::classes::attributesChanged();
    if (!subclass->attributes || hashtab_storeflags(subclass->attributes, keys[i], clone, 0) != 0)
      freeobject(clone);
    zel::classes::attributesChanged();
  }
  sysmem_freeptr(keys);
}

// Whether the class pending on this thread already derives from c: a
// construction further down the chain is in progress.
bool derivesFrom(const t_class *pending, const t_class *c) {
  for (const t_class *s = pending ? pending->superclass : nullptr; s; s = s->superclass)
    if (s == c) return true;
  return false;
}

}  // namespace

extern "C" {

t_zel_err class_subclass(t_class *superclass, t_class *subclass) {
  if (!superclass || !subclass) return KERR_BADPTR;
  subclass->superclass = superclass;
  subclass->short_header = superclass->short_header;
  subclass->no_inlet = superclass->no_inlet;
  subclass->flags = superclass->flags;
  subclass->obex_offset = superclass->obex_offset;
  if (subclass->constructor && !subclass->constructor->function && superclass->constructor)
    subclass->constructor->function = superclass->constructor->function;
  if (!subclass->destructor) subclass->destructor = superclass->destructor;
  if (void *fun = class_extra_lookup(superclass, ps_originalfreefun))
    class_extra_storeflags(subclass, ps_originalfreefun, static_cast<t_object *>(fun), 0);
  inheritMethods(superclass, subclass);
  inheritAttributes(superclass, subclass);
  return KERR_NONE;
}

void *class_super_construct(t_class *c, ...) {
  void *a[8];
  va_list ap;
  va_start(ap, c);
  zel::readPointerArgs(ap, a, 8);
  va_end(ap);
  return class_super_construct_imp(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void *class_super_construct_imp(t_class *c, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6,
                                void *a7, void *a8) {
  if (!c || !c->superclass) return nullptr;
  t_class *&pending = zel::object::inheritanceClass();
  t_class *was = pending;
  // A subclass further down already waits; it stays the one allocated, and
  // once allocation took it, it must not be put back.
  bool deeper = derivesFrom(was, c);
  if (!deeper) pending = c;
  t_class *superclass = class_findbyname(class_namespace(c->superclass), c->superclass->name);
  method ctor = superclass && superclass->constructor ? superclass->constructor->function : nullptr;
  void *made = ctor ? invoke(ctor, a1, a2, a3, a4, a5, a6, a7, a8) : nullptr;
  if (!deeper) pending = was;
  return made;
}

t_zel_err object_class_stack_set(t_object *x, t_class *c) {
  if (!x) return KERR_GENERIC;
  stackSet(x, c);
  return KERR_NONE;
}

void *object_super_method(t_object *x, t_symbol *s, ...) {
  void *a[8];
  va_list ap;
  va_start(ap, s);
  zel::readPointerArgs(ap, a, 8);
  va_end(ap);
  return object_super_method_imp(x, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void *object_super_method_imp(t_object *x, t_symbol *s, void *a1, void *a2, void *a3, void *a4, void *a5,
                              void *a6, void *a7, void *a8) {
  if (!isLive(x)) return nullptr;
  t_class *superclass = currentClass(x)->superclass;
  method f = methodOf(superclass, s);
  if (!f) {
    object_error(x, "object_super_method: no super class or method for %s", text(s));
    return nullptr;
  }
  t_class *previous = stackGet(x);
  stackSet(x, superclass);
  void *result = invoke(f, x, a1, a2, a3, a4, a5, a6, a7, a8);
  stackSet(x, previous);
  return result;
}

void *object_this_method(t_object *x, t_symbol *s, ...) {
  void *a[8];
  va_list ap;
  va_start(ap, s);
  zel::readPointerArgs(ap, a, 8);
  va_end(ap);
  return object_this_method_imp(x, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void *object_this_method_imp(t_object *x, t_symbol *s, void *a1, void *a2, void *a3, void *a4, void *a5,
                             void *a6, void *a7, void *a8) {
  if (!isLive(x)) return nullptr;
  method f = methodOf(currentClass(x), s);
  if (!f) {
    object_error(x, "object_this_method: no method for %s", text(s));
    return nullptr;
  }
  return invoke(f, x, a1, a2, a3, a4, a5, a6, a7, a8);
}

method object_super_getmethod(t_object *x, t_symbol *s) {
  if (!isLive(x)) return asMethod(method_false);
  if (method f = methodOf(currentClass(x)->superclass, s)) return f;
  object_error(x, "object_super_method: no super class or method for %s", text(s));
  return asMethod(method_false);
}

}  // extern "C"

namespace {

t_object *methodObject(t_class *c, t_symbol *selector) {
  t_object *table = nullptr, *mo = nullptr;
  if (!c || !c->extra || hashtab_lookup(c->extra, ps_methods, &table) != KERR_NONE || !table) return nullptr;
  return hashtab_lookup(reinterpret_cast<t_hashtab *>(table), selector, &mo) == KERR_NONE ? mo : nullptr;
}

void addText(t_object *mo, const char *name, const char *text, bool quote) {
  if (!mo || !text) return;
  object_addattr(mo, attribute_new_sym(name, ps_symbol, 0, gensym(quote ? mayquote(text) : text)));
}

}  // namespace

extern "C" {

t_zel_err class_addtransform(t_class *c, method fn, const char *name, const char *enabler, const char *label,
                             const char *transform) {
  if (!c || !name) return KERR_BADPTR;
  t_zel_err err = class_addmethod(c, fn ? fn : reinterpret_cast<method>(object_transform_parse), name,
                                  atomtype_cant, 0);
  if (err != KERR_NONE) return err;
  t_object *mo = methodObject(c, gensym(name));
  addText(mo, "transform", transform, true);
  addText(mo, "transformlabel", label, true);
  addText(mo, "transformenabler", enabler, false);
  return KERR_NONE;
}

void object_transform_parse(t_object *x, t_symbol *selector, t_dictionary **d) {
  if (!d) return;
  *d = nullptr;
  t_object *mo = x ? methodObject(object_class(x), selector) : nullptr;
  if (!mo || !object_attr_get(mo, ps_transform)) return;
  t_symbol *stored = object_attr_getsym(mo, ps_transform);
  std::string text = stored ? stored->s_name : "";
  // Kept quoted as box text is; the dictionary reads what the quotes hold.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  // The text is a dictionary's text, never a format.
  if (!text.empty()) *d = dictionary_sprintf("%s", text.c_str());
}

}  // extern "C"
