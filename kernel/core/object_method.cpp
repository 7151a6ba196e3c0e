// Direct method calls by selector and the typed call of converted atoms.
// No locks: class tables are read as they stand.
//
// A first form: attribute names as selectors come with the attribute
// family, and generic object boxes with the patcher.

#include "zel/object_method.h"

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;
using zel::invoke;
using zel::classes::fromObject;
using zel::classes::isNewStyle;

// Shapes a typed call supports: any mix of integer-class and float
// arguments up to this many, and integer-class arguments alone up to seven.
constexpr long kMixedArguments = 4;
constexpr long kIntegerArguments = 7;

t_symbol *sym(const char *text) { return gensym(text); }

// Calls f with the object (when WithObject) and the atoms as 64-bit words
// or doubles, each argument's type chosen at run time; Depth bounds the
// number of arguments so that every shape is one instantiation.
template <bool WithObject, int Depth, bool Floats, typename... A>
void *callShape(method f, void *x, const t_atom *av, long count, A... args) {
  constexpr long have = (long)sizeof...(A);
  if (have == count) {
    if constexpr (WithObject)
      return invoke(f, x, args...);
    else
      return invoke(f, args...);
  }
  if constexpr (Depth > 0) {
    const t_atom &a = av[have];
    if constexpr (Floats) {
      if (a.a_type == atomtype_float)
        return callShape<WithObject, Depth - 1, Floats>(f, x, av, count, args..., (double)a.a_w.w_float);
    }
    return callShape<WithObject, Depth - 1, Floats>(f, x, av, count, args..., (t_atom_long)a.a_w.w_long);
  } else {
    return nullptr;
  }
}

template <bool WithObject>
void *typedCall(method f, void *x, t_symbol *s, long count, const t_atom *av) {
  if (count == 0) {
    if constexpr (WithObject)
      return invoke(f, x);
    else
      return invoke(f);
  }
  long pattern = 0;
  bool floats = false;
  for (long i = count - 1; i >= 0 && count > 0; --i) {
    bool isFloat = av[i].a_type == atomtype_float;
    floats = floats || isFloat;
    pattern = pattern * 16 + (isFloat ? 2 : 1);
  }
  if (count > 0 && count <= kMixedArguments)
    return callShape<WithObject, kMixedArguments, true>(f, x, av, count);
  if (count > 0 && count <= kIntegerArguments && !floats)
    return callShape<WithObject, kIntegerArguments, false>(f, x, av, count);
  error("%s: %d: unknown argument combination", s ? s->s_name : "", count < 0 ? 0 : (int)pattern);
  return nullptr;
}

// The object a "decorator" method forwards the selector to, or null.
void *decorated(void *x, t_symbol *s) {
  t_messlist *m = class_fastmess(fromObject(x), sym("decorator"));
  if (!m || !m->function) return nullptr;
  return invoke(m->function, x, s);
}

void *callOldStyle(void *x, t_symbol *s, void *const *a) {
  if (s == sym("free")) {
    freeobject(static_cast<t_object *>(x));
    return nullptr;
  }
  if (static_cast<t_object *>(x)->o_magic != OBJECT_MAGIC) {
    error("zgetfn (%s): corrupt object", s->s_name);
    return nullptr;
  }
  method f = getfn_shared(static_cast<t_object *>(x), s);
  return f ? invoke(f, x, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]) : nullptr;
}

}  // namespace

void *ob_funcall(method f, void *x, t_symbol *s, long count, const t_atom *args) {
  return typedCall<true>(f, x, s, count, args);
}

void *funcall(method f, t_symbol *s, long count, const t_atom *args) {
  return typedCall<false>(f, nullptr, s, count, args);
}

method my_object_getmethod(void *x, t_symbol *s) {
  method f = object_getmethod(x, s);
  return f == asMethod(method_false) ? nullptr : f;
}

extern "C" {

void *object_method(void *x, t_symbol *s, ...) {
  void *a[8];
  va_list ap;
  va_start(ap, s);
  zel::readPointerArgs(ap, a, 8);
  va_end(ap);
  return object_method_imp(x, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void *object_method_imp(void *x, void *sel, void *a1, void *a2, void *a3, void *a4, void *a5,
                        void *a6, void *a7, void *a8) {
  auto *s = static_cast<t_symbol *>(sel);
  if (!s) {
    warn("trying to call NULL method");
    return nullptr;
  }
  auto *ob = static_cast<t_object *>(x);
  // A freed object keeps its method pointer but not its magic word.
  if (!ob || !ob->o_messlist || (ob->o_magic != OBJECT_MAGIC && isNewStyle(ob))) {
    warn("method %s called on invalid object", s->s_name);
    return nullptr;
  }
  void *const args[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
  if (!isNewStyle(ob)) return callOldStyle(x, s, args);
  if (t_messlist *m = object_mess(ob, s)) return invoke(m->function, x, a1, a2, a3, a4, a5, a6, a7, a8);
  if (class_fastmess(fromObject(ob), sym("decorator"))) {
    void *target = decorated(x, s);
    return target ? object_method_imp(target, s, a1, a2, a3, a4, a5, a6, a7, a8) : nullptr;
  }
  if (s == sym("getvalueof") && a1 && a2)
    return (void *)(t_ptr_int)object_getvalueof_default(ob, static_cast<long *>(a1), static_cast<t_atom **>(a2));
  return nullptr;
}

method object_getmethod(void *x, t_symbol *s) {
  auto *ob = static_cast<t_object *>(x);
  if (!ob || !ob->o_messlist) return asMethod(method_false);
  if (!isNewStyle(ob)) {
    if (s == sym("free")) return asMethod(freeobject);
    if (ob->o_magic != OBJECT_MAGIC) {
      error("zgetfn (%s): corrupt object", s ? s->s_name : "");
      return asMethod(nullfn);
    }
    return getfn_shared(ob, s);
  }
  t_class *c = fromObject(ob);
  if (c->methods) {
    if (s == sym("free")) return asMethod(object_free);
    t_messlist *m = class_fastmess(c, s);
    if (m && m->function && m->function != asMethod(method_false)) return m->function;
  }
  if (class_fastmess(c, sym("decorator"))) {
    if (void *target = decorated(x, s)) return egetfn(static_cast<t_object *>(target), s);
  }
  return asMethod(method_false);
}

void *method_true(void *) { return (void *)1; }

void *method_false(void *) { return nullptr; }

}  // extern "C"
