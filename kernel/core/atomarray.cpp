// Atom arrays: storage, growth, setting, reading, adding and removing atoms,
// flags and locks. Capacity grows by doubling up to 1048576 atoms and by
// 1048576 atoms a step beyond, and only atomarray_shrink makes it smaller.
// An array that owns its objects (flag 1) frees each object atom that leaves
// it, except by the calls documented not to (clear, chuck, setindex).

#include "kernel/core/atomarray_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/nesting_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/records_internal.h"
#include "kernel/data/string_internal.h"
#include "zel/atom.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::atomarray {
namespace {

using zel::asMethod;

// Doubling stops here (in atoms) and linear growth by this much takes
// over, which bounds the unused room of very large arrays.
constexpr t_atom_ulong kDoublingLimit = 0x100000;
// The byte size of this many atoms still fits a signed 64-bit number, so a count checked against
// it can be multiplied by sizeof(t_atom) without wrapping.
constexpr t_atom_ulong kMaxAtoms = (t_atom_ulong)INT64_MAX / sizeof(t_atom);

// Returns the capacity unchanged when it suffices. An empty array gets exactly what is asked,
// because doubling 0 would never end; otherwise 3 atoms asked to hold 10 become 6, then 12.
t_atom_ulong grownCapacity(t_atom_ulong capacity, t_atom_ulong needed) {
  if (capacity >= needed) return capacity;
  if (capacity == 0) return needed;
  while (capacity < needed && capacity <= kDoublingLimit) capacity *= 2;
  // Reached once doubling has passed the limit: the shortfall is rounded up to whole steps. From
  // 1048576 atoms with 3000000 needed, one doubling gives 2097152, the missing 902848 round up to
  // one step, and the result is 3145728.
  if (capacity < needed) {
    t_atom_ulong steps = (needed - capacity + kDoublingLimit - 1) / kDoublingLimit;
    capacity += steps * kDoublingLimit;
  }
  return capacity;
}

// The memory is not filled in, so the caller must write atoms before counting them. Null means too
// many atoms or no memory.
t_atom *newBlock(t_atom_ulong count) {
  if (count > kMaxAtoms) return nullptr;
  return static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(count * sizeof(t_atom))));
}

void zeroAtoms(t_atom *atoms, t_atom_long count) {
  // The test keeps a negative count from turning into a huge size_t, and a null block with no
  // atoms away from memset.
  if (count > 0) std::memset(atoms, 0, (size_t)count * sizeof(t_atom));
}

// Uses memmove because opening a gap, removing and shifting all copy between overlapping ranges of
// one block.
void copyAtoms(const t_atom *src, t_atom *dst, t_atom_long count) {
  if (count > 0) std::memmove(dst, src, (size_t)count * sizeof(t_atom));
}

bool owns(const t_atomarray *x) { return (x->flags & kOwns) != 0; }

// Tested against the capacity, not the count: a pointer into the unused room also dangles once
// growth frees the block.
bool inside(const t_atomarray *x, const t_atom *p) {
  return x->atoms && p >= x->atoms && p < x->atoms + x->capacity;
}

// The objects of a list of new atoms, for asking whether an owned object
// that is about to be overwritten is being stored again (then it must live).
class Incoming {
 public:
  Incoming(t_atom_long count, const t_atom *atoms) : count_(count), atoms_(atoms) {
    // Sorting lets holds() search in logarithmic time, so replacing a long list does not compare
    // every old object with every new atom.
    try {
      for (t_atom_long i = 0; i < count; ++i)
        if (atoms[i].a_type == atomtype_obj) objects_.push_back(atoms[i].a_w.w_obj);
      std::sort(objects_.begin(), objects_.end());
      sorted_ = true;
    } catch (const std::bad_alloc &) {
      // Without memory for the list, sorted_ stays false and holds() scans the caller's atoms
      // instead: slower, with the same answer. The atoms must therefore outlive this object.
      objects_.clear();
    }
  }
  bool holds(t_object *o) const {
    if (sorted_) return std::binary_search(objects_.begin(), objects_.end(), o);
    for (t_atom_long i = 0; i < count_; ++i)
      if (atoms_[i].a_type == atomtype_obj && atoms_[i].a_w.w_obj == o) return true;
    return false;
  }

 private:
  t_atom_long count_;
  const t_atom *atoms_;
  std::vector<t_object *> objects_;
  bool sorted_ = false;
};

// Frees the owned objects among the current atoms that the incoming list
// does not hold again.
void releaseReplaced(t_atomarray *x, t_atom_long count, const t_atom *atoms) {
  // Must run before the new atoms are copied in, since it reads the old ones from the block. An
  // object kept across the change, say A in {A, B} replaced by {A, C}, is left alive while B is
  // freed.
  if (!owns(x)) return;
  // A first pass looks for any object at all, so that arrays of plain numbers or symbols skip
  // building the sorted list.
  bool any = false;
  for (t_atom_long i = 0; i < x->count && !any; ++i) any = x->atoms[i].a_type == atomtype_obj;
  if (!any) return;
  Incoming incoming(count, atoms);
  for (t_atom_long i = 0; i < x->count; ++i) {
    const t_atom &a = x->atoms[i];
    if (a.a_type == atomtype_obj && !incoming.holds(a.a_w.w_obj)) freeAtomObject(a);
  }
}

// A copy of atoms that lie in the array's own block, which growth may free.
class Source {
 public:
  Source(const t_atomarray *x, t_atom_long count, const t_atom *atoms) : atoms_(atoms) {
    // Atoms from elsewhere are used where they lie; the array's growth cannot touch them.
    if (!inside(x, atoms)) return;
    // If this fails, atoms() gives null, which insertNolock takes as a reason to leave the array
    // unchanged.
    copy_ = newBlock((t_atom_ulong)count);
    if (copy_) copyAtoms(atoms, copy_, count);
    atoms_ = copy_;
  }
  ~Source() { sysmem_freeptr(copy_); }
  Source(const Source &) = delete;
  Source &operator=(const Source &) = delete;
  const t_atom *atoms() const { return atoms_; }

 private:
  const t_atom *atoms_;
  t_atom *copy_ = nullptr;
};

// Makes room for count atoms at index, moving the later ones up.
bool openGap(t_atomarray *x, t_atom_long index, t_atom_long count) {
  t_atom_long old = x->count;
  // On success the count already includes the gap, whose atoms are stale until the caller fills
  // them. On failure count and block are as before.
  if (reallocNolock(x, old + count, true, true) != KERR_NONE) return false;
  // With 5 atoms and 2 to insert at index 1, atoms 1 to 4 move to 3 to 6, leaving 1 and 2 free.
  copyAtoms(x->atoms + index, x->atoms + index + count, old - index);
  return true;
}

// The caller holds the write lock and guarantees an index from 0 to count; the index is not
// checked here.
void insertNolock(t_atomarray *x, t_atom_long index, t_atom_long count, const t_atom *atoms) {
  if (!x || count <= 0 || !atoms) return;
  // Taken before the gap opens, because opening it may move or free the very atoms being inserted,
  // as when an array is appended to itself.
  Source source(x, count, atoms);
  if (!source.atoms() || !openGap(x, index, count)) return;
  copyAtoms(source.atoms(), x->atoms + index, count);
}

// Whether the object is freed depends on freeobj alone; the array's own flag is not consulted.
void removeNolock(t_atomarray *x, t_atom_long index, bool freeobj) {
  if (!x || index < 0 || index >= x->count) return;
  // Kept aside because the move below overwrites the slot. The object is freed last, when the
  // array no longer names it.
  t_atom gone = x->atoms[index];
  copyAtoms(x->atoms + index + 1, x->atoms + index, x->count - index - 1);
  --x->count;
  zeroAtoms(x->atoms + x->count, 1);
  if (freeobj) freeAtomObject(gone);
}

// One of the lock calls on a thread-safe array's lock; the lock, or null.
t_systhread_rwlock lockCall(t_atomarray *x, long (*call)(t_systhread_rwlock)) {
  // Null tells the caller that nothing was locked or unlocked, since the array is not thread-safe
  // or has no lock.
  if (!x || !(x->flags & kLocked) || !x->lock) return nullptr;
  call(x->lock);
  return x->lock;
}

}  // namespace

// Repeated calls with the same value change nothing: an existing lock is kept rather than
// replaced. Turning it off destroys the lock, so no thread may hold it or wait for it then.
void setLock(t_atomarray *x, bool on) {
  if (on && !x->lock) systhread_rwlock_new(&x->lock, SYSTHREAD_RWLOCK_NORMAL);
  if (!on && x->lock) {
    systhread_rwlock_free(x->lock);
    x->lock = nullptr;
  }
}

t_class *arrayClass() {
  // A function-local static, so the class is made once on first use, even when several threads ask
  // at the same time.
  static t_class *const c = class_new("atomarray", asMethod(atomarray_new), asMethod(atomarray_free),
                                      sizeof(t_atomarray), nullptr, atomtype_cant, 0);
  return c;
}

// Needs the write lock. With keep false the present atoms are disposed of first, even if the block
// turns out large enough. Capacity never falls here.
t_zel_err reallocNolock(t_atomarray *x, t_atom_long count, bool setCount, bool keep) {
  if (!keep) atomarray_dispose_nolock(x);
  if (count < 0) count = 0;
  if (x->capacity < (t_atom_ulong)count) {
    t_atom_ulong capacity = grownCapacity(x->capacity, (t_atom_ulong)count);
    t_atom *block = newBlock(capacity);
    // Returned before block, capacity or count are touched, so with keep true a failed growth
    // leaves the array as it was.
    if (!block) return KERR_OUTOFMEM;
    if (keep) copyAtoms(x->atoms, block, x->count);
    // Has to come before the new block is stored, because it frees whatever x->atoms points to.
    releaseAtoms(x);
    x->atoms = block;
    x->capacity = capacity;
  }
  // Without setCount the count can still fall, never rise: asking for 3 on an array of 5 leaves 3,
  // asking for 8 leaves 5.
  if (setCount || count < x->count) x->count = count;
  return KERR_NONE;
}

void releaseAtoms(t_atomarray *x) {
  // Inline atoms share one allocation with the array itself and go when it goes; freeing them
  // separately would pass a pointer into the middle of a block. x->atoms is left as is, so callers
  // must replace it.
  if (!atomsInline(x)) sysmem_freeptr(x->atoms);
}

t_atomarray *newWithAtoms(t_atom_long count, const t_atom *atoms) {
  if (count < 0 || (t_atom_ulong)count > kMaxAtoms) return nullptr;
  t_class *c = arrayClass();
  // One allocation holds the header and the atoms right behind it, saving a second block. The
  // first growth moves the atoms to a block of their own. With a count above 0, atoms must not be
  // null.
  auto *x = static_cast<t_atomarray *>(
      sysmem_newptr((t_ptr_size)(sizeof(t_atomarray) + (size_t)count * sizeof(t_atom))));
  if (!x) return nullptr;
  zel::records::placeHeader(&x->ob, c);
  x->count = count;
  x->atoms = count > 0 ? reinterpret_cast<t_atom *>(x + 1) : nullptr;
  x->flags = 0;
  x->capacity = (t_atom_ulong)count;
  x->lock = nullptr;
  if (count > 0) copyAtoms(atoms, x->atoms, count);
  return x;
}

namespace {

// Frees the objects the array owns; its atoms still name them.
void freeChildren(t_atomarray *x) {
  if (!owns(x)) return;
  // The objects of a long array lie apart: each is asked for a few before it goes.
  constexpr t_atom_long kAhead = 8;
  for (t_atom_long i = 0; i < x->count; ++i) {
    if (i + kAhead < x->count && x->atoms[i + kAhead].a_type == atomtype_obj)
      __builtin_prefetch(x->atoms[i + kAhead].a_w.w_obj);
    freeAtomObject(x->atoms[i]);
  }
}

}  // namespace

// Atoms of other types, null objects and objects without a message list are passed over, so
// callers may hand in any atom. Containers take their own path.
void freeAtomObject(const t_atom &a) {
  t_object *o = a.a_type == atomtype_obj ? a.a_w.w_obj : nullptr;
  if (!o || !o->o_messlist) return;
  if (zel::nesting::isContainer(o))
    zel::nesting::freeContainer(o);
  else
    zel::string::freeOwned(o);
}

}  // namespace zel::atomarray

using namespace zel::atomarray;
using zel::asMethod;

extern "C" {

void atomarray_init(void) {
  static std::once_flag once;
  // Later calls do nothing, and a thread that arrives during the first call waits until the class
  // is complete.
  std::call_once(once, [] {
    t_class *c = arrayClass();
    zel::classes::addCantMethods(c, {
        {"reserve", asMethod(atomarray_reserve)},
        {"shrink", asMethod(atomarray_shrink)},
        {"setatoms", asMethod(atomarray_setatoms)},
        {"setvalueof", asMethod(atomarray_setatoms)},
        {"setatoms64", asMethod(atomarray_setatoms64)},
        {"getatoms", asMethod(atomarray_getatoms)},
        {"getatoms64", asMethod(atomarray_getatoms64)},
        {"copyatoms", asMethod(atomarray_copyatoms)},
        {"getvalueof", asMethod(atomarray_copyatoms)},
        {"getindex", asMethod(atomarray_getindex)},
        {"setindex", asMethod(atomarray_setindex)},
        {"getsize", asMethod(atomarray_getsize)},
        {"duplicate", asMethod(atomarray_duplicate)},
        {"object_clone", asMethod(atomarray_clone)},
        {"append", asMethod(atomarray_appendatom)},
        {"appendatoms", asMethod(atomarray_appendatoms)},
        {"chuckindex", asMethod(atomarray_chuckindex)},
        {"clear", asMethod(atomarray_clear)},
        {"dispose", asMethod(atomarray_dispose)},
        {"funall", asMethod(atomarray_funall)},
        {"serializeblob", asMethod(atomarray_serializeblob)},
        {"deserializeblob", asMethod(atomarray_deserializeblob)},
        {"getvaluetext", asMethod(atomarray_getvaluetext)},
    });
    class_register(ps_nobox, c);
  });
}

t_atomarray *atomarray_new(long count, t_atom *atoms) {
  auto *x = static_cast<t_atomarray *>(object_alloc(arrayClass()));
  if (!x || count <= 0) return x;
  t_atom *block = newBlock((t_atom_ulong)count);
  // Running out of memory for the atoms yields an empty array, not null, so a caller that depends
  // on the atoms must check the size.
  if (!block) return x;
  if (atoms) {
    copyAtoms(atoms, block, count);
  } else {
    // Without atoms to copy, the array starts with count long atoms of value 0.
    for (long i = 0; i < count; ++i) atom_setlong(block + i, 0);
  }
  x->atoms = block;
  x->count = count;
  x->capacity = (t_atom_ulong)count;
  return x;
}

void atomarray_free(t_atomarray *x) {
  if (!x) return;
  {
    // The inner scope ends the hold before setLock destroys the lock; otherwise the hold would
    // release a lock that no longer exists.
    RwHold hold(lockOf(x), RwHold::Write);
    // The atoms go with the array: they are not cleared first.
    freeChildren(x);
    x->count = 0;
    releaseAtoms(x);
    x->atoms = nullptr;
    x->capacity = 0;
  }
  setLock(x, false);
}

t_zel_err atomarray_reserve(t_atomarray *x, t_atom_long count) {
  if (!x) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Write);
  return reallocNolock(x, count, false, true);
}

t_zel_err atomarray_shrink(t_atomarray *x) {
  if (!x) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Write);
  // With no unused room there is nothing to give back, and an inline block stays where it is.
  if (x->capacity == (t_atom_ulong)x->count) return KERR_NONE;
  t_atom *block = nullptr;
  if (x->count > 0) {
    block = newBlock((t_atom_ulong)x->count);
    // Not an error: the array remains valid with its larger block.
    if (!block) return KERR_NONE;
    copyAtoms(x->atoms, block, x->count);
  }
  releaseAtoms(x);
  x->atoms = block;
  x->capacity = (t_atom_ulong)x->count;
  return KERR_NONE;
}

t_zel_err atomarray_setatoms(t_atomarray *x, long count, t_atom *atoms) {
  return atomarray_setatoms64(x, count, atoms);
}

t_zel_err atomarray_setatoms64(t_atomarray *x, t_atom_long count, t_atom *atoms) {
  if (!x) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Write);
  return atomarray_setatoms_nolock(x, count, atoms);
}

// The caller holds the write lock. A null list or a negative count empties the array, while its
// block stays for later use.
t_zel_err atomarray_setatoms_nolock(t_atomarray *x, t_atom_long count, t_atom *atoms) {
  if (!x) return KERR_GENERIC;
  if (count < 0 || !atoms) count = 0;
  releaseReplaced(x, count, atoms);
  if (x->capacity < (t_atom_ulong)count) {
    // Owned objects are settled above; growing from empty copies nothing.
    zeroAtoms(x->atoms, x->count);
    x->count = 0;
    // On failure the array is left empty, its former atoms already gone.
    if (reallocNolock(x, count, false, false) != KERR_NONE) return KERR_GENERIC;
  }
  // Copied before the surplus is zeroed: the atoms may be the array's own.
  copyAtoms(atoms, x->atoms, count);
  if (count < x->count) zeroAtoms(x->atoms + count, x->count - count);
  x->count = count;
  return KERR_NONE;
}

// Hands out the array's own block, not a copy. The pointer is good only until the array grows,
// shrinks or is freed, and the read lock ends on return, so threads sharing the array should hold
// atomarray_rdlock while they use the atoms.
t_zel_err atomarray_getatoms(t_atomarray *x, long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Read);
  *count = (long)x->count;
  *atoms = x->atoms;
  return KERR_NONE;
}

t_zel_err atomarray_getatoms64(t_atomarray *x, t_atom_long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Read);
  *count = x->count;
  *atoms = x->atoms;
  return KERR_NONE;
}

t_zel_err atomarray_getindex(t_atomarray *x, long index, t_atom *atom) {
  if (!x || !atom) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Read);
  // On a bad index the caller's atom is left untouched.
  if (index < 0 || index >= x->count) return KERR_GENERIC;
  *atom = x->atoms[index];
  return KERR_NONE;
}

t_zel_err atomarray_setindex(t_atomarray *x, long index, t_atom *atom) {
  if (!x) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Write);
  return atomarray_setindex_nolock(x, index, atom);
}

t_zel_err atomarray_setindex_nolock(t_atomarray *x, long index, t_atom *atom) {
  // Replaces an existing atom; an index equal to count is refused, so this cannot extend the
  // array.
  if (!x || !atom || index < 0 || index >= x->count) return KERR_GENERIC;
  x->atoms[index] = *atom;
  return KERR_NONE;
}

t_atom_long atomarray_getsize(t_atomarray *x) {
  if (!x) return 0;
  RwHold hold(lockOf(x), RwHold::Read);
  return x->count;
}

void atomarray_appendatom(t_atomarray *x, t_atom *atom) { atomarray_appendatoms(x, 1, atom); }

// Nothing reports failure: without memory, or with a null list or a count of 0 or less, the array
// stays as it was.
void atomarray_appendatoms(t_atomarray *x, long count, t_atom *atoms) {
  if (!x) return;
  RwHold hold(lockOf(x), RwHold::Write);
  atomarray_appendatoms_nolock(x, count, atoms);
}

void atomarray_appendatoms_nolock(t_atomarray *x, t_atom_long count, t_atom *atoms) {
  // x is tested here because x->count is read before insertNolock gets to make its own check.
  if (x) insertNolock(x, x->count, count, atoms);
}

void atomarray_prependatom(t_atomarray *x, t_atom *atom) { atomarray_prependatoms(x, 1, atom); }

void atomarray_prependatoms(t_atomarray *x, long count, t_atom *atoms) {
  if (!x) return;
  RwHold hold(lockOf(x), RwHold::Write);
  atomarray_prependatoms_nolock(x, count, atoms);
}

void atomarray_prependatoms_nolock(t_atomarray *x, t_atom_long count, t_atom *atoms) {
  insertNolock(x, 0, count, atoms);
}

void atomarray_insertatom_atindex(t_atomarray *x, long index, t_atom *atom) {
  if (!x) return;
  RwHold hold(lockOf(x), RwHold::Write);
  atomarray_insertatom_atindex_nolock(x, index, atom);
}

void atomarray_insertatom_atindex_nolock(t_atomarray *x, long index, t_atom *atom) {
  // An index equal to count is allowed and appends.
  if (!x || index < 0 || index > x->count) return;
  insertNolock(x, index, 1, atom);
}

void atomarray_chuckindex(t_atomarray *x, long index) {
  if (!x) return;
  RwHold hold(lockOf(x), RwHold::Write);
  // The object in the atom, if any, stays alive even in an owning array, and is then the caller's
  // to free.
  removeNolock(x, index, false);
}

void atomarray_deleteindex_nolock(t_atomarray *x, long index, long freeobj) {
  removeNolock(x, index, freeobj != 0);
}

// Moves the atoms by one place without changing the count; only the sign of direction matters. For
// {a, b, c, d} and index 1, a negative direction gives {a, c, d, d}, a positive one {a, b, b, c}.
// An index out of range is ignored and still returns KERR_NONE.
t_zel_err atomarray_shift(t_atomarray *x, long index, long direction) {
  if (!x) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Write);
  if (index < 0 || index >= x->count || direction == 0) return KERR_NONE;
  t_atom_long tail = x->count - index - 1;
  if (direction < 0)
    copyAtoms(x->atoms + index + 1, x->atoms + index, tail);
  else
    copyAtoms(x->atoms + index, x->atoms + index + 1, tail);
  return KERR_NONE;
}

void atomarray_clear(t_atomarray *x) {
  if (!x) return;
  RwHold hold(lockOf(x), RwHold::Write);
  // Block and capacity are kept, so refilling up to the same size needs no allocation.
  zeroAtoms(x->atoms, x->count);
  x->count = 0;
}

void atomarray_dispose(t_atomarray *x) {
  if (!x) return;
  RwHold hold(lockOf(x), RwHold::Write);
  atomarray_dispose_nolock(x);
}

void atomarray_dispose_nolock(t_atomarray *x) {
  if (!x) return;
  // Objects are freed while the atoms still name them; zeroing first would lose them.
  freeChildren(x);
  zeroAtoms(x->atoms, x->count);
  x->count = 0;
}

// Unlike atomarray_dispose_nolock this gives the block back too. The array stays usable, and its
// next growth allocates exactly what is asked.
void atomarray_dispose_nolock_free(t_atomarray *x) {
  if (!x) return;
  atomarray_dispose_nolock(x);
  releaseAtoms(x);
  x->atoms = nullptr;
  x->capacity = 0;
}

void atomarray_funall(t_atomarray *x, method fn, void *arg) {
  if (!x || !fn) return;
  RwHold hold(lockOf(x), RwHold::Write);
  // Count and block are read again after each relock, so the walk follows an array that the
  // callback made shorter, longer or moved.
  for (t_atom_long i = 0; i < x->count; ++i) {
    t_atom *a = x->atoms + i;
    // The callback may change the array, so it runs unlocked.
    hold.unlock();
    zel::invoke(fn, a, arg);
    hold.lock();
  }
}

void atomarray_flags(t_atomarray *x, t_atom_long flags) {
  if (!x) return;
  // Replaces the whole set of flags, so a caller adding one must combine it with
  // atomarray_getflags first.
  x->flags = flags;
  setLock(x, (flags & kLocked) != 0);
}

t_atom_long atomarray_getflags(t_atomarray *x) { return x ? x->flags : 0; }

t_systhread_rwlock atomarray_rdlock(t_atomarray *x) { return lockCall(x, systhread_rwlock_rdlock); }

t_systhread_rwlock atomarray_rdunlock(t_atomarray *x) { return lockCall(x, systhread_rwlock_rdunlock); }

// Between this call and atomarray_wrunlock use the _nolock functions: the others would ask for the
// same lock again on the same thread.
t_systhread_rwlock atomarray_wrlock(t_atomarray *x) { return lockCall(x, systhread_rwlock_wrlock); }

t_systhread_rwlock atomarray_wrunlock(t_atomarray *x) { return lockCall(x, systhread_rwlock_wrunlock); }

}  // extern "C"
