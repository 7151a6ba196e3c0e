// Small helpers shared by the attribute files of the patcher and the box:
// answers of attribute getters, attribute-attribute marks and additions.
#pragma once

#include <string>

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

inline t_zel_err outSym(long *ac, t_atom **av, t_symbol *s) {
  t_atom *a = out(ac, av, 1);
  if (!a) return KERR_OUTOFMEM;
  atom_setsym(a, s ? s : empty());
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

inline void flag(t_class *c, const char *attr, const char *which) {
  class_attr_addattr_format(c, attr, which, ps_long, 0, "l", (t_atom_long)1);
}

inline void meta(t_class *c, const char *attr, const char *which, const char *text) {
  class_attr_addattr_format(c, attr, which, ps_symbol, 0, "s", gensym(text));
}

inline void hidden(t_class *c, const char *attr) { flag(c, attr, "invisible"); }
inline void saved(t_class *c, const char *attr) { flag(c, attr, "selfsave"); }

inline void labelled(t_class *c, const char *attr, const char *category, const char *label, const char *style) {
  if (category) meta(c, attr, "category", category);
  if (label) meta(c, attr, "label", label);
  if (style) meta(c, attr, "style", style);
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

// Cuts at most `limit` bytes, never inside a UTF-8 sequence.
inline std::string cutUtf8(const std::string &text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace zel::patcher::attrs
