// Attributes and dictionaries: attribute arguments copied into a
// dictionary, a saved dictionary applied to an object (so that a freshly
// loaded object starts unmodified), keys that name no settable attribute
// reported, and the enabled items of enumerations kept per object.

#include <cstring>

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/attr_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/dictionary.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"
#include "zel/zelstring.h"

namespace {

t_symbol *parameterEnable() {
  return ps_parameter_enable;
}

t_symbol *enumKey() {
  return ps_enumenabled;
}

bool isClass(const t_atom &a, const char *name) {
  return a.a_type == atomtype_obj && a.a_w.w_obj && a.a_w.w_obj->o_magic == OBJECT_MAGIC &&
         object_classname(a.a_w.w_obj) == gensym(name);
}

// The value of an atom array: its atoms, strings turned into symbols in
// place, copied out under the array's lock so the setter runs unlocked.
void setFromArray(void *x, t_symbol *name, t_atomarray *array) {
  long n = 0;
  t_atom *copy = nullptr;
  {
    zel::sys::RwHold writing(zel::atomarray::lockOf(array), zel::sys::RwHold::Write);
    t_atom *own = nullptr;
    atomarray_getatoms(array, &n, &own);
    for (long i = 0; i < n && own; ++i) string_toatom(&own[i]);
    copy = n > 0 && own ? static_cast<t_atom *>(sysmem_newptr(n * (t_ptr_size)sizeof(t_atom))) : nullptr;
    if (copy) std::memcpy(copy, own, (size_t)n * sizeof(t_atom));
  }
  if (n > 0 && !copy) return;
  object_attr_setvalueof_imp(x, name, copy ? n : 0, copy, 0);
  sysmem_freeptr(copy);
}

void *applyEntry(t_dictionary_entry *entry, void *x) {
  t_symbol *key = dictionary_entry_getkey(entry);
  if (key == ps_style || key == parameterEnable()) return nullptr;
  t_object *attr = object_attr_get(x, key);
  if (!attr || (zel::attr::flagsOf(reinterpret_cast<t_attribute *>(attr)) & attrflag_box)) return nullptr;
  t_atom value;
  dictionary_entry_getvalue(entry, &value);
  if (isClass(value, "atomarray") && !object_attr_getlong(attr, ps_atomarray)) {
    setFromArray(x, key, reinterpret_cast<t_atomarray *>(value.a_w.w_obj));
    return nullptr;
  }
  if (value.a_type == atomtype_sym && !value.a_w.w_sym) {
    atom_setsym(&value, ps_);
  } else if (isClass(value, "string")) {
    const char *text = string_getptr(reinterpret_cast<t_string *>(value.a_w.w_obj));
    atom_setsym(&value, gensym(text ? text : ""));
  }
  object_attr_setvalueof_imp(x, key, 1, &value, 0);
  return nullptr;
}

void *checkEntry(t_dictionary_entry *entry, void *x) {
  t_symbol *key = dictionary_entry_getkey(entry);
  if (key == ps_pound_P || key == ps_hashparameter_prototype) return nullptr;
  t_object *attr = object_attr_get(x, key);
  bool settable = attr && object_method(attr, ps_usercanset) &&
                  !(zel::attr::flagsOf(reinterpret_cast<t_attribute *>(attr)) & attrflag_box);
  if (!settable) object_error(static_cast<t_object *>(x), "invalid attribute %s", key->s_name);
  return nullptr;
}

t_symbol *dictionaryGroup(const t_atom &a) {
  if (a.a_type != atomtype_sym || !a.a_w.w_sym) return nullptr;
  const char *text = a.a_w.w_sym->s_name;
  return text[0] == '@' && text[1] ? gensym(text + 1) : nullptr;
}

}  // namespace

t_zel_err object_attr_parameter_process(void *x, t_dictionary *d) {
  if (!object_attr_get(x, parameterEnable()) || !dictionary_hasentry(d, parameterEnable())) return KERR_NONE;
  long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_copyatoms(d, parameterEnable(), &n, &atoms) != 0) return KERR_GENERIC;
  t_zel_err err = object_attr_setvalueof_imp(x, parameterEnable(), n, atoms, 0);
  sysmem_freeptr(atoms);
  return err;
}

t_zel_err object_attr_getenumenabled(void *x, t_symbol *name, long *count, t_atom **atoms) {
  t_object *d = nullptr;
  object_obex_lookup(x, enumKey(), &d);
  if (!d) return KERR_GENERIC;
  return dictionary_copyatoms_ext(reinterpret_cast<t_dictionary *>(d), name, 1, count, atoms);
}

t_zel_err object_attr_setenumenabled(void *x, t_symbol *name, long count, t_atom *atoms) {
  t_object *found = nullptr;
  object_obex_lookup(x, enumKey(), &found);
  auto *d = reinterpret_cast<t_dictionary *>(found);
  if (!d) {
    if (!(d = dictionary_new_hashsize(0))) return KERR_GENERIC;
    if (object_obex_storeflags(x, enumKey(), reinterpret_cast<t_object *>(d), 0) != KERR_NONE) {
      freeobject(reinterpret_cast<t_object *>(d));
      return KERR_GENERIC;
    }
  }
  return dictionary_appendatoms_flags(d, name, count, atoms, 0);
}

extern "C" {

void attr_args_dictionary(t_dictionary *d, long count, t_atom *atoms) {
  long n = (short)count;
  if (!d || !atoms || n <= 0) return;
  long i = 0;
  while (i < n && !dictionaryGroup(atoms[i])) ++i;
  while (i < n) {
    t_symbol *name = dictionaryGroup(atoms[i]);
    long first = i + 1, end = first;
    while (end < n && !dictionaryGroup(atoms[end])) ++end;
    long values = end - first;
    if (values >= 2)
      dictionary_appendatoms_flags(d, name, values, &atoms[first], 0);
    else if (values == 1)
      dictionary_appendatom_flags(d, name, &atoms[first], 0);
    i = end;
  }
}

void attr_dictionary_process(void *x, t_dictionary *d) {
  if (!x || !d) return;
  dictionary_funall(d, zel::asMethod(applyEntry), x);
  zelcore_object_dynamiccolor_postprocess(static_cast<t_object *>(x), reinterpret_cast<t_object *>(d));
  object_attr_parameter_process(x, d);
  object_attr_cleanall(x);
}

void attr_dictionary_check(void *x, t_dictionary *d) {
  if (x && d) dictionary_funall(d, zel::asMethod(checkEntry), x);
}

}  // extern "C"
