// What the array and text frameworks share, whatever the value they hold
// (t_atomarray or t_string): the per-object record lists, the counts the
// class stores, the object mutex, the record classes, the plain input
// methods, the class set-up's input table, the lock record taken in order
// (object mutex, inputs, outputs) and its scope-bound holder, and the last
// step of a default input (a "bang" through the first inlet).
#pragma once

#include <algorithm>
#include <cstdint>

#include "objects/data/data_internal.h"
#include "zel/host/symbols.h"

namespace zel::data::value {

// The object's records under key (an obex linklist), null when none.
t_linklist *records(t_object *x, t_symbol *key);
long recordCount(t_object *x, t_symbol *key);
// Record i of the list under key, null when out of range.
void *recordAt(t_object *x, t_symbol *key, long i);
// A count the class stored under key (0 when none).
long classCount(t_object *x, t_symbol *key);
t_systhread_mutex objectMutex(t_object *x);

// A record class (inlet or outlet record) in "nobox".
t_class *recordClass(const char *name, method ctor, method dtor, long size);
// Builds n records by newRecord(x, i) into a list stored under key.
void storeRecords(t_object *x, t_symbol *key, long n, void *(*newRecord)(t_object *, t_atom_long));

// An inlet record of class c for owner's input index, holding the value
// make() gives and, past the first input, a proxy; null when a part
// cannot be had.
template <typename Record, typename Value>
Record *newInletRecord(t_class *c, t_object *owner, t_atom_long index, Value *Record::*value, Value *(*make)()) {
  auto *r = static_cast<Record *>(object_alloc(c));
  if (!r) return nullptr;
  r->owner = owner;
  r->index = index < 0 ? 0 : index;
  r->*value = make();
  r->proxy = r->index > 0 ? proxy_new(owner, r->index, nullptr) : nullptr;
  if (!(r->*value) || (r->index > 0 && !r->proxy)) {
    freeobject(&r->ob);
    return nullptr;
  }
  return r;
}

template <typename Record, typename Value>
void freeInletRecord(Record *x, Value *Record::*value) {
  if (x->*value) freeobject(reinterpret_cast<t_object *>(x->*value));
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->*value = nullptr;
  x->proxy = nullptr;
}

// An outlet record of class c for owner's output index: the value
// make(&name) registers under the name it sets, and an outlet; null when
// a part cannot be had.
template <typename Record, typename Value>
Record *newOutletRecord(t_class *c, t_object *owner, t_atom_long index, Value *Record::*value,
                        Value *(*make)(t_symbol **name)) {
  auto *r = static_cast<Record *>(object_alloc(c));
  if (!r) return nullptr;
  r->owner = owner;
  r->index = index < 0 ? 0 : index;
  r->name = nullptr;
  r->*value = make(&r->name);
  r->outlet = outlet_new(owner, nullptr);
  if (!(r->*value) || !r->outlet) {
    freeobject(&r->ob);
    return nullptr;
  }
  return r;
}

// One row of the class set-up's input table: left out when flags has bit.
struct Input {
  long bit;
  method m;
  const char *name;
  short type;
};
// Adds the rows flags does not leave out, marks the class as holding values
// by reference, stores the counts under incount/outcount and puts freeobject
// in the destructor's place (the class's own one kept under freefn).
// refused(bit) names the rows that get unsupported instead, undocumented.
void setupClass(t_class *c, const Input *inputs, long count, long in, long out, long flags, t_symbol *incount,
                t_symbol *outcount, t_symbol *freefn, method freeobject, bool (*refused)(long bit, long flags),
                method unsupported);
// Runs the class's own destructor kept by setupClass.
void runOwnDestructor(t_object *x, t_symbol *freefn, method freeobject);

// After a default input has stored into record `found` of inlet `inlet`:
// 0 without a record, 1 for an inlet past the first, else the "bang".
t_atom_long bangAfterInput(t_object *x, bool found, long inlet);

// int, float, list and anything as one atom list to the family's setatoms.
template <t_atom_long (*SetAtoms)(t_object *, t_symbol *, long, t_atom *, long), long Int, long Float, long List,
          long Anything>
struct PlainInputs {
  static void int_(t_object *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    SetAtoms(x, nullptr, 1, &a, Int);
  }
  static void float_(t_object *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    SetAtoms(x, nullptr, 1, &a, Float);
  }
  static void list(t_object *x, t_symbol *, long argc, t_atom *argv) { SetAtoms(x, nullptr, argc, argv, List); }
  static void anything(t_object *x, t_symbol *s, long argc, t_atom *argv) {
    SetAtoms(x, s, argc, argv, s ? Anything : List);
  }
};

// Locks the object mutex, then the first `in` input values for reading
// (record[i]) and the first `out` output values for writing
// (record[base + i]); counts past the records are cut. Without a record
// only the mutex is taken. Kind names the value's locks: rdlock, wrlock.
template <typename Kind, typename Value, typename InAt, typename OutAt>
t_zel_err lockRecords(t_object *x, Value **record, long base, long in, long out, long inCount, long outCount,
                      InAt inAt, OutAt outAt) {
  if (!x) return KERR_GENERIC;
  if (t_systhread_mutex m = objectMutex(x)) systhread_mutex_lock(m);
  if (!record) return KERR_NONE;
  in = std::min(in, inCount);
  out = std::min(out, outCount);
  for (long i = 0; i < in; ++i)
    if (Value *v = inAt(i)) {
      Kind::rdlock(v);
      record[i] = v;
    }
  for (long i = 0; i < out; ++i)
    if (Value *v = outAt(i)) {
      Kind::wrlock(v);
      record[base + i] = v;
    }
  return KERR_NONE;
}

// Lets go of what lockRecords took: the mutex, then every filled slot.
template <typename Kind, typename Value>
void unlockRecords(t_object *x, Value **record, long base, long size) {
  if (!x) return;
  if (t_systhread_mutex m = objectMutex(x)) systhread_mutex_unlock(m);
  if (!record) return;
  // Only what the lock filled is non-null: the record came in zeroed.
  for (long i = 0; i < size; ++i) {
    if (!record[i]) continue;
    if (i < base)
      Kind::rdunlock(record[i]);
    else
      Kind::wrunlock(record[i]);
    record[i] = nullptr;
  }
}

// The lock record of one object for one scope: on the stack for the usual
// counts, a kernel block beyond them. Where that block cannot be had, only
// the object mutex is held and every value reads as missing (a record of
// the fixed length cannot hold the slots the lock would fill). Kind gives
// the family's record sizing and lock: outbase, size, lock, unlock, Slots.
template <typename Kind>
class LockRecord {
 public:
  using Value = typename Kind::Value;
  LockRecord(const LockRecord &) = delete;
  LockRecord &operator=(const LockRecord &) = delete;
  ~LockRecord() { release(); }

  // Null when the object has no such value, or once released.
  Value *in(long i) const { return held_ && i >= 0 && i < base_ && i < size_ ? slots_[i] : nullptr; }
  Value *out(long i) const { return held_ && i >= 0 && base_ + i < size_ ? slots_[base_ + i] : nullptr; }
  bool held() const { return held_; }
  void release() {
    if (!held_) return;
    held_ = false;
    Kind::unlock(x_, slots_);
    if (slots_ && slots_ != local_) sysmem_freeptr(slots_);
    slots_ = local_;
  }

 protected:
  LockRecord(t_object *x, long in, long out) : x_(x) {
    base_ = Kind::outbase(x);
    size_ = Kind::size(x);
    if (size_ > Kind::Slots) {
      slots_ = static_cast<Value **>(sysmem_newptrclear(size_ * (long)sizeof(Value *)));
      if (!slots_) size_ = 0;
    }
    Kind::lock(x, size_ ? slots_ : nullptr, std::max<long>(in, 0), std::max<long>(out, 0));
    if (!size_) slots_ = nullptr;
    held_ = true;
  }
  t_object *x_;

 private:
  long base_ = 0, size_ = 0;
  Value *local_[Kind::Slots] = {};
  Value **slots_ = local_;
  bool held_ = false;
};

// A box of class c (null without one): its attributes from the arguments,
// then unique as its name when they gave none.
template <typename Box>
Box *newBox(t_class *c, long argc, t_atom *argv, t_symbol *unique,
            t_zel_err (*setName)(t_object *, void *, long, t_atom *)) {
  if (!c) return nullptr;
  auto *x = static_cast<Box *>(object_alloc(c));
  if (!x) return nullptr;
  attr_args_process(x, argc, argv);
  if (!x->name) {
    t_atom a;
    atom_setsym(&a, unique);
    setName(&x->ob, nullptr, 1, &a);
  }
  return x;
}

// Gives back the box's value and frees its proxy.
template <typename Box>
void freeBoxValue(Box *x, void (*release)(t_object *)) {
  if (x->value) release(reinterpret_cast<t_object *>(x->value));
  x->value = nullptr;
  if (x->proxy) freeobject(static_cast<t_object *>(x->proxy));
  x->proxy = nullptr;
}

// Room for one result atom (the caller's, or a new one); *count set to 1.
t_zel_err oneAtom(long *count, t_atom **atoms);

// "getvalueof": the box's value as one object atom.
template <typename Box>
t_zel_err getValueOf(Box *x, long *count, t_atom **atoms) {
  t_zel_err err = oneAtom(count, atoms);
  if (err == KERR_NONE) atom_setobj(*atoms, x->value);
  return err;
}

// Marks the wrapper method as taking atoms with "atomex".
void markAtomex(t_class *c, const char *name);

// A method of a box's wrapper class, its result atom last.
struct WrapperMethod {
  method m;
  const char *name;
  bool atomex;
};
// The wrapper class (null when it cannot be made): made from its arguments
// like the box, with "atomex_constructor" and the methods given.
t_class *wrapperClass(const char *name, method ctor, method dtor, long size, const WrapperMethod *methods,
                      long count);
// Registers the finished wrapper class in "nobox", holding values by reference.
void registerWrapper(t_class *c);

// The box's assistance: the second inlet's and the first outlet's texts.
void boxAssist(long msg, long arg, char *dst, const char *secondInlet, const char *firstOutlet);

// The box's last outlets and its second inlet, made after its value: the
// "dumpout" outlet, the atoms outlet, the value's outlet and the proxy.
template <typename Box>
void addBoxOutlets(Box *x, void *Box::*valueOutlet) {
  void *dump = outlet_new(x, nullptr);
  if (dump) object_obex_storeflags(x, ps_dumpout, static_cast<t_object *>(dump), 2);
  x->atomsOutlet = outlet_new(x, nullptr);
  x->*valueOutlet = outlet_new(x, nullptr);
  x->proxy = proxy_new(x, 1, &x->inletnum);
}

}  // namespace zel::data::value
