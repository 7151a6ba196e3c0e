// What the array and text frameworks share (value_framework_internal.h).

#include "objects/data/value_framework_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::data::value {

// Gives the array and text objects their shared plumbing. An object's records sit in a linked list
// in its obex, which storeRecords fills and the lookups here read back, an absent list counting as
// empty. setupClass works on the class instead: it adds the input methods, keeps the inlet and
// outlet counts as class extras for classCount, and swaps the destructor, which runOwnDestructor
// later calls from the saved copy. The wrapper helpers go in order: wrapperClass, then
// registerWrapper.
t_linklist *records(t_object *x, t_symbol *key) {
  t_object *list = nullptr;
  if (x) object_obex_lookup(x, key, &list);
  return reinterpret_cast<t_linklist *>(list);
}

long recordCount(t_object *x, t_symbol *key) {
  t_linklist *l = records(x, key);
  return l ? (long)linklist_getsize(l) : 0;
}

void *recordAt(t_object *x, t_symbol *key, long i) {
  t_linklist *l = records(x, key);
  // The range test comes before the fetch, so with three records an index of -1 or 3 gives null
  // without touching the list.
  return l && i >= 0 && i < (long)linklist_getsize(l) ? linklist_getindex(l, i) : nullptr;
}

long classCount(t_object *x, t_symbol *key) {
  t_class *c = x ? object_class(x) : nullptr;
  // The count itself is stored in the pointer's bits, so it is cast back and must not be
  // dereferenced. setupClass stores only counts above 0, and a missing entry reads as 0.
  return c ? (long)(intptr_t)class_extra_lookup(c, key) : 0;
}

t_systhread_mutex objectMutex(t_object *x) {
  t_object *m = nullptr;
  if (x) object_obex_lookup(x, ps_lock, &m);
  return reinterpret_cast<t_systhread_mutex>(m);
}

t_class *recordClass(const char *name, method ctor, method dtor, long size) {
  t_class *c = class_new(name, ctor, dtor, size, nullptr, atomtype_cant, 0);
  if (c) class_register(ps_nobox, c);
  return c;
}

void storeRecords(t_object *x, t_symbol *key, long n, void *(*newRecord)(t_object *, t_atom_long)) {
  if (n <= 0) return;
  t_linklist *list = linklist_new();
  if (!list) return;
  // Records are made from the last to the first and each goes in at the front: for n = 3 the order
  // of making is 2, 1, 0 and the list reads 0, 1, 2. The list is stored only afterwards, so
  // newRecord cannot find it under key.
  for (long i = n - 1; i >= 0; --i)
    if (void *rec = newRecord(x, i)) linklist_insertindex(list, rec, 0);
  object_obex_store(x, key, reinterpret_cast<t_object *>(list));
}

void setupClass(t_class *c, const Input *inputs, long count, long in, long out, long flags, t_symbol *incount,
                t_symbol *outcount, t_symbol *freefn, method freeobject, bool (*refused)(long bit, long flags),
                method unsupported) {
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  for (long k = 0; k < count; ++k) {
    const Input &i = inputs[k];
    // Refusal is tested first, so a refused row still gets a method, unsupported, even when flags
    // holds its bit. A row whose bit is 0 is never left out by flags.
    if (refused && refused(i.bit, flags)) {
      class_addmethod(c, unsupported, i.name, atomtype_gimme, 0);
      if (t_object *m = class_getmethod_object(c, gensym(i.name)))
        object_addattr(m, attribute_new_long("undocumented", ps_long, 0, 1));
    } else if (!(flags & i.bit)) {
      class_addmethod(c, i.m, i.name, i.type, 0);
    }
  }
  if (in > 0) class_extra_storeflags(c, incount, reinterpret_cast<t_object *>((intptr_t)in), 2);
  if (out > 0) class_extra_storeflags(c, outcount, reinterpret_cast<t_object *>((intptr_t)out), 2);
  // The test keeps freeobject from being saved as the class's own destructor if it is already
  // installed.
  if (c->destructor != freeobject) {
    class_extra_storeflags(c, freefn, reinterpret_cast<t_object *>(c->destructor), 2);
    c->destructor = freeobject;
  }
}

void runOwnDestructor(t_object *x, t_symbol *freefn, method freeobject) {
  if (t_class *c = object_class(x)) {
    auto own = reinterpret_cast<method>(class_extra_lookup(c, freefn));
    // Calling freeobject from here could lead straight back into this function, hence the second
    // test.
    if (own && own != freeobject) zel::invoke(own, x);
  }
}

t_atom_long bangAfterInput(t_object *x, bool found, long inlet) {
  if (!found) return 0;
  if (inlet != 0) return 1;
  method bang = object_getmethod(x, ps_bang);
  // A bang method that is method_false counts as having no bang.
  if (!bang || bang == asMethod(method_false)) return 0;
  return (t_atom_long)(intptr_t)zel::invoke(bang, x);
}

t_zel_err oneAtom(long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  // Allocates only when the caller brought no room. A caller's array of five atoms is reused and
  // its count becomes 1.
  if ((!*count || !*atoms) && atom_alloc(count, atoms, nullptr) != KERR_NONE) return KERR_OUTOFMEM;
  *count = 1;
  return KERR_NONE;
}

void markAtomex(t_class *c, const char *name) {
  // The method must already have been added to c, since the mark goes on its method object.
  if (t_object *m = class_getmethod_object(c, gensym(name)))
    object_addattr(m, attribute_new_long("atomex", ps_long, 0, 1));
}

t_class *wrapperClass(const char *name, method ctor, method dtor, long size, const WrapperMethod *methods,
                      long count) {
  t_class *c = class_new(name, ctor, dtor, size, nullptr, atomtype_gimme, 0);
  if (!c) return nullptr;
  class_addmethod(c, asMethod(method_true), "atomex_constructor", atomtype_cant, 0);
  for (long i = 0; i < count; ++i) {
    class_addmethod(c, methods[i].m, methods[i].name, atomtype_gimmeback, 0);
    if (methods[i].atomex) markAtomex(c, methods[i].name);
  }
  return c;
}

void registerWrapper(t_class *c) {
  c->flags |= 2 | CLASS_FLAG_VALUEREFERENCE;
  class_register(ps_nobox, c);
}

// Outlets are numbered opposite to the order addBoxOutlets makes them: dumpout is made first but
// described for arg 2 and up.
void boxAssist(long msg, long arg, char *dst, const char *secondInlet, const char *firstOutlet) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "messages in" : secondInlet);
  else
    assistf(dst, "%s", arg == 0 ? firstOutlet : arg == 1 ? "atoms out" : "dumpout");
}

}  // namespace zel::data::value
