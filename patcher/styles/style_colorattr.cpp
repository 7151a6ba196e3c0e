// The accessors of colour attributes: four doubles at the attribute's byte
// offset in the object, read and written as float atoms. A colour may
// instead name a theme colour, or be forwarded to the attribute it aliases.

#include <algorithm>
#include <cstdint>

#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/style.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Address of the colour's four doubles inside o. Null when either object is missing or the offset
// comes back as 0, so 0 serves as the sign for an attribute without storage.
double *colourAt(void *o, t_object *attr) {
  if (!o || !attr) return nullptr;
  const auto offset = (t_atom_long)(intptr_t)object_method(attr, ps_getoffset);
  return offset ? reinterpret_cast<double *>(static_cast<char *>(o) + offset) : nullptr;
}

// The name the attribute-attribute holds, or null.
t_symbol *attrSymbol(t_object *attr, const char *which) {
  if (!object_attr_get(attr, gensym(which))) return nullptr;
  t_symbol *s = object_attr_getsym(attr, gensym(which));
  return s && s != ps_ ? s : nullptr;
}

}  // namespace

t_zel_err jgraphics_attr_setrgba(void *o, t_object *attr, long argc, t_atom *argv) {
  if (!o || !attr) return KERR_NONE;
  auto *name = static_cast<t_symbol *>(object_method(attr, ps_getname));
  // A nonzero result means the atoms have been dealt with as a dynamic colour, so they must not be
  // read as numbers further down.
  if (::object_attr_dynamiccolor_setsym_setup(static_cast<t_object *>(o), name, argc, argv))
    return KERR_NONE;
  if (t_symbol *alias = attrSymbol(attr, "alias")) {
    t_object *aliased = object_attr_get(o, alias);
    // Forwarding needs the aliased attribute to exist and to carry the style attribute-attribute.
    // Otherwise the value goes to this attribute's own storage.
    if (aliased && object_attr_get(aliased, ps_style)) return object_attr_setvalueof(o, alias, argc, argv);
  }
  double *values = colourAt(o, attr);
  if (!values) return KERR_NONE;
  // Missing components keep these defaults, so the two atoms 0.5 0.25 store 0.5 0.25 0 1.
  double v[4] = {0, 0, 0, 1};
  for (long i = 0; i < 4 && i < argc; ++i) v[i] = atom_getfloat(argv + i);
  for (int i = 0; i < 4; ++i) values[i] = v[i];
  return KERR_NONE;
}

t_zel_err jgraphics_attr_getrgba(void *o, t_object *attr, long *argc, t_atom **argv) {
  const double *values = colourAt(o, attr);
  if (!values || !argc || !argv) return KERR_GENERIC;
  // On entry *argc is the room in the caller's block. With fewer than four atoms of room, *argv is
  // pointed at a new block, which the caller then owns.
  if (!*argv || *argc < 4) {
    *argv = static_cast<t_atom *>(sysmem_newptr(4 * (t_ptr_size)sizeof(t_atom)));
    if (!*argv) return KERR_GENERIC;
  }
  for (int i = 0; i < 4; ++i) atom_setfloat(*argv + i, values[i]);
  *argc = 4;
  return KERR_NONE;
}

t_zel_err jgraphics_attr_setrgb_alias(void *o, t_object *attr, long argc, t_atom *argv) {
  double v[3] = {0, 0, 0};
  // Integers from 0 to 255 become 0 to 1: 128 gives about 0.502, 300 is held at 1 and -5 at 0.
  for (long i = 0; i < 3 && i < argc; ++i) v[i] = std::clamp(atom_getlong(argv + i) / 255.0, 0.0, 1.0);
  t_atom values[4];
  for (int i = 0; i < 3; ++i) atom_setfloat(values + i, v[i]);
  atom_setfloat(values + 3, 1.0);
  if (attr) {
    t_symbol *stylealias = attrSymbol(attr, "stylealias");
    if (stylealias && stylealias != ps_attrname) return object_attr_setvalueof(o, stylealias, 4, values);
  }
  return jgraphics_attr_setrgba(o, attr, 4, values);
}
