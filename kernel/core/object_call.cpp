// Calls with formatted and typed arguments: a source (text, an attribute,
// an object's value, format letters, one value or a plain array) is turned
// into a temporary atom list, handed to a receiver (a method by selector, a
// given function, an attribute setter or a constructor) and released.
// Sources and receivers are written once each and combined by templates.

#include "zel/object_call.h"

#include <cstdarg>

#include "kernel/core/atom_format_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/atom_format.h"
#include "zel/binbuf.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace {

using zel::invoke;

// Arrays up to this many values are built on the caller's stack.
constexpr long kStackAtoms = 2048;

// ---- receivers: what the atoms are handed to, and what a failed build
// answers

struct ToMethod {
  void *x;
  t_symbol *s;
  t_atom *result;
  t_zel_err operator()(long n, t_atom *atoms) const { return object_method_typed(x, s, n, atoms, result); }
  static t_zel_err failed() { return KERR_OUTOFMEM; }
};

struct ToFunction {
  method fn;
  void *x;
  t_symbol *s;
  t_atom *result;
  t_zel_err operator()(long n, t_atom *atoms) const {
    return fn ? invoke<t_zel_err>(fn, x, s, n, atoms, result) : (t_zel_err)KERR_BADPTR;
  }
  static t_zel_err failed() { return KERR_OUTOFMEM; }
};

struct ToAttribute {
  void *x;
  t_symbol *name;
  t_zel_err operator()(long n, t_atom *atoms) const { return object_attr_setvalueof_imp(x, name, n, atoms, 0); }
  static t_zel_err failed() { return KERR_OUTOFMEM; }
};

struct ToConstructor {
  t_symbol *space;
  t_symbol *name;
  void *operator()(long n, t_atom *atoms) const { return object_new_typed_flags(space, name, n, atoms, 0); }
  static void *failed() { return nullptr; }
};

// ---- sources

// Atoms a source allocated: handed over, then released.
template <typename R>
auto handOver(const R &receive, long n, t_atom *atoms) {
  auto result = receive(atoms ? n : 0, atoms);
  sysmem_freeptr(atoms);
  return result;
}

template <typename R>
auto fromText(const char *text, const R &receive) {
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&n, &atoms, text);
  return handOver(receive, n, atoms);
}

template <typename R>
auto fromBinbuf(t_binbuf *list, const R &receive) {
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setbinbuf(&n, &atoms, list);
  return handOver(receive, n, atoms);
}

template <typename R>
auto fromAttribute(t_symbol *attrname, void *source, const R &receive) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof_imp(source, attrname, &n, &atoms, 0) != KERR_NONE) n = 0;
  return handOver(receive, n, atoms);
}

template <typename R>
auto fromValue(void *source, const R &receive) {
  long n = 0;
  t_atom *atoms = nullptr;
  atom_setobjval(&n, &atoms, source);
  return handOver(receive, n, atoms);
}

template <typename R>
auto fromFormat(const char *format, va_list ap, const R &receive) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (atom_setformat_va(&n, &atoms, format, ap) != KERR_NONE) return R::failed();
  return handOver(receive, n, atoms);
}

template <typename R>
auto fromAtom(const t_atom &a, const R &receive) {
  t_atom one = a;
  return receive(1, &one);
}

template <typename T, typename Make, typename R>
auto fromArray(long count, const T *values, Make make, const R &receive) {
  long n = values && count > 0 ? count : 0;
  t_atom stack[kStackAtoms];
  t_atom *atoms = stack;
  if (n > kStackAtoms) {
    atoms = static_cast<t_atom *>(sysmem_newptr(n * (t_ptr_size)sizeof(t_atom)));
    if (!atoms) return R::failed();
  }
  for (long i = 0; i < n; ++i) make(&atoms[i], values[i]);
  auto result = receive(n, atoms);
  if (atoms != stack) sysmem_freeptr(atoms);
  return result;
}

t_atom longAtom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}

t_atom floatAtom(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}

t_atom symAtom(t_symbol *v) {
  t_atom a;
  atom_setsym(&a, v);
  return a;
}

t_atom objAtom(void *v) {
  t_atom a;
  atom_setobj(&a, v);
  return a;
}

void makeChar(t_atom *a, unsigned char v) { atom_setlong(a, v); }
void makeLong(t_atom *a, t_atom_long v) { atom_setlong(a, v); }
void makeFloat(t_atom *a, float v) { atom_setfloat(a, v); }
void makeDouble(t_atom *a, double v) { atom_setfloat(a, v); }
void makeSym(t_atom *a, t_symbol *v) { atom_setsym(a, v); }
void makeObj(t_atom *a, void *v) { atom_setobj(a, v); }

}  // namespace

extern "C" {

t_zel_err call_method_typed(method fn, void *x, t_symbol *s, long count, t_atom *atoms, t_atom *result) {
  return ToFunction{fn, x, s, result}(count, atoms);
}

// ---- by selector

t_zel_err object_method_parse(void *x, t_symbol *s, const char *text, t_atom *result) {
  return fromText(text, ToMethod{x, s, result});
}

t_zel_err object_method_binbuf(void *x, t_symbol *s, t_binbuf *list, t_atom *result) {
  return fromBinbuf(list, ToMethod{x, s, result});
}

t_zel_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, void *source, t_atom *result) {
  return fromAttribute(attrname, source, ToMethod{x, s, result});
}

t_zel_err object_method_objval(void *x, t_symbol *s, void *source, t_atom *result) {
  return fromValue(source, ToMethod{x, s, result});
}

t_zel_err object_method_format(void *x, t_symbol *s, t_atom *result, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_zel_err err = fromFormat(format, ap, ToMethod{x, s, result});
  va_end(ap);
  return err;
}

t_zel_err object_method_char(void *x, t_symbol *s, unsigned char value, t_atom *result) {
  return fromAtom(longAtom(value), ToMethod{x, s, result});
}

t_zel_err object_method_long(void *x, t_symbol *s, t_atom_long value, t_atom *result) {
  return fromAtom(longAtom(value), ToMethod{x, s, result});
}

t_zel_err object_method_float(void *x, t_symbol *s, float value, t_atom *result) {
  return fromAtom(floatAtom(value), ToMethod{x, s, result});
}

t_zel_err object_method_double(void *x, t_symbol *s, double value, t_atom *result) {
  return fromAtom(floatAtom(value), ToMethod{x, s, result});
}

t_zel_err object_method_sym(void *x, t_symbol *s, t_symbol *value, t_atom *result) {
  return fromAtom(symAtom(value), ToMethod{x, s, result});
}

t_zel_err object_method_obj(void *x, t_symbol *s, void *value, t_atom *result) {
  return fromAtom(objAtom(value), ToMethod{x, s, result});
}

t_zel_err object_method_char_array(void *x, t_symbol *s, long count, const unsigned char *values, t_atom *result) {
  return fromArray(count, values, makeChar, ToMethod{x, s, result});
}

t_zel_err object_method_long_array(void *x, t_symbol *s, long count, const t_atom_long *values, t_atom *result) {
  return fromArray(count, values, makeLong, ToMethod{x, s, result});
}

t_zel_err object_method_float_array(void *x, t_symbol *s, long count, const float *values, t_atom *result) {
  return fromArray(count, values, makeFloat, ToMethod{x, s, result});
}

t_zel_err object_method_double_array(void *x, t_symbol *s, long count, const double *values, t_atom *result) {
  return fromArray(count, values, makeDouble, ToMethod{x, s, result});
}

t_zel_err object_method_sym_array(void *x, t_symbol *s, long count, t_symbol *const *values, t_atom *result) {
  return fromArray(count, values, makeSym, ToMethod{x, s, result});
}

t_zel_err object_method_obj_array(void *x, t_symbol *s, long count, void *const *values, t_atom *result) {
  return fromArray(count, values, makeObj, ToMethod{x, s, result});
}

// ---- of a given function

t_zel_err call_method_parse(method fn, void *x, t_symbol *s, const char *text, t_atom *result) {
  return fromText(text, ToFunction{fn, x, s, result});
}

t_zel_err call_method_binbuf(method fn, void *x, t_symbol *s, t_binbuf *list, t_atom *result) {
  return fromBinbuf(list, ToFunction{fn, x, s, result});
}

t_zel_err call_method_attrval(method fn, void *x, t_symbol *s, t_symbol *attrname, void *source, t_atom *result) {
  return fromAttribute(attrname, source, ToFunction{fn, x, s, result});
}

t_zel_err call_method_objval(method fn, void *x, t_symbol *s, void *source, t_atom *result) {
  return fromValue(source, ToFunction{fn, x, s, result});
}

t_zel_err call_method_format(method fn, void *x, t_symbol *s, t_atom *result, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_zel_err err = fromFormat(format, ap, ToFunction{fn, x, s, result});
  va_end(ap);
  return err;
}

t_zel_err call_method_char(method fn, void *x, t_symbol *s, unsigned char value, t_atom *result) {
  return fromAtom(longAtom(value), ToFunction{fn, x, s, result});
}

t_zel_err call_method_long(method fn, void *x, t_symbol *s, t_atom_long value, t_atom *result) {
  return fromAtom(longAtom(value), ToFunction{fn, x, s, result});
}

t_zel_err call_method_float(method fn, void *x, t_symbol *s, float value, t_atom *result) {
  return fromAtom(floatAtom(value), ToFunction{fn, x, s, result});
}

t_zel_err call_method_double(method fn, void *x, t_symbol *s, double value, t_atom *result) {
  return fromAtom(floatAtom(value), ToFunction{fn, x, s, result});
}

t_zel_err call_method_sym(method fn, void *x, t_symbol *s, t_symbol *value, t_atom *result) {
  return fromAtom(symAtom(value), ToFunction{fn, x, s, result});
}

t_zel_err call_method_obj(method fn, void *x, t_symbol *s, void *value, t_atom *result) {
  return fromAtom(objAtom(value), ToFunction{fn, x, s, result});
}

t_zel_err call_method_char_array(method fn, void *x, t_symbol *s, long count, const unsigned char *values,
                                 t_atom *result) {
  return fromArray(count, values, makeChar, ToFunction{fn, x, s, result});
}

t_zel_err call_method_long_array(method fn, void *x, t_symbol *s, long count, const t_atom_long *values,
                                 t_atom *result) {
  return fromArray(count, values, makeLong, ToFunction{fn, x, s, result});
}

t_zel_err call_method_float_array(method fn, void *x, t_symbol *s, long count, const float *values, t_atom *result) {
  return fromArray(count, values, makeFloat, ToFunction{fn, x, s, result});
}

t_zel_err call_method_double_array(method fn, void *x, t_symbol *s, long count, const double *values, t_atom *result) {
  return fromArray(count, values, makeDouble, ToFunction{fn, x, s, result});
}

t_zel_err call_method_sym_array(method fn, void *x, t_symbol *s, long count, t_symbol *const *values, t_atom *result) {
  return fromArray(count, values, makeSym, ToFunction{fn, x, s, result});
}

t_zel_err call_method_obj_array(method fn, void *x, t_symbol *s, long count, void *const *values, t_atom *result) {
  return fromArray(count, values, makeObj, ToFunction{fn, x, s, result});
}

// ---- an attribute

t_zel_err object_attr_setparse(void *x, t_symbol *attrname, const char *text) {
  return fromText(text, ToAttribute{x, attrname});
}

t_zel_err object_attr_setbinbuf(void *x, t_symbol *attrname, t_binbuf *list) {
  return fromBinbuf(list, ToAttribute{x, attrname});
}

t_zel_err object_attr_setattrval(void *x, t_symbol *attrname, t_symbol *sourceattr, void *source) {
  return fromAttribute(sourceattr, source, ToAttribute{x, attrname});
}

t_zel_err object_attr_setobjval(void *x, t_symbol *attrname, void *source) {
  return fromValue(source, ToAttribute{x, attrname});
}

t_zel_err object_attr_setformat(void *x, t_symbol *attrname, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_zel_err err = fromFormat(format, ap, ToAttribute{x, attrname});
  va_end(ap);
  return err;
}

// ---- a new object

void *object_new_parse(t_symbol *space, t_symbol *classname, const char *text) {
  return fromText(text, ToConstructor{space, classname});
}

void *object_new_binbuf(t_symbol *space, t_symbol *classname, t_binbuf *list) {
  return fromBinbuf(list, ToConstructor{space, classname});
}

void *object_new_attrval(t_symbol *space, t_symbol *classname, t_symbol *attrname, void *source) {
  return fromAttribute(attrname, source, ToConstructor{space, classname});
}

void *object_new_objval(t_symbol *space, t_symbol *classname, void *source) {
  return fromValue(source, ToConstructor{space, classname});
}

void *object_new_format(t_symbol *space, t_symbol *classname, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  void *made = fromFormat(format, ap, ToConstructor{space, classname});
  va_end(ap);
  return made;
}

}  // extern "C"
