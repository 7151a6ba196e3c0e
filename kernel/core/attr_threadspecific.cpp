// "attribute_threadspecific": one 64-bit integer per thread under a thread
// key of its own, 0 on every thread until that thread sets it. The type
// symbol is kept but does not change the storage. No lock: each thread
// reads and writes only its own value.

#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/atom_format.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/systhread.h"

namespace zel::attr {
namespace {

using zel::asMethod;

// The object holds only the key; the values live in the threads' own slots. Key 0 stands for no
// key.
struct t_attr_threadspecific {
  t_attribute a;
  t_systhread_key key;
};

// The integer is kept in the pointer slot itself, not behind it. A slot never set is null, which
// reads as 0.
t_zel_err tsGet(void *, t_attr_threadspecific *x, long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return KERR_BADPTR;
  auto value = (t_atom_long)(t_ptr_int)systhread_getspecific(x->key);
  return atom_setformat(count, atoms, "x", value);
}

t_zel_err tsSet(void *, t_attr_threadspecific *x, long count, t_atom *atoms) {
  if (!x) return KERR_BADPTR;
  // Only the first atom counts: 7 8 9 stores 7. An empty list or null atoms stores 0, the same as
  // never having set it.
  t_atom_long value = count != 0 && atoms ? atom_getlong(atoms) : 0;
  systhread_setspecific(x->key, (const void *)(t_ptr_int)value);
  return KERR_NONE;
}

t_atom_long tsGetSize(t_attr_threadspecific *) { return 1; }
// There is one value per thread, so a resize is accepted and ignored, and getsize stays at 1.
t_zel_err tsSize(t_attr_threadspecific *, t_atom_long) { return KERR_NONE; }

void *tsFree(t_attr_threadspecific *x) {
  attr_object_delete(&x->a);
  // A key of 0 is skipped, which lets freeobject clean up an attribute whose key could not be
  // created.
  if (x->key) systhread_key_delete(x->key);
  x->key = 0;
  return nullptr;
}

// The copy gets a new key, so it does not take over any thread's value: each thread reads 0 from
// it until it sets one. Sharing the key would tie the two attributes' values together, and freeing
// one would delete the key under the other.
t_attr_threadspecific *tsClone(t_attr_threadspecific *src) {
  auto *copy = reinterpret_cast<t_attr_threadspecific *>(object_clone_generic(&src->a.ob));
  if (!copy) return nullptr;
  copy->a.filterget = copy->a.filterset = nullptr;
  // Cleared before the key is created, so a failure never leaves the copy holding src's key for
  // tsFree to delete.
  copy->key = 0;
  if (systhread_key_create(&copy->key, nullptr) != 0) {
    copy->key = 0;
    freeobject(&copy->a.ob);
    return nullptr;
  }
  attr_object_clone(&src->a, &copy->a);
  return copy;
}

method tsGetDefault(t_attribute *) { return asMethod(tsGet); }
method tsSetDefault(t_attribute *) { return asMethod(tsSet); }

}  // namespace

t_class *makeThreadSpecificClass() {
  return newAttributeClass("attribute_threadspecific", asMethod(attribute_threadspecific_new), asMethod(tsFree),
                           sizeof(t_attr_threadspecific), true,
                           {
                               {"getsize", asMethod(tsGetSize)},
                               {"size", asMethod(tsSize)},
                               {"object_clone", asMethod(tsClone)},
                               {"get_default", asMethod(tsGetDefault)},
                               {"set_default", asMethod(tsSetDefault)},
                           });
}

}  // namespace zel::attr

using namespace zel::attr;

t_object *attribute_threadspecific_new(const char *name, t_symbol *type, long flags, method getter, method setter) {
  t_class *c = threadSpecificClass();
  auto *x = c ? static_cast<t_attr_threadspecific *>(object_alloc(c)) : nullptr;
  if (!x) return nullptr;
  if (!type || type == ps_) type = ps_atom;
  attr_object_setup(&x->a, name, type, flags, getter ? getter : zel::asMethod(tsGet),
                    setter ? setter : zel::asMethod(tsSet));
  x->key = 0;
  // No destructor is given for the key, since the slots hold bare integers and there is nothing to
  // free when a thread ends.
  if (systhread_key_create(&x->key, nullptr) != 0) {
    x->key = 0;
    freeobject(&x->a.ob);
    return nullptr;
  }
  return &x->a.ob;
}
