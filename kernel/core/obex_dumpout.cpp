// The dump outlet: an outlet object kept in the extension store under
// "dumpout", through which attribute values and other replies leave an
// object, and the "get<name>" methods that send one attribute's value there.

#include <cstdio>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/hashtab.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// "get" and an attribute name of at most this many characters.
constexpr size_t kNameBytes = 256;

}  // namespace

extern "C" {

t_zel_err object_obex_dumpout(void *x, t_symbol *s, long count, t_atom *atoms) {
  t_object *outlet = nullptr;
  t_zel_err err = object_obex_lookup(x, ps_dumpout, &outlet);
  if (err != KERR_NONE || !outlet) return err;
  return (t_zel_err)(t_ptr_int)outlet_anything(outlet, s, (short)count, atoms);
}

t_zel_err class_dumpout_wrap(t_class *c) {
  if (!c || !c->attributes) return KERR_GENERIC;
  hashtab_objfunall(c->attributes, zel::asMethod(class_dumpout_wrap_fn), c);
  return KERR_NONE;
}

t_zel_err class_dumpout_wrap_fn(t_object *attr, t_class *c) {
  auto *name = static_cast<t_symbol *>(object_method(attr, ps_getname));
  if (!name || !object_method(attr, ps_usercanget)) return KERR_NONE;
  char selector[kNameBytes];
  std::snprintf(selector, sizeof selector, "get%s", name->s_name);
  class_addmethod(c, zel::asMethod(object_attr_dumpout), selector, atomtype_gimme, 0);
  return KERR_NONE;
}

t_zel_err object_attr_dumpout(void *x, t_symbol *s, long, t_atom *) {
  if (!s || std::strlen(s->s_name) <= 3 || std::strncmp(s->s_name, "get", 3) != 0) return KERR_GENERIC;
  char name[kNameBytes];
  std::snprintf(name, sizeof name, "%s", s->s_name + 3);
  t_symbol *attr = gensym(name);
  long count = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof(x, attr, &count, &atoms) != KERR_NONE) {
    sysmem_freeptr(atoms);
    return KERR_GENERIC;
  }
  object_method(x, ps_dumpout, attr, (void *)(t_ptr_int)count, atoms);
  sysmem_freeptr(atoms);
  return KERR_NONE;
}

}  // extern "C"
