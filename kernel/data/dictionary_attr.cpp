// Bridges between dictionaries and object attributes: storing an attribute's
// value, setting an attribute from a dictionary (or the class prototype),
// applying a dictionary to an attribute by name or by the shape of its
// value, and filling in a new box's class defaults (for a document made
// before the modern user interface, an attribute's "legacydefault" first).

#include <cstring>

#include "zel/attr_inspect.h"
#include "zel/host/dictionary_attr.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/files/loader_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using namespace zel::dictionary;

// Atoms an attribute getter handed out, freed at the end of the scope.
struct Atoms {
  long count = 0;
  t_atom *atoms = nullptr;
  ~Atoms() { sysmem_freeptr(atoms); }
};

// Key lists of dictionary_getkeys_ordered, freed at the end of the scope.
struct OrderedKeys {
  long count = 0;
  t_symbol **keys = nullptr;
  explicit OrderedKeys(t_dictionary *d) { dictionary_getkeys_ordered(d, &count, &keys); }
  ~OrderedKeys() { sysmem_freeptr(keys); }
};

t_zel_err setFrom(t_dictionary *d, t_symbol *key, t_object *x, t_symbol *attribute) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(d, key, &count, &atoms) != KERR_NONE) return KERR_GENERIC;
  return object_attr_setvalueof(x, attribute, count, atoms);
}

// The attribute's own attribute "fill" (parts stored under keys that begin
// with the attribute's name).
bool isFill(t_object *x, t_symbol *attribute) {
  Atoms fill;
  if (object_attr_attr_getvalueof(x, attribute, ps_fill, &fill.count, &fill.atoms) != KERR_NONE) return false;
  return fill.count > 0 && atom_getlong(fill.atoms) != 0;
}

bool isNumber(const t_atom &a) { return a.a_type == atomtype_long || a.a_type == atomtype_float; }

// Whether a key's atoms have the shape of the attribute's current value.
bool fits(long count, const t_atom *atoms, t_symbol *style, const Atoms &current, bool dynamic) {
  if (style == ps_rgba) return atoms_could_be_rgba(count, atoms) && (count == current.count || dynamic);
  if (count != current.count) return false;
  if (current.count == 1 && style == ps_onoff)
    return atoms[0].a_type == atomtype_long && atoms[0].a_w.w_long <= 1;
  for (long i = 0; i < count; ++i) {
    const t_atom &want = current.atoms[i];
    if (atoms[i].a_type != want.a_type && !(isNumber(atoms[i]) && isNumber(want))) return false;
  }
  return true;
}

// An attribute's value as savers store it: an array attribute's stays a
// list even of one atom.
void storeValue(t_dictionary *d, t_symbol *key, t_object *attr, long count, const t_atom *atoms) {
  if (count > 1 || object_classname(attr) == ps_attr_offset_array)
    dictionary_appendatoms_flags(d, key, count, atoms, dictflag_clone);
  else
    dictionary_appendatom_flags(d, key, atoms, dictflag_clone);
}

// A dictionary of defaults: the prototype a loading patcher overrides, else
// the class's own.
t_dictionary *defaultsOf(t_class *c) {
  t_object *patcher = ps_pound_P->s_thing;
  if (patcher) {
    auto *overridden = static_cast<t_object *>(object_method(patcher, ps_getoverriddenprototype, c));
    t_atom a;
    atom_setobj(&a, overridden);
    if (holdsClass(a, symDictionary())) return reinterpret_cast<t_dictionary *>(overridden);
  }
  return dictionary_prototypefromclass(c);
}

struct DefaultsWalk {
  t_dictionary *target;
  t_class *c;
  bool legacy;
};

// Whether the document being loaded predates the modern user interface.
bool legacyDocument() {
  const auto &services = zel::files::loader::patcherServices();
  return services.dictionarymodernui && services.dictionarymodernui(nullptr) == 0;
}

void *copyDefault(t_dictionary_entry *e, DefaultsWalk *walk) {
  if (dictionary_hasentry(walk->target, e->key)) return nullptr;
  t_atom value = e->value;
  Atoms legacy;
  t_atomarray *made = nullptr;
  if (walk->legacy &&
      class_attr_attr_getvalueof(walk->c, e->key, ps_legacydefault, &legacy.count, &legacy.atoms) ==
          KERR_NONE &&
      legacy.count > 0 && legacy.atoms) {
    if (legacy.count == 1) {
      value = legacy.atoms[0];
    } else {
      made = atomarray_new(legacy.count, legacy.atoms);
      atom_setobj(&value, made);
    }
  }
  if (value.a_type != atomtype_obj) {
    dictionary_appendatom(walk->target, e->key, &value);
    return nullptr;
  }
  t_object *o = value.a_w.w_obj;
  t_object *clone = o ? static_cast<t_object *>(object_clone(o)) : nullptr;
  if (!clone)
    cpost("dictionary_copyunique_defaults_cb: non-clonable entity for key %s; class is %s\n", e->key->s_name,
          walk->c ? class_nameget(walk->c)->s_name : "<NULL>");
  // A store that fails leaves the clone to us.
  if (dictionary_appendobject(walk->target, e->key, clone) != KERR_NONE && clone) freeobject(clone);
  if (made) freeobject(reinterpret_cast<t_object *>(made));
  return nullptr;
}

}  // namespace

namespace zel::dictionary {

t_zel_err appendAttributeOf(t_dictionary *d, t_symbol *key, t_symbol *attribute, long frozen, t_object *x,
                            t_object *attr) {
  t_object *found = attr ? attr : (x ? object_attr_get(x, attribute) : nullptr);
  if (!d || !found) return KERR_GENERIC;
  if (frozen) {
    Atoms held;
    const t_zel_err err = object_attr_getvalueof_frozen(x, attribute, 0, &held.count, &held.atoms);
    if (err == KERR_NONE && held.count > 0 && held.atoms) storeValue(d, key, found, held.count, held.atoms);
    return err;
  }
  // A box answers names of the object it holds too: without the caller's
  // attribute the read finds its owner again.
  zel::attr::ValueRead value;
  const t_zel_err err = zel::attr::readValue(x, attribute, attr, value);
  if (err == KERR_NONE && value.count > 0) storeValue(d, key, found, value.count, value.atoms);
  return err;
}

}  // namespace zel::dictionary

extern "C" {

t_zel_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attribute, t_object *x) {
  return dictionary_appendattribute_frozen(d, key, attribute, 0, x);
}

t_zel_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attribute, long frozen,
                                            t_object *x) {
  return zel::dictionary::appendAttributeOf(d, key, attribute, frozen, x, nullptr);
}

t_zel_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attribute, t_object *x) {
  if (!x) return KERR_GENERIC;
  if (d && dictionary_hasentry(d, key)) return setFrom(d, key, x, attribute);
  // Boxes ask this for every attribute they load: look the name up once.
  t_class *c = object_class(x);
  t_atom held;
  atom_setobj(&held, c ? class_extra_lookup(c, ps_prototype) : nullptr);
  if (!holdsClass(held, symDictionary())) return KERR_GENERIC;
  return setFrom(reinterpret_cast<t_dictionary *>(held.a_w.w_obj), key, x, attribute);
}

t_zel_err dictionary_applyattributes(t_dictionary *d, t_object *x, t_symbol *attribute) {
  if (!d || !x || !attribute) return KERR_GENERIC;
  bool fill = isFill(x, attribute);
  OrderedKeys keys(d);
  size_t namelength = std::strlen(attribute->s_name);
  for (long i = 0; i < keys.count; ++i) {
    t_symbol *key = keys.keys[i];
    if (key == attribute) return setFrom(d, key, x, attribute);
    if (fill && !std::strncmp(key->s_name, attribute->s_name, namelength)) {
      long count = 0;
      t_atom *atoms = nullptr;
      if (dictionary_getatoms(d, key, &count, &atoms) == KERR_NONE && count > 0)
        object_attr_setvalueof(x, key, count, atoms);
    }
  }
  Atoms style, current;
  object_attr_attr_getvalueof(x, attribute, ps_style, &style.count, &style.atoms);
  t_symbol *stylename = style.count > 0 ? atom_getsym(style.atoms) : ps_;
  object_attr_getvalueof(x, attribute, &current.count, &current.atoms);
  // Dynamic-colour defaults belong to the patcher layer, which is not part
  // of this build: no class offers them yet, so only equal counts fit.
  bool dynamic = false;
  for (long i = 0; i < keys.count; ++i) {
    long count = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(d, keys.keys[i], &count, &atoms) != KERR_NONE) continue;
    if (fits(count, atoms, stylename, current, dynamic)) return object_attr_setvalueof(x, attribute, count, atoms);
  }
  return KERR_GENERIC;
}

t_zel_err dictionary_copyunique_defaults(t_dictionary *d, t_class *c) {
  if (!d || !c) return KERR_GENERIC;
  t_dictionary *defaults = defaultsOf(c);
  if (!defaults) return KERR_GENERIC;
  DefaultsWalk walk{d, c, legacyDocument()};
  dictionary_funall(defaults, zel::asMethod(copyDefault), &walk);
  return KERR_NONE;
}

}  // extern "C"
