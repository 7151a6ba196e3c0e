// The registries of named array, text and dictionary values in their least
// form: a name space of the object registry each, and the conversions the
// kernel's senders need. The data objects build their boxes on these.

#include "zel/value_registry.h"

#include "kernel/data/string_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

t_symbol *space(const char *name) { return gensym(name); }

t_object *registerIn(const char *where, t_object *x, t_symbol **name) {
  if (!x || !name) return nullptr;
  if (!*name || *name == gensym("")) *name = symbol_unique();
  return static_cast<t_object *>(object_register(space(where), *name, x));
}

t_symbol *nameIn(const char *where, t_object *x) {
  t_symbol *s = nullptr, *name = nullptr;
  if (!x || object_findregisteredbyptr(&s, &name, x) != KERR_NONE) return nullptr;
  return s == space(where) ? name : nullptr;
}

// A nested value as the receiver of a converted list gets it.
void convertNested(t_atom &a) {
  t_object *o = static_cast<t_object *>(a.a_w.w_obj);
  if (!o) return;
  if (zel::string::isKernelString(o)) {
    auto *s = reinterpret_cast<t_string *>(o);
    zel::string::Guard read(s, zel::string::Guard::Read);
    const char *text = string_getptr(s);
    atom_setsym(&a, gensym(text ? text : ""));
  } else {
    object_retain(o);
  }
}

}  // namespace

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

t_zel_err arrayobj_toatomlist(t_symbol *name, long *count, t_atom **atoms) {
  if (!name || !count || !atoms) return KERR_GENERIC;
  auto *o = static_cast<t_object *>(object_findregistered(space("array"), name));
  t_atom probe;
  atom_setobj(&probe, o);
  if (!o || !atomisatomarray(&probe)) return KERR_GENERIC;
  *count = 0;
  *atoms = nullptr;
  if (atomarray_copyatoms(reinterpret_cast<t_atomarray *>(o), count, atoms) != KERR_NONE) return KERR_GENERIC;
  for (long i = 0; i < *count; ++i)
    if ((*atoms)[i].a_type == atomtype_obj) convertNested((*atoms)[i]);
  return KERR_NONE;
}

t_zel_err stringobj_toatomlist(t_symbol *name, long *count, t_atom **atoms) {
  if (!name || !count || !atoms) return KERR_GENERIC;
  auto *o = static_cast<t_object *>(object_findregistered(space("string"), name));
  if (!o || !zel::string::isKernelString(o)) return KERR_GENERIC;
  auto *one = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
  if (!one) return KERR_OUTOFMEM;
  auto *s = reinterpret_cast<t_string *>(o);
  {
    zel::string::Guard read(s, zel::string::Guard::Read);
    const char *text = string_getptr(s);
    atom_setsym(one, gensym(text ? text : ""));
  }
  *count = 1;
  *atoms = one;
  return KERR_NONE;
}

}  // extern "C"
