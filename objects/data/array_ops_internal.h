// What the "array." operators share: the lock record held for one scope,
// the framework's records by index, filling an output array with held
// copies, sending one element, and the registration hooks that
// array_internals_init calls in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "objects/data/data_internal.h"
#include "objects/data/value_framework_internal.h"
#include "zel/host/atomarray.h"

namespace zel::data {

// The array family's lock record, for the shared lock and its holder.
struct ArrayKind {
  using Value = t_atomarray;
  static constexpr long Slots = ARRAYOBJ_LOCK_SLOTS;
  static void rdlock(t_atomarray *a) { atomarray_rdlock(a); }
  static void wrlock(t_atomarray *a) { atomarray_wrlock(a); }
  static void rdunlock(t_atomarray *a) { atomarray_rdunlock(a); }
  static void wrunlock(t_atomarray *a) { atomarray_wrunlock(a); }
  static long outbase(t_object *x) { return arrayobj_lockrecord_outbase(x); }
  static long size(t_object *x) { return arrayobj_lockrecord_size(x); }
  static void lock(t_object *x, t_atomarray **r, long in, long out) { arrayobj_lock_direct(x, r, in, out); }
  static void unlock(t_object *x, t_atomarray **r) { arrayobj_unlock(x, r); }
};

// The lock record of one object, sized for it, released at the end of the
// scope unless release() ran first.
class LockedArrays : public value::LockRecord<ArrayKind> {
 public:
  // With the class's counts.
  explicit LockedArrays(t_object *x);
  LockedArrays(t_object *x, long in, long out) : LockRecord(x, in, out) {}
};

long classInCount(t_object *x);
long classOutCount(t_object *x);
t_arrayobj_inlet *inletRecord(t_object *x, long i);
t_arrayobj_outlet *outletRecord(t_object *x, long i);
// The inlet the current message came through (0 unless a proxy of x).
long currentInlet(t_object *x);

// Sends output array i by name; nothing when it does not exist.
void sendOutput(t_object *x, long i);
// Replaces the array's atoms (lock held) by copies that hold their objects.
void fillHeld(t_atomarray *out, long count, const t_atom *atoms);
void appendHeld(t_atomarray *out, long count, const t_atom *atoms);
// An element on its own: a symbol as a message of that selector, a float,
// an integer; anything else as "<unknown>".
void sendElement(void *outlet, const t_atom &a);
inline long atomsOf(t_atomarray *a, t_atom **atoms) {
  *atoms = a ? a->atoms : nullptr;
  return a ? (long)a->count : 0;
}
// A message carries at most this many atoms; longer lists are cut.
constexpr long kMaxMessageAtoms = 0x7fff;
inline short messageCount(long n) { return (short)(n > kMaxMessageAtoms ? kMaxMessageAtoms : n < 0 ? 0 : n); }
// Nested arrays that array.tolist and array.flatten expand in place: deeper
// ones stay elements, so their walks' stacks stay bounded.
constexpr int kMaxNestingExpanded = 256;
// The scratch block of the "atomcache" cache, given back at scope end.
class Scratch {
 public:
  Scratch(t_object *x, long n) : x_(x), p_(n > 0 ? arrayobj_acquireatomcache_ext(x, n, nullptr) : nullptr) {}
  ~Scratch() {
    if (p_) arrayobj_releaseatomcache_ext(x_, p_, nullptr);
  }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
  t_atom *get() const { return p_; }

 private:
  t_object *x_;
  t_atom *p_;
};
// Makes the constructor's second atom cache under "atomcache".
void addScratchCache(t_object *x);
// Adds the attribute's label, style and similar texts.
void attrText(t_class *c, const char *attr, const char *name, const char *value);
void attrLabel(t_class *c, const char *attr, const char *label);

// Registration, in the order array_internals_init calls them.
void array_join_init();
void array_select_init();
void array_sort_init();
void array_filter_init();
void array_map_init();
void array_wrap_init();
void array_push_init();
void array_stream_init();
void array_restructure_init();
void array_buffer_init();

}  // namespace zel::data

namespace zel::data {

// A new operator class (constructor argument types t1, t2; 0 for none),
// not yet registered.
t_class *operatorClass(const char *name, method ctor, method dtor, long size, short t1 = 0, short t2 = 0);
// An operator class that answers "bang" and "assist", with in array inlets
// and out outlets (one constructor argument type, 0 for none); null when
// the class cannot be made.
t_class *bangOperatorClass(const char *name, method ctor, method dtor, long size, short arg, long in, long out,
                           method bang, method assist);
// Registers in "box" with the aliases.
void registerOperator(t_class *c, std::initializer_list<const char *> aliases = {});

// Nested values named for an output that holds only their names: each is
// held until the next result or until the object goes.
class HeldNames {
 public:
  ~HeldNames() { clear(); }
  void add(t_object *o) {
    if (o) held_.push_back(o);
  }
  void clear() {
    for (t_object *o : held_) object_release(o);
    held_.clear();
  }
  void swap(HeldNames &other) { held_.swap(other.held_); }

 private:
  std::vector<t_object *> held_;
};

}  // namespace zel::data
