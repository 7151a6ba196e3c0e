// Helpers every message object uses: conversions and the senders that pick a
// message from atoms.

#include <cmath>
#include <cstddef>
#include <limits>

#include "objects/message/message_internal.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {

// Converts numbers, sends atoms out as messages and sets up attributes shared by several boxes.
// The senders choose the message from the first atom's type and send nothing for a type they do
// not handle. setAttrLabel works on an attribute already added to the class, so both attribute
// helpers here add theirs first.
t_atom_long truncated(double v) {
  if (std::isnan(v)) return 0;
  // The literal rounds to 2^63, one more than the largest integer. Casting a value outside the
  // range is undefined, so both ends are clamped before the cast.
  if (v >= 9223372036854775807.0) return std::numeric_limits<t_atom_long>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<t_atom_long>::min();
  return (t_atom_long)v;
}

void outletAtom(void *outlet, const t_atom *a) {
  switch (a->a_type) {
    case atomtype_long: zel::outlet::sendInt(outlet, a->a_w.w_long); break;
    case atomtype_float: zel::outlet::sendFloat(outlet, a->a_w.w_float); break;
    case atomtype_sym: outlet_anything(outlet, a->a_w.w_sym, 0, nullptr); break;
    default: break;
  }
}

void outletAtoms(void *outlet, long count, t_atom *atoms) {
  if (count <= 0) return;
  // The atoms 1 2 3 go out as a list, while foo 1 2 goes out as the message foo with two
  // arguments.
  if (isNumber(atoms))
    outlet_list(outlet, nullptr, (short)count, atoms);
  else if (atoms->a_type == atomtype_sym)
    outlet_anything(outlet, atoms->a_w.w_sym, (short)(count - 1), atoms + 1);
}

void setAttrLabel(t_class *c, const char *name, const char *label) {
  class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", symbol_tr(gensym(label)));
}

void addOnOffAttr(t_class *c, const char *name, long offset, const char *label) {
  class_addattr(c, attr_offset_new(name, ps_char, 0, nullptr, nullptr, offset));
  class_attr_addattr_format(c, name, "style", ps_symbol, 0, "s", ps_onoff);
  setAttrLabel(c, name, label);
}

}  // namespace zel::message

namespace zel::message {

// Keeps the atom as given beside the number used for comparing, so the attribute still holds the
// epsilon symbol while the tolerance is 1e-6. Other input returns an error and leaves both
// unchanged.
t_zel_err setFuzzy(t_atom *stored, double *tolerance, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_GENERIC;
  if (isNumber(argv)) {
    *stored = *argv;
    *tolerance = floatOf(argv);
    return KERR_NONE;
  }
  if (argv->a_type == atomtype_sym && argv->a_w.w_sym == ps_epsilon) {
    *stored = *argv;
    *tolerance = 1e-6;
    return KERR_NONE;
  }
  return KERR_GENERIC;
}

void addFuzzyAttr(t_class *c, long offset, method setter) {
  class_addattr(c, attr_offset_new("fuzzy", ps_atom, 0, nullptr, setter, offset));
  setAttrLabel(c, "fuzzy", "Fuzzy floating-point comparison epsilon");
}

}  // namespace zel::message

namespace zel::message {

void nothing(t_object *) {}

}  // namespace zel::message

namespace zel::message {

void intTo(t_object *target, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  typedmess(target, ps_int, 1, &a);
}

}  // namespace zel::message
