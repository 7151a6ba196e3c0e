// Colour attributes read and written by name: four doubles as float atoms.

#include "zel/atom.h"
#include "zel/jgraphics_color.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

t_zel_err object_attr_getjrgba(void *o, t_symbol *name, t_jrgba *out) {
  if (!out) return KERR_BADPTR;
  t_atom *atoms = nullptr;
  long count = 0;
  const t_zel_err err = object_attr_getvalueof(o, name, &count, &atoms);
  if (err) {
    sysmem_freeptr(atoms);
    return err;
  }
  // Missing atoms read as 0, so an attribute holding just 1 0 0 comes back as red with alpha 0;
  // atoms past the fourth are ignored.
  double v[4] = {0, 0, 0, 0};
  for (long i = 0; i < 4 && i < count; ++i) v[i] = atom_getfloat(atoms + i);
  // The array is the caller's to free, on the error path too, and its values are copied out before
  // that.
  sysmem_freeptr(atoms);
  *out = {v[0], v[1], v[2], v[3]};
  return KERR_NONE;
}

t_zel_err object_attr_setjrgba(void *o, t_symbol *name, const t_jrgba *c) {
  if (!c) return KERR_BADPTR;
  const double v[4] = {c->red, c->green, c->blue, c->alpha};
  return object_attr_setdouble_array(o, name, 4, v);
}
