// "attribute": an attribute that keeps its value in a block of its own,
// count x element width bytes, under a plain mutex held across each whole
// get and set so that no reader sees a half-written list. "size" and
// "object_clone" take no lock, as their callers own the attribute then.

#include <cstring>

#include "kernel/core/atom_internal.h"
#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/lockhold_internal.h"
#include "zel/atom.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace zel::attr {
namespace {

using zel::asMethod;

// The block holds count elements laid end to end, each as wide as the type of a says. A null block
// is legal even with a count above 0: an attribute of unknown type starts with count 1 and no
// block, and readers then see 0 for each element.
struct t_attr_stored {
  t_attribute a;
  void *block;
  t_atom_long count;
  t_systhread_mutex lock;
  // Set once the attribute sits in another attribute's table (a copy keeps
  // it): its value is then a mark, and writing it moves the mark version.
  bool isMark;
};

// The element width, posting the one console line for an unknown type.
size_t sizedWidth(const t_symbol *type, Kind *kind) {
  *kind = kindOf(type);
  // A width of 0 means an unknown type. Callers must handle it, since no block can be sized from
  // it.
  size_t width = widthOf(*kind);
  if (!width) object_post(nullptr, "attribute: unknown type '%s'", type && type->s_name ? type->s_name : "");
  return width;
}

// Gives the stored value out as atoms. How much fits, and in whose memory, is decided by
// step.take; this function only converts that many elements while the lock keeps block and count
// in step with each other.
t_zel_err storedFill(void *, t_object *attr, const OutStep &step) {
  auto *x = reinterpret_cast<t_attr_stored *>(attr);
  if (!x) return KERR_BADPTR;
  if (!step.count || !step.atoms) return KERR_BADPTR;
  zel::sys::MutexHold hold(x->lock);
  Kind kind = kindOf(x->a.type);
  size_t width = widthOf(kind);
  long n = 0;
  t_zel_err err = KERR_NONE;
  t_atom *out = step.take((long)x->count, &n, &err);
  // A null result need not be an error: for an empty value or no room take leaves err at
  // KERR_NONE, and that is what is returned.
  if (!out) return err;
  const auto *bytes = static_cast<const char *>(x->block);
  for (long i = 0; i < n; ++i) {
    if (bytes)
      loadAtom(kind, bytes + (size_t)i * width, &out[i]);
    else
      atom_setlong(&out[i], 0);
  }
  return KERR_NONE;
}

// With grows false, a caller's array is never replaced. If it has room for 3 atoms and the value
// has 5, the first 3 are written and *count becomes 3. With no array, one is allocated.
t_zel_err storedGet(void *owner, t_attr_stored *x, long *count, t_atom **atoms) {
  return storedFill(owner, reinterpret_cast<t_object *>(x), OutStep{count, atoms, false});
}

// After the write, so that a record made meanwhile is made again.
struct MarkWrite {
  bool isMark;
  ~MarkWrite() {
    // Runs on each way out of storedSet once the guard exists, so a failed write moves the version
    // as well.
    if (isMark) zel::classes::marksChanged();
  }
};

t_zel_err storedSet(void *, t_attr_stored *x, long count, t_atom *atoms) {
  if (!x) return KERR_BADPTR;
  // Declared before the lock on purpose: destructors run in reverse, so the mutex is released
  // first and marksChanged runs without it. The flag is read once, before the write.
  MarkWrite mark{__atomic_load_n(&x->isMark, __ATOMIC_ACQUIRE)};
  zel::sys::MutexHold hold(x->lock);
  // An empty list is a valid value. It drops the block, and later reads give no atoms.
  if (count <= 0 || !atoms) {
    sysmem_freeptr(x->block);
    x->block = nullptr;
    x->count = 0;
    return KERR_NONE;
  }
  Kind kind;
  size_t width = sizedWidth(x->a.type, &kind);
  // A list of the same length is written over the existing block, so repeated sets of, say, 4
  // values allocate nothing. Another length, or no block yet, needs a new one.
  if (count != x->count || !x->block) {
    // The new block comes first, so a failed allocation keeps the old value.
    void *block = width ? sysmem_newptr((t_ptr_size)(count * width)) : nullptr;
    if (!block) {
      if (!width) x->count = 0;
      return KERR_OUTOFMEM;
    }
    sysmem_freeptr(x->block);
    x->block = block;
    x->count = count;
  }
  auto *bytes = static_cast<char *>(x->block);
  for (long i = 0; i < count; ++i) storeAtom(kind, bytes + (size_t)i * width, &atoms[i]);
  return KERR_NONE;
}

t_atom_long storedGetSize(t_attr_stored *x) { return x ? x->count : 0; }

// Changes the number of elements without storing values. A negative n, or the current count, is
// accepted and changes nothing.
t_zel_err storedSize(t_attr_stored *x, t_atom_long n) {
  if (!x) return KERR_BADPTR;
  if (n < 0 || n == x->count) return KERR_NONE;
  Kind kind;
  size_t width = sizedWidth(x->a.type, &kind);
  size_t bytes = (size_t)n * width;
  // Zero bytes come from n being 0 or from an unknown type. In the second case count still becomes
  // n below, and storedFill reports n zeros.
  if (!bytes) {
    sysmem_freeptr(x->block);
    x->block = nullptr;
  } else if (!x->block) {
    x->block = sysmem_newptrclear((t_ptr_size)bytes);
    if (!x->block) return KERR_OUTOFMEM;
  } else {
    // A failed resize keeps the old block and count.
    void *grown = sysmem_resizeptrclear(x->block, bytes);
    if (!grown) return KERR_OUTOFMEM;
    x->block = grown;
  }
  x->count = n;
  return KERR_NONE;
}

// Also has to cope with half-built attributes, because attribute_new and storedClone hand theirs
// to freeobject when a step fails. Hence the test on lock and the null fields those two set up
// first.
void *storedFree(t_attr_stored *x) {
  attr_object_delete(&x->a);
  sysmem_freeptr(x->block);
  x->block = nullptr;
  if (x->lock) systhread_mutex_free(x->lock);
  x->lock = nullptr;
  return nullptr;
}

t_attr_stored *storedClone(t_attr_stored *src) {
  auto *copy = reinterpret_cast<t_attr_stored *>(object_clone_generic(&src->a.ob));
  if (!copy) return nullptr;
  // The copy must own its block and lock. Both fields are cleared before anything can fail, or
  // freeing an unfinished copy could release what src still uses.
  copy->block = nullptr;
  copy->lock = nullptr;
  copy->a.filterget = copy->a.filterset = nullptr;
  Kind kind;
  size_t width = sizedWidth(src->a.type, &kind);
  size_t bytes = src->block ? (size_t)src->count * width : 0;
  bool ok = systhread_mutex_new(&copy->lock, 0) == 0;
  if (ok && bytes) {
    copy->block = sysmem_newptr((t_ptr_size)bytes);
    ok = copy->block != nullptr;
    // A byte copy is enough, as elements are plain values. Symbols and objects are copied as
    // pointers, so both attributes then name the same ones.
    if (ok) std::memcpy(copy->block, src->block, bytes);
  }
  if (!ok) {
    freeobject(&copy->a.ob);
    return nullptr;
  }
  attr_object_clone(&src->a, &copy->a);
  return copy;
}

method storedGetDefault(t_attr_stored *) { return asMethod(storedGet); }
method storedSetDefault(t_attr_stored *) { return asMethod(storedSet); }

}  // namespace

// The class is checked before the cast, because only this class has an isMark field at that place.
// The release store pairs with the acquire load in storedSet, so the lock is not needed here.
void noteMark(t_object *attr) {
  if (isAttribute(attr) && zel::classes::fromObject(attr) == storedClass())
    __atomic_store_n(&reinterpret_cast<t_attr_stored *>(attr)->isMark, true, __ATOMIC_RELEASE);
}

// Only the built-in getter can be swapped for storedFill. A getter supplied by the creator may
// compute its own value, so it gets null here.
RoomGetter storedRoomGetter(method f) { return f == asMethod(storedGet) ? &storedFill : nullptr; }

// True only while the get accessor is storedGet. With a custom getter the block may differ from
// what a reader of the attribute would be told.
bool readsOwnBlock(t_object *attr) {
  return isAttribute(attr) && zel::classes::fromObject(attr) == storedClass() &&
         accessorOf(attr, ps_get) == asMethod(storedGet);
}

t_class *makeStoredClass() {
  return newAttributeClass("attribute", asMethod(attribute_new), asMethod(storedFree), sizeof(t_attr_stored), true,
                           {
                               {"getsize", asMethod(storedGetSize)},
                               {"size", asMethod(storedSize)},
                               {"object_clone", asMethod(storedClone)},
                               {"get_default", asMethod(storedGetDefault)},
                               {"set_default", asMethod(storedSetDefault)},
                           });
}

}  // namespace zel::attr

using namespace zel::attr;

extern "C" {

t_object *attribute_new(const char *name, t_symbol *type, long flags, method getter, method setter) {
  t_class *c = storedClass();
  auto *x = c ? static_cast<t_attr_stored *>(object_alloc(c)) : nullptr;
  if (!x) return nullptr;
  // Without a usable type the elements are whole atoms, so each keeps its own type.
  if (!type || type == ps_) type = ps_atom;
  attr_object_setup(&x->a, name, type, flags, getter ? getter : zel::asMethod(storedGet),
                    setter ? setter : zel::asMethod(storedSet));
  // A new attribute holds one zeroed element. The pointers are nulled before the first step that
  // can fail, so that freeobject finds nothing stale.
  x->count = 1;
  x->block = nullptr;
  x->lock = nullptr;
  x->isMark = false;
  Kind kind;
  size_t width = sizedWidth(type, &kind);
  bool ok = systhread_mutex_new(&x->lock, 0) == 0;
  // An unknown type is not a failure: the attribute is made without a block, and only the console
  // line tells of it.
  if (ok && width) ok = (x->block = sysmem_newptrclear((t_ptr_size)width)) != nullptr;
  if (!ok) {
    freeobject(&x->a.ob);
    return nullptr;
  }
  return &x->a.ob;
}

t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text) {
  t_object *x = attribute_new(name, type, flags, nullptr, nullptr);
  if (!x) return nullptr;
  long count = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&count, &atoms, text);
  t_atom empty;
  // Text with no atoms would empty the attribute. For a symbol type it is set to one ps_ instead,
  // so a reader still gets one symbol.
  if (count == 0 && reinterpret_cast<t_attribute *>(x)->type == ps_symbol) {
    atom_setsym(&empty, ps_);
    object_method(x, ps_set, nullptr, (void *)(t_ptr_int)1, &empty);
  } else {
    object_method(x, ps_set, nullptr, (void *)(t_ptr_int)count, atoms);
  }
  // The parsed array belongs to this function. The default setter has converted the atoms into its
  // own block by now, so the array can go.
  sysmem_freeptr(atoms);
  return x;
}

}  // extern "C"
