// The atom array record and the helpers its files share, with the array
// objects of the patcher library, which read it in bulk (never included by
// plug-ins or by zel/zel.h).
#pragma once

#include "zel/host/lockhold.h"
#include "zel/atomarray.h"
#include "zel/class.h"

// Invariant: atoms holds capacity atoms (null while capacity is 0) and
// count <= capacity; lock is non-null exactly while flag 2 is set (unless
// it could not be made).
struct _atomarray {
  t_object ob;
  t_atom_long count;
  t_atom *atoms;
  t_atom_long flags;
  t_atom_ulong capacity;
  t_systhread_rwlock lock;
};

namespace zel::atomarray {

constexpr t_atom_long kOwns = ATOMARRAY_FLAG_FREECHILDREN;
constexpr t_atom_long kLocked = ATOMARRAY_FLAG_USELOCK;

// The class record, made on first use so that arrays can exist before
// atomarray_init registers it.
t_class *arrayClass();

// The array's lock while locking is on, else null: what RwHold holds for
// one operation.
inline t_systhread_rwlock lockOf(const t_atomarray *x) {
  return x && (x->flags & kLocked) ? x->lock : nullptr;
}
using zel::sys::RwHold;

// Behind every storage change: unless keep, the atoms are disposed of
// first; the capacity grows to at least count by the growth rule; the count
// becomes count when setCount, or when count is below it. KERR_OUTOFMEM
// (storage unchanged) when the block cannot be had.
t_zel_err reallocNolock(t_atomarray *x, t_atom_long count, bool setCount, bool keep);

// Makes or frees the lock to match flag 2 (on: make one when missing).
void setLock(t_atomarray *x, bool on);

// Frees an atom's object when it holds one (the caller decides ownership).
void freeAtomObject(const t_atom &a);

// The object's clone ("object_clone"), or null when it gives none or is null.
t_object *cloneOf(t_object *o);
// The class name for a log line, "<NULL>" for a null object.
const char *classText(t_object *o);

}  // namespace zel::atomarray
