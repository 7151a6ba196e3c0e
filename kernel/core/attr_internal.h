// What the attribute classes share with each other and with the object
// attribute API: the symbols they answer to, the value types with their
// conversions, the getter protocol's output step, and the building blocks
// from which other subsystems make further attribute classes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/attr.h"

namespace zel::attr {

// The value types, by their type symbol.
enum class Kind { Char, Long, Int32, AtomLong, Float32, Float64, Symbol, Object, Atom, Filepath, Unknown };
Kind kindOf(const t_symbol *type);
// Bytes of one stored element; 0 for an unknown type.
size_t widthOf(Kind k);
// atom_getlong and atom_getfloat, with an atom of the type asked for read in
// place: every attribute write converts its atoms.
inline t_atom_long longOf(const t_atom *a) { return a->a_type == atomtype_long ? a->a_w.w_long : atom_getlong(a); }
inline t_atom_float floatOf(const t_atom *a) {
  return a->a_type == atomtype_float ? a->a_w.w_float : atom_getfloat(a);
}
template <typename T>
inline void putElement(void *dst, T v) {
  std::memcpy(dst, &v, sizeof v);
}
// Converts an atom into one element at dst (nothing for Unknown). A null atom
// reads as the integer 0, so missing atoms give zero elements.
inline void storeAtom(Kind k, void *dst, const t_atom *a) {
  t_atom zero;
  if (!a) {
    atom_setlong(&zero, 0);
    a = &zero;
  }
  switch (k) {
    case Kind::Char:
      return putElement(dst, (uint8_t)longOf(a));
    case Kind::Long:
    case Kind::AtomLong:
      return putElement(dst, (t_atom_long)longOf(a));
    case Kind::Int32:
      return putElement(dst, (int32_t)(uint32_t)longOf(a));
    case Kind::Float32:
      return putElement(dst, (float)floatOf(a));
    case Kind::Float64:
      return putElement(dst, (double)floatOf(a));
    case Kind::Symbol:
      return putElement(dst, atom_getsym(a));
    case Kind::Object:
      return putElement(dst, a->a_type == atomtype_obj ? a->a_w.w_obj : nullptr);
    case Kind::Atom:
      return putElement(dst, *a);
    case Kind::Filepath:
      return putElement(dst, (int16_t)(uint16_t)longOf(a));
    case Kind::Unknown:
      return;
  }
}
// One element as an atom (Unknown reads as the integer 0).
void loadAtom(Kind k, const void *src, t_atom *out);

// The output step of the getter protocol for `available` atoms: the caller's
// array (count cut to what it holds), or a new block. Returns the array to
// fill and stores the count to fill in *n; null with *n 0 when there is
// nothing to give, and with *err KERR_OUTOFMEM when no block could be had.
t_atom *outArray(long *count, t_atom **atoms, long available, long *n, t_zel_err *err);

// Where a kernel getter puts its atoms: by the getter protocol (outArray),
// or into a reader's room, which a longer value leaves for a new block so
// that it is never cut short (*atoms then no longer points at the room).
struct OutStep {
  long *count;
  t_atom **atoms;
  bool grows;
  t_atom *take(long available, long *n, t_zel_err *err) const;
};
// A kernel getter that fills an OutStep; the getter method's own body.
using RoomGetter = t_zel_err (*)(void *owner, t_object *attr, const OutStep &out);
// The room form of the kernel's own getter f; null for any other getter,
// whose array handling is its own.
RoomGetter roomGetterOf(method f);
RoomGetter storedRoomGetter(method f);
RoomGetter offsetRoomGetter(method f);

// Flags are read and marked from any thread.
inline t_atom_long flagsOf(const t_attribute *x) { return __atomic_load_n(&x->flags, __ATOMIC_ACQUIRE); }
// Most marks find the shared attribute marked already: no locked write then.
inline void markModified(t_attribute *x) {
  if (!(flagsOf(x) & attrflag_modified)) __atomic_fetch_or(&x->flags, (t_atom_long)attrflag_modified, __ATOMIC_ACQ_REL);
}
inline void clearModified(t_attribute *x) {
  __atomic_fetch_and(&x->flags, ~(t_atom_long)attrflag_modified, __ATOMIC_ACQ_REL);
}

// The attribute's accessor for a selector as its "getmethod" message answers
// it (so classes that answer it themselves are honoured); null when none.
method accessorOfAsked(t_object *attr, t_symbol *selector);
// Whether the attribute class's "getmethod" was last found to be the
// kernel's own under its current method version (per-object methods may
// answer in the class's place, so such a class never is).
inline bool knownKernelGetMethod(t_class *c) {
  zel::classes::ClassRecord *r = zel::classes::recordOf(c);
  return !(c->flags & CLASS_FLAG_OBJECT_METHOD) &&
         __atomic_load_n(&r->kernelGetMethodAt, __ATOMIC_ACQUIRE) == __atomic_load_n(&r->version, __ATOMIC_ACQUIRE) + 1;
}
// Every attribute get and set asks: such a class answers plain "get" and
// "set" from the record here.
inline method accessorOf(t_object *attr, t_symbol *selector) {
  if (zel::dispatch::isLive(attr)) {
    if (knownKernelGetMethod(zel::classes::fromObject(attr))) {
      auto *a = reinterpret_cast<t_attribute *>(attr);
      if (selector == ps_set && !a->filterset) return a->set;
      if (selector == ps_get && !a->filterget) return a->get;
    }
  }
  return accessorOfAsked(attr, selector);
}
// A valid object whose class answers "class_attribute".
bool isAttribute(const t_object *x);

// Whether a read of the attribute answers its own stored block, which only
// its setter writes (no filter, no getter of its own).
bool readsOwnBlock(t_object *attr);
// Notes that a stored attribute was put in another attribute's table.
void noteMark(t_object *attr);

// The kernel's attribute classes, made by attr_init.
t_class *storedClass();
t_class *offsetClass();
t_class *offsetArrayClass();
t_class *threadSpecificClass();
t_class *clipClass();
t_class *procClass();

// Class set-up of each family, called by attr_init in order.
t_class *makeStoredClass();
t_class *makeThreadSpecificClass();
t_class *makeOffsetClass();
t_class *makeOffsetArrayClass();
t_class *makeClipClass();
t_class *makeProcClass();

}  // namespace zel::attr

// A thread-specific attribute with a new key (made without a destructor).
t_object *attribute_threadspecific_new(const char *name, t_symbol *type, long flags, method getter, method setter);
// attribute_new_format over a variable argument list.
t_object *attribute_new_format_valist(const char *name, t_symbol *type, long flags, const char *format, va_list ap);
// Fills the shared fields (accessors as given) and clears both filters.
void attr_object_setup(t_attribute *x, const char *name, t_symbol *type, long flags, method getter, method setter);
// Frees each filter that is still a valid object.
void attr_object_delete(t_attribute *x);
// After object_clone_generic: the copy gets clones of the source's filters,
// its external accessors and clones of its own attributes.
void attr_object_clone(t_attribute *src, t_attribute *copy);
// Adds the shared methods to an attribute class.
void attr_setup_class(t_class *c);
// The set filter's wrapper with an explicit setter; KERR_BADPTR for a null
// attribute or one without a set filter.
t_zel_err attr_filterset_wrap_method(void *owner, t_attribute *x, long count, t_atom *atoms, method setter);
// Makes and registers the attribute classes (kernel start-up, once); 0.
t_zel_err attr_init(void);

namespace zel::attr {

// A class of the attribute family (constructor and methods of argument
// type atomtype_cant): the shared methods first unless it is a filter, then
// its own. Null when the class cannot be made.
template <size_t N>
t_class *newAttributeClass(const char *name, method constructor, method destructor, long size, bool shared,
                           const zel::classes::CantMethod (&own)[N]) {
  t_class *c = class_new(name, constructor, destructor, size, nullptr, atomtype_cant, 0);
  if (!c) return nullptr;
  if (shared) attr_setup_class(c);
  zel::classes::addCantMethods(c, own);
  return c;
}

}  // namespace zel::attr
