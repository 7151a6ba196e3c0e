// Copying and cloning atoms out of arrays and plain lists, duplicating and
// cloning whole arrays. A copy shares the objects of its atoms; a clone
// holds clones of them ("object_clone"). Where an object gives no clone the
// array operations keep a null object atom, the list operations the pointer.

#include <cstring>

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/nesting_internal.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace zel::atomarray {
namespace {

enum class OnFail { Null, Keep };

// Replaces every object atom by its clone.
void cloneEach(t_atom *atoms, t_atom_long count, OnFail onFail) {
  for (t_atom_long i = 0; i < count; ++i) {
    t_atom &a = atoms[i];
    if (a.a_type != atomtype_obj) continue;
    t_object *o = a.a_w.w_obj;
    if (t_object *c = cloneOf(o)) {
      a.a_w.w_obj = c;
    } else if (onFail == OnFail::Keep) {
      cpost("cloneatoms: non-clonable object; class is %s\n", classText(o));
    } else {
      cpost("atomarray_clone: non-clonable entity; class is %s\n", classText(o));
      a.a_w.w_obj = nullptr;
    }
  }
}

// The rule of every "copy out": a caller's block (non-zero count, non-null
// atoms) takes at most its count, otherwise a new kernel block is made.
t_zel_err copyOut(t_atom_long have, const t_atom *src, long *count, t_atom **atoms, bool clone) {
  if (!count || !atoms) return KERR_GENERIC;
  if (*count > 0 && *atoms) {
    t_atom_long n = have < *count ? have : *count;
    if (n > 0) std::memmove(*atoms, src, (size_t)n * sizeof(t_atom));
    if (clone) cloneEach(*atoms, n, OnFail::Keep);
    *count = (long)(n > 0 ? n : 0);
    return KERR_NONE;
  }
  *atoms = nullptr;
  *count = 0;
  if (have <= 0) return KERR_GENERIC;
  auto *block = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)have * (t_ptr_size)sizeof(t_atom)));
  if (!block) return KERR_GENERIC;
  std::memcpy(block, src, (size_t)have * sizeof(t_atom));
  if (clone) cloneEach(block, have, OnFail::Keep);
  *atoms = block;
  *count = (long)have;
  return KERR_NONE;
}

}  // namespace

t_object *cloneOf(t_object *o) {
  if (!o || !o->o_messlist || o->o_magic != OBJECT_MAGIC) return nullptr;
  return object_clone(o);
}

const char *classText(t_object *o) { return o ? object_classname(o)->s_name : "<NULL>"; }

}  // namespace zel::atomarray

using namespace zel::atomarray;

extern "C" {

t_zel_err copyatoms(long count, t_atom *atoms, long *outcount, t_atom **outatoms) {
  return copyOut(atoms ? count : 0, atoms, outcount, outatoms, false);
}

t_zel_err cloneatoms(long count, t_atom *atoms, long *outcount, t_atom **outatoms) {
  return copyOut(atoms ? count : 0, atoms, outcount, outatoms, true);
}

t_zel_err atomarray_copyatoms(t_atomarray *x, long *count, t_atom **atoms) {
  if (!x) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Read);
  return copyOut(x->count, x->atoms, count, atoms, false);
}

t_zel_err atomarray_cloneatoms(t_atomarray *x, long *count, t_atom **atoms) {
  if (!x) return KERR_GENERIC;
  RwHold hold(lockOf(x), RwHold::Read);
  return copyOut(x->count, x->atoms, count, atoms, true);
}

t_atomarray *atomarray_duplicate(t_atomarray *x) {
  if (!x) return nullptr;
  RwHold hold(lockOf(x), RwHold::Read);
  return atomarray_new((long)x->count, x->atoms);
}

t_atomarray *atomarray_clone(t_atomarray *x) {
  if (!x) return nullptr;
  t_atomarray *copy = atomarray_new(0, nullptr);
  if (copy && atomarray_clone_to_existing(x, copy) != KERR_NONE) {
    freeobject(&copy->ob);
    return nullptr;
  }
  return copy;
}

t_zel_err atomarray_clone_to_existing(t_atomarray *source, t_atomarray *destination) {
  if (!source || !destination || source == destination) return KERR_GENERIC;
  zel::nesting::Level level;
  if (!level.ok()) return KERR_GENERIC;
  RwHold reading(lockOf(source), RwHold::Read);
  // Declared second, so the destination's lock is released first.
  RwHold writing(lockOf(destination), RwHold::Write);
  if (reallocNolock(destination, source->count, true, false) != KERR_NONE) return KERR_GENERIC;
  destination->flags = source->flags | (destination->flags & kLocked);
  setLock(destination, (destination->flags & kLocked) != 0);
  if (source->count > 0) std::memcpy(destination->atoms, source->atoms, (size_t)source->count * sizeof(t_atom));
  cloneEach(destination->atoms, source->count, OnFail::Null);
  if (level.outermost() && level.refused()) {
    error("atomarray: nested deeper than %ld levels, not copied", zel::nesting::kMaxDepth);
    // The clones are the destination's: nothing half copied stays.
    destination->flags |= kOwns;
    atomarray_dispose_nolock(destination);
    return KERR_GENERIC;
  }
  return KERR_NONE;
}

t_zel_err atomarray_setatoms_clone(t_atomarray *x, long count, t_atom *atoms) {
  if (!x) return KERR_GENERIC;
  if (count <= 0 || !atoms) return atomarray_setatoms(x, 0, nullptr);
  // Without objects there is nothing to clone: no scratch block either.
  bool objects = false;
  for (long i = 0; i < count && !objects; ++i) objects = atoms[i].a_type == atomtype_obj;
  if (!objects) return atomarray_setatoms(x, count, atoms);
  auto *clones = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)count * (t_ptr_size)sizeof(t_atom)));
  if (!clones) return KERR_GENERIC;
  std::memcpy(clones, atoms, (size_t)count * sizeof(t_atom));
  cloneEach(clones, count, OnFail::Null);
  t_zel_err err = atomarray_setatoms(x, count, clones);
  // Clones that found no place are ours to free.
  if (err != KERR_NONE)
    for (long i = 0; i < count; ++i) freeAtomObject(clones[i]);
  sysmem_freeptr(clones);
  return err;
}

}  // extern "C"
