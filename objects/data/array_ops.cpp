// The helpers every "array." operator uses (array_ops_internal.h).

#include "objects/data/array_ops_internal.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

#include <algorithm>

namespace zel::data {

long classInCount(t_object *x) { return value::classCount(x, ps_arrayobj_incount); }
long classOutCount(t_object *x) { return value::classCount(x, ps_arrayobj_outcount); }

// May return null, so callers test the record before they use it.
t_arrayobj_inlet *inletRecord(t_object *x, long i) {
  return static_cast<t_arrayobj_inlet *>(value::recordAt(x, ps_arrayobj_inlets, i));
}

t_arrayobj_outlet *outletRecord(t_object *x, long i) {
  return static_cast<t_arrayobj_outlet *>(value::recordAt(x, ps_arrayobj_outlets, i));
}

long currentInlet(t_object *x) { return (long)proxy_getinlet(x); }

// Takes the counts from the class, so the record has a slot for every array inlet and outlet.
LockedArrays::LockedArrays(t_object *x) : LockRecord(x, classInCount(x), classOutCount(x)) {}

// The array gets shared references, not clones. They are taken before the append, so the array
// never holds an object without one. The caller must hold the write lock of out.
void appendHeld(t_atomarray *out, long count, const t_atom *atoms) {
  if (!out || count <= 0 || !atoms) return;
  t_atom_long before = out->count;
  for (long i = 0; i < count; ++i)
    if (t_object *o = objectOf(&atoms[i])) object_retain(o);
  atomarray_appendatoms_nolock(out, count, const_cast<t_atom *>(atoms));
  // An unchanged count means the append failed, so the references taken above are given back;
  // otherwise they now belong to the array.
  if (out->count == before)
    for (long i = 0; i < count; ++i)
      if (t_object *o = objectOf(&atoms[i])) object_release(o);
}

// The old atoms go first, so atoms must not point into out itself. A count of 0 leaves the array
// empty.
void fillHeld(t_atomarray *out, long count, const t_atom *atoms) {
  if (!out) return;
  atomarray_dispose_nolock(out);
  appendHeld(out, count, atoms);
}

// Sends the array's name, not its contents, and takes no lock; the operators release theirs before
// calling.
void sendOutput(t_object *x, long i) {
  if (t_arrayobj_outlet *r = outletRecord(x, i)) outlet_array(r->outlet, r->name);
}

void sendElement(void *outlet, const t_atom &a) {
  switch (a.a_type) {
    case atomtype_sym: outlet_anything(outlet, a.a_w.w_sym, 0, nullptr); break;
    case atomtype_float: zel::outlet::sendFloat(outlet, a.a_w.w_float); break;
    case atomtype_long: zel::outlet::sendInt(outlet, a.a_w.w_long); break;
    // Object atoms and other types have no message form of their own.
    default: outlet_anything(outlet, ps_bracket_unknown, 0, nullptr);
  }
}

void addScratchCache(t_object *x) {
  if (void *cache = arrayobj_atomcache_new()) object_obex_store(x, ps_atomcache, static_cast<t_object *>(cache));
}

void attrText(t_class *c, const char *attr, const char *name, const char *value) {
  class_attr_addattr_format(c, attr, name, ps_symbol, 0, "s", gensym(value));
}

void attrLabel(t_class *c, const char *attr, const char *label) {
  // A label is text shown to the user, so it goes through the translating gensym_tr, while
  // attrText stores fixed keys such as "onoff" unchanged.
  class_attr_addattr_format(c, attr, "label", ps_symbol, 0, "s", gensym_tr(label));
}

}  // namespace zel::data

namespace zel::data {

t_class *operatorClass(const char *name, method ctor, method dtor, long size, short t1, short t2) {
  // The closing 0 ends the variable list of argument types; a t1 of 0 ends it at once.
  return class_new(name, ctor, dtor, size, nullptr, t1, t2, 0);
}

t_class *bangOperatorClass(const char *name, method ctor, method dtor, long size, short arg, long in, long out,
                           method bang, method assist) {
  t_class *c = operatorClass(name, ctor, dtor, size, arg);
  if (!c) return nullptr;
  arrayobj_setupclass(c, in, out, 0);
  class_addmethod(c, bang, "bang", 0);
  class_addmethod(c, assist, "assist", atomtype_cant, 0);
  return c;
}

// Accepts null, so an operator whose class could not be made is simply left out.
void registerOperator(t_class *c, std::initializer_list<const char *> aliases) {
  if (!c) return;
  class_register(ps_box, c);
  for (const char *a : aliases) class_alias(c, gensym(a));
}

}  // namespace zel::data
