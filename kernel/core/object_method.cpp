// Direct method calls by selector with pointer-sized arguments, and the
// look-ups that hand out a method's function for repeated calls. A new-style
// object (its class made by class_new) is served by its methods, then its
// attribute names, then the object its "decorator" forwards to; an old-style
// one by its methods, then, for a generic object box, the object the box
// holds. No locks: class tables are read as they stand.

#include "zel/object_method.h"

#include "kernel/core/class_internal.h"
#include "kernel/core/object_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/zelcore_interface.h"

namespace {

using zel::asMethod;
using zel::invoke;
using zel::classes::fromObject;
using zel::classes::isNewStyle;

// Only object_getmethod formats a selector that may be null; the other entry points that report a
// name refuse null first.
const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

// Without a method table nothing can be called; a new-style object that
// lost its magic word was freed (an old-style one is told apart later, as
// its calls report differently).
bool callable(const t_object *ob) {
  return ob && ob->o_messlist && (ob->o_magic == OBJECT_MAGIC || !isNewStyle(ob));
}

// The object's "decorator" method, or null.
t_messlist *decoratorOf(t_object *ob) {
  t_messlist *m = object_mess(ob, ps_decorator);
  // The shared non-method record and a record without a function both count as having no
  // decorator.
  return m && m != typedmess_nonmethod() && m->function ? m : nullptr;
}

// The decorator gets the object and the selector and answers with the object to forward to, or
// null for none.
void *decorated(t_object *ob, t_messlist *decorator, t_symbol *s) { return invoke(decorator->function, ob, s); }

// The attribute goes in ahead of the caller's arguments, so the caller's a[0] reaches the accessor
// as its third argument. A zero get means a setter ran, and clients then hear of the change. The
// watch must open before the call: the setter may free the object, and notifying it afterwards
// would touch freed memory.
void *callAccessor(t_object *ob, method accessor, t_object *attr, t_atom_long get, void *const *a) {
  zel::object::FreeWatch watch(ob);
  void *r = invoke(accessor, ob, attr, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  if (!get && !watch.freed()) object_notify(ob, ps_attr_modified, attr);
  return r;
}

// The first match wins, so a method hides an attribute of the same name, and either hides the
// decorator.
void *callNewStyle(t_object *ob, t_symbol *s, void *const *a) {
  if (t_messlist *m = object_mess(ob, s)) return invoke(m->function, ob, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  t_object *attr = nullptr;
  t_atom_long get = 0;
  if (method accessor = object_attr_method(ob, s, &attr, &get)) return callAccessor(ob, accessor, attr, get, a);
  if (t_messlist *decorator = decoratorOf(ob)) {
    void *target = decorated(ob, decorator, s);
    // The target goes through the full entry point, so it is checked again and may itself forward
    // further.
    return target ? object_method_imp(target, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]) : nullptr;
  }
  // Reached only without a decorator: one that answers null has already ended the call above.
  if (s == ps_getvalueof && a[0] && a[1])
    return (void *)(t_ptr_int)object_getvalueof_default(ob, static_cast<long *>(a[0]), static_cast<t_atom **>(a[1]));
  return nullptr;
}

void *callOldStyle(t_object *ob, t_symbol *s, void *const *a) {
  // Tested before the magic word, so "free" reaches freeobject even when that word does not match.
  if (s == ps_free) {
    freeobject(ob);
    return nullptr;
  }
  if (ob->o_magic != OBJECT_MAGIC) {
    bug("zgetfn (%s): corrupt object", s->s_name);
    return nullptr;
  }
  if (method f = getfn_shared(ob, s)) return invoke(f, ob, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  // A generic object box answers for the object it holds.
  if (!zelcore_isnewex(ob)) return nullptr;
  t_object *held = zelcore_jbox_get_object(ob);
  // A box that names itself as its held object would otherwise recurse without end.
  if (!held || held == ob) return nullptr;
  return object_method_imp(held, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

method newStyleGetmethod(t_object *ob, t_symbol *s) {
  t_class *c = fromObject(ob);
  if (c->methods) {
    if (s == ps_free) return asMethod(object_free);
    t_messlist *m = class_fastmess(c, s);
    // A class entry that is method_false counts as absent, so the search goes on to attributes and
    // the decorator.
    if (m && m->function && m->function != asMethod(method_false)) return m->function;
  }
  if (method accessor = object_attr_method(ob, s, nullptr, nullptr)) return accessor;
  if (t_messlist *decorator = decoratorOf(ob)) {
    if (void *target = decorated(ob, decorator, s)) return egetfn(static_cast<t_object *>(target), s);
  }
  return asMethod(method_false);
}

method newStyleDirect(t_object *ob, t_symbol *s) {
  if (t_messlist *m = object_mess(ob, s)) return m->function;
  // An accessor expects the attribute as its second argument, which a caller holding only the
  // function does not have, so nullfn is handed out instead.
  if (object_attr_method(ob, s, nullptr, nullptr)) {
    warn("not allowed to get attr method %s with object_method_get", s->s_name);
    return asMethod(nullfn);
  }
  if (t_messlist *decorator = decoratorOf(ob)) {
    void *target = decorated(ob, decorator, s);
    // This function belongs to the target and must be called on it, not on ob;
    // object_method_direct_getobject gives that object.
    return target ? egetfn(static_cast<t_object *>(target), s) : asMethod(nullfn);
  }
  if (s == ps_getvalueof) warn("not allowed to get getvalueof method %s with object_method_get", s->s_name);
  return asMethod(nullfn);
}

}  // namespace

// Only method_false becomes null. The nullfn that object_getmethod gives for a corrupt old-style
// object passes through as a non-null function.
method my_object_getmethod(void *x, t_symbol *s) {
  method f = object_getmethod(x, s);
  return f == asMethod(method_false) ? nullptr : f;
}

extern "C" {

void *object_method(void *x, t_symbol *s, ...) {
  void *a[8];
  va_list ap;
  va_start(ap, s);
  // No argument count is known here, so all eight words are read and passed on.
  zel::readPointerArgs(ap, a, 8);
  va_end(ap);
  return object_method_imp(x, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void *object_method_imp(void *x, void *sel, void *a1, void *a2, void *a3, void *a4, void *a5,
                        void *a6, void *a7, void *a8) {
  auto *s = static_cast<t_symbol *>(sel);
  // Comes before the object check, whose warning reads the selector's name.
  if (!s) {
    warn("trying to call NULL method");
    return nullptr;
  }
  auto *ob = static_cast<t_object *>(x);
  if (!callable(ob)) {
    warn("method %s called on invalid object", s->s_name);
    return nullptr;
  }
  void *const args[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
  return isNewStyle(ob) ? callNewStyle(ob, s, args) : callOldStyle(ob, s, args);
}

// A miss on a new-style object gives method_false, while an old-style one returns what
// getfn_shared finds. The object held by a box is not searched here, unlike in object_method_imp.
method object_getmethod(void *x, t_symbol *s) {
  auto *ob = static_cast<t_object *>(x);
  if (!callable(ob)) return asMethod(method_false);
  if (isNewStyle(ob)) return newStyleGetmethod(ob, s);
  if (s == ps_free) return asMethod(freeobject);
  if (ob->o_magic != OBJECT_MAGIC) {
    bug("zgetfn (%s): corrupt object", text(s));
    return asMethod(nullfn);
  }
  return getfn_shared(ob, s);
}

method object_method_direct_getmethod(void *x, t_symbol *s) {
  if (!s) {
    warn("trying to call NULL method");
    return asMethod(nullfn);
  }
  auto *ob = static_cast<t_object *>(x);
  if (!callable(ob)) {
    warn("method %s called on invalid object", s->s_name);
    return asMethod(nullfn);
  }
  if (isNewStyle(ob)) return newStyleDirect(ob, s);
  if (ob->o_magic != OBJECT_MAGIC) {
    bug("egetfn (%s): corrupt object", s->s_name);
    return asMethod(nullfn);
  }
  method f = getfn_shared(ob, s);
  return f ? f : asMethod(nullfn);
}

// Pairs with object_method_direct_getmethod and must follow the same order of look-ups. For an
// object_reference r to y, a selector r lacks gives y, while "decorator" gives r itself.
void *object_method_direct_getobject(void *x, t_symbol *s) {
  auto *ob = static_cast<t_object *>(x);
  if (!callable(ob) || !isNewStyle(ob)) return x;
  t_messlist *decorator = decoratorOf(ob);
  if (!decorator || object_attr_method(ob, s, nullptr, nullptr) || object_mess(ob, s)) return x;
  return decorated(ob, decorator, s);
}

void *method_true(void *) { return (void *)1; }

// Its address also marks "no such method" in object_getmethod, so a method registered with this
// function looks absent there.
void *method_false(void *) { return nullptr; }

}  // extern "C"
