// Calls with atoms: a method called by selector with a list of atoms and an
// optional result atom, and the typed call that turns converted atoms into a
// native call. The typed call picks one of a fixed set of call shapes by the
// arguments' kinds (integer-class words or doubles); it never builds an
// argument frame at run time.

#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/typedmess.h"

namespace {

using zel::invoke;

// Shapes a typed call supports: any mix of integer-class and float
// arguments up to this many, and integer-class arguments alone up to seven
// (a method record holds at most seven types).
constexpr long kMixedArguments = 4;
constexpr long kIntegerArguments = 7;

// Calls f with the object (when WithObject) and the atoms as 64-bit words
// or doubles, each argument's kind read at run time; Depth bounds the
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

// One hexadecimal digit per argument, the first in the lowest: 2 for a
// float, 1 for any other kind.
unsigned long patternOf(long count, const t_atom *av, bool &floats) {
  unsigned long pattern = 0;
  floats = false;
  for (long i = count - 1; i >= 0; --i) {
    bool isFloat = av[i].a_type == atomtype_float;
    floats = floats || isFloat;
    pattern = pattern * 16 + (isFloat ? 2 : 1);
  }
  return pattern;
}

template <bool WithObject>
void *typedCall(method f, void *x, t_symbol *s, long count, const t_atom *av) {
  if (count == 0) {
    if constexpr (WithObject)
      return invoke(f, x);
    else
      return invoke(f);
  }
  bool floats = false;
  unsigned long pattern = count > 0 ? patternOf(count, av, floats) : 0;
  if (count > 0 && count <= kMixedArguments) return callShape<WithObject, kMixedArguments, true>(f, x, av, count);
  if (count > 0 && count <= kIntegerArguments && !floats)
    return callShape<WithObject, kIntegerArguments, false>(f, x, av, count);
  error("%s: %d: unknown argument combination", s ? s->s_name : "", (int)pattern);
  return nullptr;
}

void clearResult(t_atom *result) {
  if (!result) return;
  result->a_type = atomtype_nothing;
  result->a_w.w_long = 0;
}

// Calls a looked-up record by its calling convention (the result atom is
// already cleared).
t_zel_err callRecord(t_object *x, t_messlist *m, t_symbol *s, long count, t_atom *atoms, t_atom *result) {
  int first = (unsigned char)m->argtypes[0];
  if (first == atomtype_gimme || (first >= atomtype_defer && first <= atomtype_usurp_low)) {
    invoke(m->function, x, s, count, atoms, result);
    return KERR_NONE;
  }
  if (first == atomtype_cant) return KERR_GENERIC;
  if (first == atomtype_gimmeback) {
    if (!result) return KERR_GENERIC;
    return (t_zel_err)(t_ptr_int)invoke(m->function, x, s, count, atoms, result);
  }
  typedmess_fun(x, m, s, count, atoms);
  return KERR_NONE;
}

bool callable(const t_object *x, t_symbol *s) {
  if (x && x->o_messlist) return true;
  warn("method %s called on invalid object", s ? s->s_name : "");
  return false;
}

}  // namespace

void *ob_funcall(method f, void *x, t_symbol *s, long count, const t_atom *args) {
  return typedCall<true>(f, x, s, count, args);
}

void *funcall(method f, t_symbol *s, long count, const t_atom *args) {
  return typedCall<false>(f, nullptr, s, count, args);
}

extern "C" {

t_zel_err object_method_typed(void *x, t_symbol *s, long count, t_atom *atoms, t_atom *result) {
  if (!s) {
    if (count <= 0 || !atoms) {
      warn("trying to call NULL method");
      return KERR_GENERIC;
    }
    if (atoms[0].a_type == atomtype_sym) {
      s = atoms[0].a_w.w_sym;
      ++atoms;
      --count;
    } else {
      s = ps_list;
    }
  }
  auto *ob = static_cast<t_object *>(x);
  if (!callable(ob, s)) return KERR_GENERIC;
  t_messlist *m = typedmess_lookup(ob, s, 0);
  clearResult(result);
  if (!m) return KERR_GENERIC;
  return callRecord(ob, m, s, count, atoms, result);
}

t_zel_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, long count, t_atom *atoms,
                                 t_atom *result) {
  clearResult(result);
  auto *ob = static_cast<t_object *>(x);
  if (!m) return KERR_GENERIC;
  // A null receiver would be taken for a constructor call.
  if (!callable(ob, s)) return KERR_GENERIC;
  return callRecord(ob, m, s, count, atoms, result);
}

}  // extern "C"
