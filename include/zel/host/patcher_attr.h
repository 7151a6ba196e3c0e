// What the attribute getters and class set-ups of the patcher library
// share with the rest of the program: a getter's answer atoms, and adding
// an attribute at an offset of the object's record.
#pragma once

#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::patcher::attrs {

inline t_atom *out(long *ac, t_atom **av, long n) {
  char made = 0;
  return atom_alloc_array(n, ac, av, &made) == 0 ? *av : nullptr;
}

inline t_zel_err outObject(long *ac, t_atom **av, t_object *o) {
  t_atom *a = out(ac, av, 1);
  if (!a) return KERR_OUTOFMEM;
  atom_setobj(a, o);
  return KERR_NONE;
}

inline t_zel_err outLong(long *ac, t_atom **av, t_atom_long v) {
  t_atom *a = out(ac, av, 1);
  if (!a) return KERR_OUTOFMEM;
  atom_setlong(a, v);
  return KERR_NONE;
}

inline t_zel_err outDoubles(long *ac, t_atom **av, const double *v, long n) {
  t_atom *a = out(ac, av, n);
  if (!a) return KERR_OUTOFMEM;
  for (long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  return KERR_NONE;
}

inline t_object *addAttr(t_class *c, const char *name, const char *type, long flags, method get, method set,
                  long offset) {
  t_object *a = attr_offset_new(name, gensym(type), flags, get, set, offset);
  class_addattr(c, a);
  return a;
}

inline t_object *addArray(t_class *c, const char *name, long size, long flags, method get, method set, long offset) {
  t_object *a = attr_offset_array_new(name, ps_float64, size, flags, get, set, 0, offset);
  class_addattr(c, a);
  return a;
}

}  // namespace zel::patcher::attrs
