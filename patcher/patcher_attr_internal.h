// Small helpers shared by the attribute files of the patcher and the box:
// answers of attribute getters, attribute-attribute marks and additions
// (what the rest of the program shares is in zel/host/patcher_attr.h).
#pragma once

#include <string>

#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/host/patcher_attr.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::patcher::attrs {

inline t_zel_err outSym(long *ac, t_atom **av, t_symbol *s) {
  t_atom *a = out(ac, av, 1);
  if (!a) return KERR_OUTOFMEM;
  atom_setsym(a, s ? s : empty());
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

// Cuts at most `limit` bytes, never inside a UTF-8 sequence.
inline std::string cutUtf8(const std::string &text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace zel::patcher::attrs
