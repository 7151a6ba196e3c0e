// "attr_offset" and "attr_offset_array": attributes whose value lives in the
// owner object, one element at a byte offset, or an array with a fixed size
// or a 64-bit count field of its own. No locks: the owner's fields are read
// and written in place, and an owner written from several threads guards
// itself with object_attr_lock. Unknown types (and, for arrays, "filepath")
// store nothing and read back the integer 0, without a message.

#include <algorithm>
#include <cstring>

#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::attr {
namespace {

using zel::asMethod;

// Reads and writes attribute values directly inside the owner's memory, at byte offsets kept in
// the attribute. A get runs offsetFill or arrayFill, which ask an OutStep for room and load
// elements into it; a set converts atoms with storeAtom straight into the owner. The constructors
// install these accessors wherever the caller passes null. Offsets and sizes are not checked
// against the owner's real layout, so whoever registers an attribute must get them right. In both
// records the t_attribute must stay first, since pointers are cast between the record, t_attribute
// and t_object.
struct t_attr_offset {
  t_attribute a;
  t_atom_long offset;
};

// Here size is the capacity in elements, not the number in use. A countoffset of 0 means there is
// no count field, so a count cannot live at the very start of the owner.
struct t_attr_offset_array {
  t_attribute a;
  t_atom_long offset;
  t_atom_long size;
  t_atom_long countoffset;
};

char *field(void *owner, t_atom_long offset) { return static_cast<char *>(owner) + offset; }

// ---- one element

t_zel_err offsetFill(void *owner, t_object *attr, const OutStep &step) {
  auto *x = reinterpret_cast<t_attr_offset *>(attr);
  if (!x || !step.count || !step.atoms) return KERR_BADPTR;
  long n = 0;
  t_zel_err err = KERR_NONE;
  t_atom *out = step.take(1, &n, &err);
  // A null array is not always an error: err stays KERR_NONE when there was simply nothing to
  // give.
  if (!out) return err;
  Kind kind = kindOf(x->a.type);
  // Without an owner there is no field to read, so the answer is the integer 0 whatever the type.
  if (owner)
    loadAtom(kind, field(owner, x->offset), out);
  else
    atom_setlong(out, 0);
  return KERR_NONE;
}

// With grows false the answer follows the plain getter protocol. offsetFill is kept separate so
// that offsetRoomGetter can offer the same body to readers that bring their own room.
t_zel_err offsetGet(void *owner, t_attr_offset *x, long *count, t_atom **atoms) {
  return offsetFill(owner, reinterpret_cast<t_object *>(x), OutStep{count, atoms, false});
}

// Only the first atom is stored and further ones are ignored. An empty value is refused with
// KERR_BADPTR, whereas arraySet accepts one.
t_zel_err offsetSet(void *owner, t_attr_offset *x, long count, t_atom *atoms) {
  if (!x || count == 0 || !atoms || !owner) return KERR_BADPTR;
  storeAtom(kindOf(x->a.type), field(owner, x->offset), atoms);
  return KERR_NONE;
}

t_atom_long offsetGetSize(t_attr_offset *) { return 1; }

t_zel_err offsetSetOffset(t_attr_offset *x, t_atom_long offset) {
  if (!x) return KERR_BADPTR;
  x->offset = offset;
  return KERR_NONE;
}

t_atom_long offsetGetOffset(t_attr_offset *x) { return x ? x->offset : 0; }

void *offsetFree(t_attribute *x) {
  attr_object_delete(x);
  return nullptr;
}

template <typename T>
T *cloneOffsetRecord(T *src) {
  auto *copy = reinterpret_cast<T *>(object_clone_generic(&src->a.ob));
  if (!copy) return nullptr;
  // Whatever the generic clone left in the filter fields is dropped without being freed, because
  // those filters belong to the source. attr_object_clone then gives the copy its own.
  copy->a.filterget = copy->a.filterset = nullptr;
  attr_object_clone(&src->a, &copy->a);
  return copy;
}

t_attr_offset *offsetClone(t_attr_offset *src) { return cloneOffsetRecord(src); }
// Answers the kernel's getter even when the attribute was made with another one.
method offsetGetDefault(t_attribute *) { return asMethod(offsetGet); }
method offsetSetDefault(t_attribute *) { return asMethod(offsetSet); }

// ---- arrays

Kind arrayKind(const t_symbol *type) {
  // Mapping filepath to Unknown gives it width 0, which makes the array code skip storage. Single
  // elements do support filepath, as a 16-bit value.
  Kind k = kindOf(type);
  return k == Kind::Filepath ? Kind::Unknown : k;
}

t_atom_long currentCount(void *owner, const t_attr_offset_array *x) {
  if (!x->countoffset || !owner) return x->size;
  t_atom_long n;
  std::memcpy(&n, field(owner, x->countoffset), sizeof n);
  // The owner can write its count field itself, so the value is forced into 0 through size before
  // it drives a loop. With size 8, a stored 12 reads as 8 and a stored -3 as 0.
  return std::min(std::max(n, (t_atom_long)0), x->size);
}

t_zel_err arrayFill(void *owner, t_object *attr, const OutStep &step) {
  auto *x = reinterpret_cast<t_attr_offset_array *>(attr);
  if (!x || !step.count || !step.atoms) return KERR_BADPTR;
  long n = 0;
  t_zel_err err = KERR_NONE;
  t_atom *out = step.take((long)currentCount(owner, x), &n, &err);
  if (!out) return err;
  Kind kind = arrayKind(x->a.type);
  size_t width = widthOf(kind);
  // The loop runs to n, which may be less than the current count when the caller's array is short.
  // Elements are packed by width: with offset 16 and float32, element 3 is at byte 28.
  for (long i = 0; i < n; ++i) {
    if (owner && width)
      loadAtom(kind, field(owner, x->offset + (t_atom_long)(i * width)), &out[i]);
    else
      atom_setlong(&out[i], 0);
  }
  return KERR_NONE;
}

t_zel_err arrayGet(void *owner, t_attr_offset_array *x, long *count, t_atom **atoms) {
  return arrayFill(owner, reinterpret_cast<t_object *>(x), OutStep{count, atoms, false});
}

// Takes at most size atoms and drops the rest without an error: with size 4, a count of 6 stores 4
// and a count of -1 stores none. A null array with a positive count stores zero elements.
t_zel_err arraySet(void *owner, t_attr_offset_array *x, long count, t_atom *atoms) {
  if (!x) return KERR_BADPTR;
  if (!owner) return KERR_BADPTR;
  long n = (long)std::min((t_atom_long)std::max(count, 0L), x->size);
  Kind kind = arrayKind(x->a.type);
  size_t width = widthOf(kind);
  if (width) {
    for (long j = 0; j < n; ++j)
      storeAtom(kind, field(owner, x->offset + (t_atom_long)(j * width)), atoms ? &atoms[j] : nullptr);
  }
  // With a count field, elements past n keep their old bytes and the count marks them as unused.
  // The count is written even for a type that stores no elements.
  if (x->countoffset) {
    t_atom_long stored = n;
    std::memcpy(field(owner, x->countoffset), &stored, sizeof stored);
  } else if (width && kind != Kind::Atom) {
    // Without a count field a read returns all size elements, so the unused tail is cleared. With
    // size 4 and two atoms given, elements 2 and 3 become zero. Arrays of atoms are exempt and
    // keep their old tail.
    for (t_atom_long j = n; j < x->size; ++j) std::memset(field(owner, x->offset + (t_atom_long)(j * width)), 0, width);
  }
  return KERR_NONE;
}

t_zel_err arraySetOffset(t_attr_offset_array *x, t_atom_long v) {
  if (!x) return KERR_BADPTR;
  x->offset = v;
  return KERR_NONE;
}
t_atom_long arrayGetOffset(t_attr_offset_array *x) { return x ? x->offset : 0; }

t_zel_err arraySetCountOffset(t_attr_offset_array *x, t_atom_long v) {
  if (!x) return KERR_BADPTR;
  x->countoffset = v;
  return KERR_NONE;
}
t_atom_long arrayGetCountOffset(t_attr_offset_array *x) { return x ? x->countoffset : 0; }

t_zel_err arraySetSize(t_attr_offset_array *x, t_atom_long v) {
  if (!x) return KERR_BADPTR;
  // A negative size becomes 0, which keeps the upper bound used by currentCount and arraySet from
  // going below zero.
  x->size = v < 0 ? 0 : v;
  return KERR_NONE;
}
// Reports the capacity, even when the owner's count field says that fewer elements are in use.
t_atom_long arrayGetSize(t_attr_offset_array *x) { return x ? x->size : 0; }

t_attr_offset_array *arrayClone(t_attr_offset_array *src) { return cloneOffsetRecord(src); }
method arrayGetDefault(t_attribute *) { return asMethod(arrayGet); }
method arraySetDefault(t_attribute *) { return asMethod(arraySet); }

}  // namespace

// The getter is recognised by its address, so an attribute with a getter of its own gets null here
// and fills arrays its own way.
RoomGetter offsetRoomGetter(method f) {
  if (f == asMethod(offsetGet)) return &offsetFill;
  return f == asMethod(arrayGet) ? &arrayFill : nullptr;
}

t_class *makeOffsetClass() {
  return newAttributeClass("attr_offset", asMethod(attr_offset_new), asMethod(offsetFree), sizeof(t_attr_offset), true,
                           {
                               {"getsize", asMethod(offsetGetSize)},
                               {"offset", asMethod(offsetSetOffset)},
                               {"getoffset", asMethod(offsetGetOffset)},
                               {"object_clone", asMethod(offsetClone)},
                               {"get_default", asMethod(offsetGetDefault)},
                               {"set_default", asMethod(offsetSetDefault)},
                           });
}

t_class *makeOffsetArrayClass() {
  return newAttributeClass("attr_offset_array", asMethod(attr_offset_array_new), asMethod(offsetFree),
                           sizeof(t_attr_offset_array), true,
                           {
                               {"offset", asMethod(arraySetOffset)},
                               {"getoffset", asMethod(arrayGetOffset)},
                               {"offsetcount", asMethod(arraySetCountOffset)},
                               {"getoffsetcount", asMethod(arrayGetCountOffset)},
                               {"size", asMethod(arraySetSize)},
                               {"getsize", asMethod(arrayGetSize)},
                               {"object_clone", asMethod(arrayClone)},
                               {"get_default", asMethod(arrayGetDefault)},
                               {"set_default", asMethod(arraySetDefault)},
                           });
}

}  // namespace zel::attr

using namespace zel::attr;

// The class must be exactly one of the two offset classes. Failure is -1 because 0 is a valid
// offset, that of the owner's first field.
long zel::attr::offsetOf(const t_object *attr) {
  const t_class *c = attr ? object_class(const_cast<t_object *>(attr)) : nullptr;
  if (c && c == offsetClass()) return (long)reinterpret_cast<const t_attr_offset *>(attr)->offset;
  if (c && c == offsetArrayClass()) return (long)reinterpret_cast<const t_attr_offset_array *>(attr)->offset;
  return -1;
}

extern "C" {

// Null accessors select the in-place ones above; a getter or setter passed in is used instead and
// may treat the offset as it likes. Returns null when the class has not been made or allocation
// fails.
t_object *attr_offset_new(const char *name, t_symbol *type, long flags, method getter, method setter, long offset) {
  t_class *c = offsetClass();
  auto *x = c ? static_cast<t_attr_offset *>(object_alloc(c)) : nullptr;
  if (!x) return nullptr;
  attr_object_setup(&x->a, name, type, flags, getter ? getter : zel::asMethod(offsetGet),
                    setter ? setter : zel::asMethod(offsetSet));
  x->offset = offset;
  return &x->a.ob;
}

// The argument order differs from attr_offset_new: size comes before flags, and countoffset before
// offset. These are all long, so swapping two of them still compiles.
t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method getter, method setter,
                                long countoffset, long offset) {
  t_class *c = offsetArrayClass();
  auto *x = c ? static_cast<t_attr_offset_array *>(object_alloc(c)) : nullptr;
  if (!x) return nullptr;
  attr_object_setup(&x->a, name, type, flags, getter ? getter : zel::asMethod(arrayGet),
                    setter ? setter : zel::asMethod(arraySet));
  x->offset = offset;
  x->size = size < 0 ? 0 : size;
  x->countoffset = countoffset;
  return &x->a.ob;
}

}  // extern "C"
