// Typed getters with defaults, and colours, rectangles and points stored as
// float atoms.

#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "zel/atom.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace {

using namespace zel::dictionary;

const char *dollarText(t_atom_long n) {
  static const char *const texts[] = {"$0", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9"};
  return n >= 0 && n <= 9 ? texts[n] : texts[0];
}

// The text form of an unconverted value; it lives as long as the value or
// the symbol table.
const char *textOf(const t_atom &a) {
  switch (a.a_type) {
    case atomtype_sym:
      return a.a_w.w_sym && a.a_w.w_sym->s_name ? a.a_w.w_sym->s_name : "";
    case atomtype_semi:
      return ";";
    case atomtype_comma:
      return ",";
    case atomtype_dollar:
      return dollarText(a.a_w.w_long);
    case atomtype_dollsym:
      return gensym(("$" + std::string(a.a_w.w_sym ? a.a_w.w_sym->s_name : "")).c_str())->s_name;
    case atomtype_obj:
      if (holdsClass(a, symString())) {
        auto *text = static_cast<const char *>(object_method(a.a_w.w_obj, ps_getptr));
        return text ? text : "";
      }
      return "";
    default:
      return "";
  }
}

t_zel_err readNumbers(t_dictionary *d, t_symbol *key, long needed, double *out) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(d, key, &count, &atoms) != KERR_NONE || count < needed) return KERR_GENERIC;
  for (long i = 0; i < needed; ++i) out[i] = atom_getfloat(atoms + i);
  return KERR_NONE;
}

t_zel_err storeNumbers(t_dictionary *d, t_symbol *key, long count, const double *values) {
  t_atom atoms[4];
  for (long i = 0; i < count; ++i) atom_setfloat(atoms + i, values[i]);
  return dictionary_appendatoms(d, key, count, atoms);
}

}  // namespace

extern "C" {

t_zel_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **text) {
  t_atom a;
  if (!text || dictionary_getatom_ext(d, key, 0, &a) != KERR_NONE) return KERR_GENERIC;
  *text = textOf(a);
  return KERR_NONE;
}

t_zel_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def) {
  if (!value) return KERR_GENERIC;
  if (dictionary_getlong(d, key, value) == KERR_NONE) return KERR_NONE;
  *value = def;
  return KERR_GENERIC;
}

t_zel_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def) {
  if (!value) return KERR_GENERIC;
  if (dictionary_getfloat(d, key, value) == KERR_NONE) return KERR_NONE;
  *value = def;
  return KERR_GENERIC;
}

t_zel_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def) {
  if (!value) return KERR_GENERIC;
  if (dictionary_getsym(d, key, value) == KERR_NONE) return KERR_NONE;
  *value = def;
  return KERR_GENERIC;
}

t_zel_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, const t_atom *def) {
  if (!value) return KERR_GENERIC;
  if (dictionary_getatom(d, key, value) == KERR_NONE) return KERR_NONE;
  if (def) *value = *def;
  return KERR_GENERIC;
}

t_zel_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def) {
  if (!value) return KERR_GENERIC;
  if (dictionary_getstring(d, key, value) == KERR_NONE) return KERR_NONE;
  *value = def;
  return KERR_GENERIC;
}

t_zel_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, t_atom *def) {
  if (!count || !atoms) return KERR_GENERIC;
  if (dictionary_getatoms_ext(d, key, 1, count, atoms) == KERR_NONE) return KERR_NONE;
  *atoms = def;
  return KERR_GENERIC;
}

t_zel_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, t_atom *def) {
  return dictionary_getdefatoms(d, key, count, atoms, def);
}

t_zel_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, const t_jrgba *colour) {
  if (!colour) return KERR_GENERIC;
  const double parts[4] = {colour->red, colour->green, colour->blue, colour->alpha};
  return storeNumbers(d, key, 4, parts);
}

t_zel_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *rect) {
  if (!rect) return KERR_GENERIC;
  const double parts[4] = {rect->x, rect->y, rect->width, rect->height};
  return storeNumbers(d, key, 4, parts);
}

t_zel_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, const t_pt *point) {
  if (!point) return KERR_GENERIC;
  const double parts[2] = {point->x, point->y};
  return storeNumbers(d, key, 2, parts);
}

t_zel_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *colour, const t_jrgba *def) {
  if (!colour) return KERR_GENERIC;
  long count = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms(d, key, &count, &atoms) != KERR_NONE) {
    if (def) *colour = *def;
    return KERR_GENERIC;
  }
  double parts[4] = {0, 0, 0, 1};
  for (long i = 0; i < count && i < 4; ++i) parts[i] = atom_getfloat(atoms + i);
  *colour = t_jrgba{parts[0], parts[1], parts[2], parts[3]};
  return KERR_NONE;
}

t_zel_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *rect) {
  double parts[4];
  if (!rect || readNumbers(d, key, 4, parts) != KERR_NONE) return KERR_GENERIC;
  *rect = t_rect{parts[0], parts[1], parts[2], parts[3]};
  return KERR_NONE;
}

t_zel_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *point) {
  double parts[2];
  if (!point || readNumbers(d, key, 2, parts) != KERR_NONE) return KERR_GENERIC;
  *point = t_pt{parts[0], parts[1]};
  return KERR_NONE;
}

long atoms_could_be_rgba(long count, const t_atom *atoms) {
  if (count < 4 || !atoms) return 0;
  for (long i = 0; i < 4; ++i) {
    const t_atom &a = atoms[i];
    if (a.a_type != atomtype_long && a.a_type != atomtype_float) return 0;
    double v = a.a_type == atomtype_long ? (double)a.a_w.w_long : a.a_w.w_float;
    if (!(v >= 0.0 && v <= 1.0)) return 0;
  }
  return 1;
}

}  // extern "C"
