// Attribute and atom calls over the kernel's, and the attribute classes
// "rvx_attr_offset" and "rvx_attr_offset_array", whose constructors answer
// a kernel offset attribute with the framework's flag word translated.
#include "rvx_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"

namespace rvx {

// The framework's 0x2 keeps patchers from setting the attribute but lets
// code set it: the kernel refuses a patcher's set on its 0x200 bit.
long kernelAttrFlags(long flags) {
  // Clears one bit and sets the other, leaving the rest alone: with the values above, 0x3 becomes
  // 0x201. A word without 0x2 comes back unchanged, so translating twice does no harm.
  if (flags & attrflag_set_closed) flags = (flags & ~(long)attrflag_set_closed) | attrflag_user_set_closed;
  return flags;
}

namespace {

void *offsetNew(t_symbol *name, t_symbol *type, long flags, method getter, method setter, long offset) {
  // An offset inside the object header would let the attribute overwrite it. The cast keeps the
  // comparison signed; against the unsigned sizeof, an offset of -8 would turn into a huge number
  // and pass.
  if (!name || !type || offset < (long)sizeof(t_object)) return nullptr;
  // The kernel call takes the name as a C string but the type as a symbol.
  return attr_offset_new(name->s_name, type, kernelAttrFlags(flags), getter, setter, offset);
}

// Does the same checks as offsetNew and adds two for arrays: at least one element, and a count
// field that lies outside the object header.
void *offsetArrayNew(t_symbol *name, t_symbol *type, long size, long flags, method getter, method setter,
                     long countoffset, long offset) {
  if (!name || !type || size < 1 || offset < (long)sizeof(t_object)) return nullptr;
  // 0 is let through as "no count field", the value the fixed-size arrays of the animation node
  // pass; any other offset has to lie past the header.
  if (countoffset != 0 && countoffset < (long)sizeof(t_object)) return nullptr;
  return attr_offset_array_new(name->s_name, type, size, kernelAttrFlags(flags), getter, setter, countoffset,
                               offset);
}

}  // namespace

void attrOffsetInit() {
  // The size is nominal: the constructor answers an attribute made by the kernel, not an instance
  // of this class, so there is no free method here either.
  t_class *c = class_new("rvx_attr_offset", asMethod(offsetNew), nullptr, sizeof(t_object), nullptr,
                         atomtype_cant, 0L);
  // The two classes are independent: if this one could not be made, the second is still tried.
  if (c) class_register(spaceRuvex(), c);
  c = class_new("rvx_attr_offset_array", asMethod(offsetArrayNew), nullptr, sizeof(t_object), nullptr,
                atomtype_cant, 0L);
  if (c) class_register(spaceRuvex(), c);
}

}  // namespace rvx

extern "C" {

t_atom_long rvx_attr_getlong(void *x, t_symbol *name) { return object_attr_getlong(x, name); }
// This and the other typed setters are for code and do not ask whether a user may set the
// attribute. That is why an attribute closed to patchers can still be set here, and why a
// patcher's set belongs in rvx_attr_user_setvalueof.
t_zel_err rvx_attr_setlong(void *x, t_symbol *name, t_atom_long value) {
  return object_attr_setlong(x, name, value);
}
t_atom_float rvx_attr_getfloat(void *x, t_symbol *name) { return object_attr_getfloat(x, name); }
t_zel_err rvx_attr_setfloat(void *x, t_symbol *name, t_atom_float value) {
  return object_attr_setfloat(x, name, value);
}
t_symbol *rvx_attr_getsym(void *x, t_symbol *name) { return object_attr_getsym(x, name); }
t_zel_err rvx_attr_setsym(void *x, t_symbol *name, t_symbol *value) { return object_attr_setsym(x, name, value); }
void *rvx_attr_getobj(void *x, t_symbol *name) { return object_attr_getobj(x, name); }
t_zel_err rvx_attr_setobj(void *x, t_symbol *name, void *value) { return object_attr_setobj(x, name, value); }

// The array getters answer a long and the array setters an error code, so the two results must not
// be tested in the same way. max is the number of elements values has room for.
long rvx_attr_getlong_array(void *x, t_symbol *name, long max, t_atom_long *values) {
  return object_attr_getlong_array(x, name, max, values);
}
t_zel_err rvx_attr_setlong_array(void *x, t_symbol *name, long count, const t_atom_long *values) {
  return object_attr_setlong_array(x, name, count, values);
}
// Elements are unsigned char, so values above 127 stay positive in the caller's array.
long rvx_attr_getchar_array(void *x, t_symbol *name, long max, unsigned char *values) {
  return object_attr_getchar_array(x, name, max, values);
}
t_zel_err rvx_attr_setchar_array(void *x, t_symbol *name, long count, const unsigned char *values) {
  return object_attr_setchar_array(x, name, count, values);
}
long rvx_attr_getfloat_array(void *x, t_symbol *name, long max, float *values) {
  return object_attr_getfloat_array(x, name, max, values);
}
// The float and double versions are separate because the element width must match the caller's
// array; a pointer to one cannot stand for the other.
t_zel_err rvx_attr_setfloat_array(void *x, t_symbol *name, long count, const float *values) {
  return object_attr_setfloat_array(x, name, count, values);
}
long rvx_attr_getdouble_array(void *x, t_symbol *name, long max, double *values) {
  return object_attr_getdouble_array(x, name, max, values);
}
t_zel_err rvx_attr_setdouble_array(void *x, t_symbol *name, long count, const double *values) {
  return object_attr_setdouble_array(x, name, count, values);
}
long rvx_attr_getsym_array(void *x, t_symbol *name, long max, t_symbol **values) {
  return object_attr_getsym_array(x, name, max, values);
}
t_zel_err rvx_attr_setsym_array(void *x, t_symbol *name, long count, t_symbol *const *values) {
  return object_attr_setsym_array(x, name, count, values);
}

// The route for a set that comes from a patcher. A null object or name gives KERR_BADPTR, an
// attribute closed to users gives KERR_GENERIC, and in both cases the value is left as it was.
t_zel_err rvx_attr_user_setvalueof(void *x, t_symbol *name, long count, t_atom *atoms) {
  if (!x || !name) return KERR_BADPTR;
  // Answers no for attributes whose flags went through kernelAttrFlags with 0x2 set, since that
  // put the kernel's user bit in place.
  if (!object_attr_usercanset(x, name)) return KERR_GENERIC;
  return object_attr_setvalueof(x, name, count, atoms);
}

// Forwards directly, without the permission test made for a set, as no new value is passed.
t_zel_err rvx_attr_user_touch(void *x, t_symbol *name) { return object_attr_touch(x, name); }

t_zel_err rvx_attr_addfilterset_clip(t_object *attr, double min, double max, long usemin, long usemax) {
  return attr_addfilterset_clip(attr, min, max, usemin, usemax);
}

t_zel_err rvx_attr_addfilterset_proc(t_object *attr, method proc) { return attr_addfilterset_proc(attr, proc); }

t_atom_long rvx_atom_getlong(const t_atom *a) { return atom_getlong(a); }
t_atom_float rvx_atom_getfloat(const t_atom *a) { return atom_getfloat(a); }
t_symbol *rvx_atom_getsym(const t_atom *a) { return atom_getsym(a); }
void *rvx_atom_getobj(const t_atom *a) { return atom_getobj(a); }
t_zel_err rvx_atom_setlong(t_atom *a, t_atom_long value) { return atom_setlong(a, value); }
// Takes a double whatever the width of t_atom_float, so the exported signature does not depend on
// that type.
t_zel_err rvx_atom_setfloat(t_atom *a, double value) { return atom_setfloat(a, value); }
t_zel_err rvx_atom_setsym(t_atom *a, t_symbol *value) { return atom_setsym(a, value); }
t_zel_err rvx_atom_setobj(t_atom *a, void *value) { return atom_setobj(a, value); }

t_zel_err rvx_atom_arg_getlong(t_atom_long *value, long index, long count, const t_atom *atoms) {
  return atom_arg_getlong(value, index, count, atoms);
}
// Writes through a float pointer, and the next function through a double pointer. Passing the
// wrong one would write the wrong number of bytes, so choose by the variable's type.
t_zel_err rvx_atom_arg_getfloat(float *value, long index, long count, const t_atom *atoms) {
  return atom_arg_getfloat(value, index, count, atoms);
}
t_zel_err rvx_atom_arg_getdouble(double *value, long index, long count, const t_atom *atoms) {
  return atom_arg_getdouble(value, index, count, atoms);
}
t_zel_err rvx_atom_arg_getsym(t_symbol **value, long index, long count, const t_atom *atoms) {
  return atom_arg_getsym(value, index, count, atoms);
}

}  // extern "C"
