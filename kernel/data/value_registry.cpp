// The registries of named array, text and dictionary values: a name space
// of the object registry each, look-ups that hold what they find, and the
// conversions of nested values into atoms that can leave an object. The
// data objects build their boxes on these; the kernel's senders use them.

#include "zel/value_registry.h"

#include <cstring>
#include <new>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/data/string_internal.h"
#include "kernel/data/value_registry_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

bool isArray(t_object *o) { return o && object_classname(o) == ps_atomarray; }
bool isDictionary(t_object *o) { return o && object_classname(o) == ps_dictionary; }
bool isText(t_object *o) { return o && zel::string::isKernelString(o); }

t_object *registerIn(const char *where, t_object *x, t_symbol **name) {
  if (!x || !name) return nullptr;
  if (!*name || *name == ps_) *name = symbol_unique();
  return static_cast<t_object *>(object_register(gensym(where), *name, x));
}

t_symbol *nameIn(const char *where, t_object *x) {
  t_symbol *s = nullptr, *name = nullptr;
  if (!x || object_findregisteredbyptr(&s, &name, x) != KERR_NONE) return nullptr;
  return s == gensym(where) ? name : nullptr;
}

using Kind = bool (*)(t_object *);

// The value of the kind under the name, with one more reference; the
// registry's lock keeps it from going between the look-up and the retain.
t_object *findRetain(const char *where, t_symbol *name, Kind kind) {
  if (!name) return nullptr;
  auto *o = static_cast<t_object *>(object_findregistered(gensym(where), name));
  if (!kind(o) || object_retain(o) != KERR_NONE) return nullptr;
  return o;
}

t_object *findClone(const char *where, t_symbol *name, Kind kind) {
  t_object *o = findRetain(where, name, kind);
  if (!o) return nullptr;
  t_object *copy = object_clone(o);
  freeobject(o);
  return copy;
}

// The "obj:" name of a value registered in the space; when the registry
// cannot make one (the registration failed), an error and the name built
// from its parts all the same.
t_symbol *singleSymbol(t_symbol *where, t_symbol *name) {
  if (t_symbol *s = reg_object_singlesym(where, name)) return s;
  error("could not create registered object single symbol for %s", name->s_name);
  std::string text = std::string("obj:") + where->s_name + ":" + name->s_name;
  // Out of memory for the symbol table too: the bare name still finds the object.
  t_symbol *s = gensym(text.c_str());
  return s ? s : name;
}

void textToSymbol(t_atom &a) {
  auto *s = reinterpret_cast<t_string *>(a.a_w.w_obj);
  t_symbol *text;
  {
    zel::sys::RwHold read(zel::string::lockOf(s), zel::sys::RwHold::Read);
    const char *p = string_getptr(s);
    text = gensym(p ? p : "");
  }
  freeobject(a.a_w.w_obj);
  atom_setsym(&a, text);
}

}  // namespace

namespace zel::values {

t_symbol *spaceOf(t_object *x) {
  if (!x) return nullptr;
  if (isDictionary(x)) return ps_dictionary;
  if (isArray(x)) return ps_array;
  if (zel::string::isKernelString(x)) return ps_string;
  return nullptr;
}

t_zel_err cloneAtomsReducing(t_atomarray *x, long *count, t_atom **atoms, std::vector<t_object *> *made) {
  if (!x || !count || !atoms) return KERR_GENERIC;
  *count = 0;
  *atoms = nullptr;
  if (atomarray_getsize(x) == 0) return KERR_NONE;
  if (atomarray_cloneatoms(x, count, atoms) != KERR_NONE) return KERR_GENERIC;
  for (long i = 0; i < *count; ++i) {
    t_atom &a = (*atoms)[i];
    if (a.a_type != atomtype_obj) continue;
    auto *o = static_cast<t_object *>(a.a_w.w_obj);
    if (o && zel::string::isKernelString(o)) {
      textToSymbol(a);
    } else if (isArray(o) || isDictionary(o)) {
      dictobj_atom_safety_flags(&a, 1);
      if (made) {
        try {
          made->push_back(o);
        } catch (const std::bad_alloc &) {
          // Kept by the registry, as for any other caller.
          continue;
        }
      }
      freeobject(o);  // the copy's own reference; the registry keeps the clone
    } else {
      if (o) freeobject(o);
      atom_setsym(&a, ps_bracket_other_object);
    }
  }
  return KERR_NONE;
}

t_zel_err toAtomList(t_symbol *name, long *count, t_atom **atoms, std::vector<t_object *> *made) {
  if (!name || !count || !atoms) return KERR_GENERIC;
  t_object *o = findRetain("array", name, isArray);
  if (!o) return KERR_GENERIC;
  t_zel_err err = cloneAtomsReducing(reinterpret_cast<t_atomarray *>(o), count, atoms, made);
  freeobject(o);
  return err == KERR_NONE ? KERR_NONE : KERR_GENERIC;
}

}  // namespace zel::values

extern "C" {

t_object *arrayobj_register(t_object *x, t_symbol **name) { return registerIn("array", x, name); }
t_object *stringobj_register(t_object *x, t_symbol **name) { return registerIn("string", x, name); }
t_object *dictobj_register(t_object *x, t_symbol **name) { return registerIn("dictionary", x, name); }

t_zel_err arrayobj_unregister(t_object *x) { return object_unregister(x); }
t_zel_err stringobj_unregister(t_object *x) { return object_unregister(x); }
t_zel_err dictobj_unregister(t_object *x) { return object_unregister(x); }

t_symbol *arrayobj_namefromptr(t_object *x) { return nameIn("array", x); }
t_symbol *stringobj_namefromptr(t_object *x) { return nameIn("string", x); }
t_symbol *dictobj_namefromptr(t_object *x) { return nameIn("dictionary", x); }

t_object *arrayobj_findregistered_retain(t_symbol *name) { return findRetain("array", name, isArray); }
t_object *dictobj_findregistered_retain(t_symbol *name) { return findRetain("dictionary", name, isDictionary); }
t_object *stringobj_findregistered_retain(t_symbol *name) { return findRetain("string", name, isText); }

void arrayobj_release(t_object *x) {
  if (x) object_release(x);
}
void dictobj_release(t_object *x) {
  if (x) object_release(x);
}
void stringobj_release(t_object *x) {
  if (x) object_release(x);
}

t_object *arrayobj_findregistered_clone(t_symbol *name) { return findClone("array", name, isArray); }
t_object *dictobj_findregistered_clone(t_symbol *name) { return findClone("dictionary", name, isDictionary); }
t_object *stringobj_findregistered_clone(t_symbol *name) { return findClone("string", name, isText); }

t_zel_err arrayobj_cloneatoms_reducing(t_atomarray *x, long *count, t_atom **atoms) {
  return zel::values::cloneAtomsReducing(x, count, atoms, nullptr);
}

t_zel_err arrayobj_toatomlist(t_symbol *name, long *count, t_atom **atoms) {
  return zel::values::toAtomList(name, count, atoms, nullptr);
}

t_zel_err stringobj_toatomlist(t_symbol *name, long *count, t_atom **atoms) {
  if (!name || !count || !atoms) return KERR_GENERIC;
  t_object *o = findRetain("string", name, isText);
  if (!o) return KERR_GENERIC;
  t_zel_err err = atom_alloc(count, atoms, nullptr);
  if (err == KERR_NONE) {
    auto *s = reinterpret_cast<t_string *>(o);
    zel::sys::RwHold read(zel::string::lockOf(s), zel::sys::RwHold::Read);
    const char *text = string_getptr(s);
    atom_setsym(*atoms, gensym(text ? text : ""));
    *count = 1;
  }
  object_release(o);
  return err;
}

long dictobj_atom_safety(t_atom *a) { return dictobj_atom_safety_flags(a, 0); }

long dictobj_atom_safety_flags(t_atom *a, long flags) {
  if (!a || a->a_type != atomtype_obj) return 0;
  if (zel::values::spaceOf(static_cast<t_object *>(a->a_w.w_obj))) return dictobj_atom_safety_flags_regob(a, flags);
  atom_setsym(a, ps_bracket_other_object);
  return 1;
}

long dictobj_atom_safety_flags_regob(t_atom *a, long flags) {
  if (!a || a->a_type != atomtype_obj) return 1;
  auto *o = static_cast<t_object *>(a->a_w.w_obj);
  t_symbol *where = zel::values::spaceOf(o);
  if (!where) return 1;
  t_symbol *registeredIn = nullptr, *name = nullptr;
  if (object_findregisteredbyptr(&registeredIn, &name, o) == KERR_NONE && name) {
    if (flags == 1) object_retain(o);
    atom_setsym(a, singleSymbol(registeredIn ? registeredIn : where, name));
    return 0;
  }
  if (flags != 1) {
    std::string text = std::string(object_classname(o)->s_name) + "_object";
    atom_setsym(a, gensym(text.c_str()));
    return 0;
  }
  // Out of memory for even the fresh name: the atom gets the empty symbol
  // (a static one) and no hold.
  name = symbol_unique();
  if (!name) {
    error("could not name %s object", object_classname(o)->s_name);
    atom_setsym(a, ps_);
    return 1;
  }
  object_register(where, name, o);
  object_retain(o);
  atom_setsym(a, singleSymbol(where, name));
  return 0;
}

void dictobj_atom_release(t_atom *a) {
  if (!a || a->a_type != atomtype_obj) return;
  auto *o = static_cast<t_object *>(a->a_w.w_obj);
  if (isArray(o) || isDictionary(o)) object_release(o);
}

}  // extern "C"
