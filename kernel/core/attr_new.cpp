// Stored-value attributes made with a value: the atoms are built from the
// source, given to the new attribute's "set" method with no owner (so they
// land in its own block) and released.

#include "kernel/core/atom_format_internal.h"
#include "kernel/core/attr_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "zel/atom.h"
#include "zel/atom_format.h"
#include "zel/binbuf.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Creates stored-value attributes that already hold a value. Each constructor turns its source
// into atoms and passes them to withAtom, withAtoms or withBlock, which make the attribute with
// default accessors and send it "set" through this function. The null owner directs the value to
// the attribute's own block, and the count is widened to pointer size because it travels as an
// untyped message argument. Only withBlock releases the atoms, so it is for arrays that a
// conversion allocated.
void setOwnValue(t_object *attr, long count, t_atom *atoms) {
  object_method(attr, ps_set, nullptr, (void *)(t_ptr_int)count, atoms);
}

t_object *withAtom(const char *name, t_symbol *type, long flags, const t_atom &value) {
  t_object *x = attribute_new(name, type, flags, nullptr, nullptr);
  // The setter takes a writable array, so it is given a local copy and the caller's atom stays
  // untouched.
  t_atom a = value;
  if (x) setOwnValue(x, 1, &a);
  return x;
}

// An empty value on a "symbol" attribute becomes the empty symbol.
t_object *withAtoms(const char *name, t_symbol *type, long flags, long count, t_atom *atoms) {
  t_object *x = attribute_new(name, type, flags, nullptr, nullptr);
  if (!x) return nullptr;
  // The test uses the type held by the new attribute, not the argument. Other types pass an empty
  // value on to the setter unchanged.
  if ((count <= 0 || !atoms) && reinterpret_cast<t_attribute *>(x)->type == ps_symbol) {
    t_atom empty;
    atom_setsym(&empty, ps_);
    setOwnValue(x, 1, &empty);
  } else {
    setOwnValue(x, count, atoms);
  }
  return x;
}

// As withAtoms, releasing a block the source made.
t_object *withBlock(const char *name, t_symbol *type, long flags, long count, t_atom *atoms) {
  t_object *x = withAtoms(name, type, flags, count, atoms);
  // The block is released after the setter has run, and also when no attribute could be made.
  sysmem_freeptr(atoms);
  return x;
}

}  // namespace

t_object *attribute_new_format_valist(const char *name, t_symbol *type, long flags, const char *format, va_list ap) {
  long count = 0;
  t_atom *atoms = nullptr;
  // A format that cannot be turned into atoms gives no attribute at all, unlike a failed read in
  // attribute_new_attrval.
  if (atom_setformat_va(&count, &atoms, format, ap) != KERR_NONE) return nullptr;
  return withBlock(name, type, flags, count, atoms);
}

extern "C" {

t_object *attribute_new_sym(const char *name, t_symbol *type, long flags, t_symbol *value) {
  t_atom a;
  atom_setsym(&a, value);
  return withAtom(name, type, flags, a);
}

t_object *attribute_new_long(const char *name, t_symbol *type, long flags, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  return withAtom(name, type, flags, a);
}

t_object *attribute_new_float(const char *name, t_symbol *type, long flags, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  return withAtom(name, type, flags, a);
}

t_object *attribute_new_obj(const char *name, t_symbol *type, long flags, void *value) {
  t_atom a;
  atom_setobj(&a, value);
  return withAtom(name, type, flags, a);
}

// The array remains the caller's and is not freed here, so this goes through withAtoms rather than
// withBlock.
t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long count, t_atom *atoms) {
  return withAtoms(name, type, flags, count, atoms);
}

t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname, void *source) {
  long count = 0;
  t_atom *atoms = nullptr;
  // A failed read still makes the attribute, with an empty value. The count is reset because the
  // failed call may have changed it.
  if (object_attr_getvalueof_imp(source, attrname, &count, &atoms, 0) != KERR_NONE) count = 0;
  return withBlock(name, type, flags, count, atoms);
}

t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, t_binbuf *list) {
  long count = 0;
  t_atom *atoms = nullptr;
  // The result is not checked: count and atoms start out empty, so a conversion that writes
  // neither of them yields an attribute with an empty value.
  atom_setbinbuf(&count, &atoms, list);
  return withBlock(name, type, flags, count, atoms);
}

t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, void *source) {
  long count = 0;
  t_atom *atoms = nullptr;
  atom_setobjval(&count, &atoms, source);
  return withBlock(name, type, flags, count, atoms);
}

t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_object *x = attribute_new_format_valist(name, type, flags, format, ap);
  va_end(ap);
  return x;
}

}  // extern "C"
