// The helpers every "array." operator uses (array_ops_internal.h).

#include "objects/data/array_ops_internal.h"

#include <algorithm>

namespace zel::data {

namespace {

t_linklist *records(t_object *x, t_symbol *key) {
  t_object *list = nullptr;
  object_obex_lookup(x, key, &list);
  return reinterpret_cast<t_linklist *>(list);
}

long classCount(t_object *x, t_symbol *key) {
  t_class *c = x ? object_class(x) : nullptr;
  return c ? (long)(intptr_t)class_extra_lookup(c, key) : 0;
}

}  // namespace

long classInCount(t_object *x) { return classCount(x, syms().incount); }
long classOutCount(t_object *x) { return classCount(x, syms().outcount); }

t_arrayobj_inlet *inletRecord(t_object *x, long i) {
  t_linklist *l = records(x, syms().inlets);
  return l && i >= 0 && i < (long)linklist_getsize(l) ? static_cast<t_arrayobj_inlet *>(linklist_getindex(l, i))
                                                       : nullptr;
}

t_arrayobj_outlet *outletRecord(t_object *x, long i) {
  t_linklist *l = records(x, syms().outlets);
  return l && i >= 0 && i < (long)linklist_getsize(l) ? static_cast<t_arrayobj_outlet *>(linklist_getindex(l, i))
                                                       : nullptr;
}

long currentInlet(t_object *x) { return (long)proxy_getinlet(x); }

LockedArrays::LockedArrays(t_object *x) : x_(x) { take(classInCount(x), classOutCount(x)); }

LockedArrays::LockedArrays(t_object *x, long in, long out) : x_(x) { take(in, out); }

void LockedArrays::take(long in, long out) {
  in_ = std::max<long>(in, 0);
  out_ = std::max<long>(out, 0);
  base_ = arrayobj_lockrecord_outbase(x_);
  size_ = arrayobj_lockrecord_size(x_);
  if (size_ > ARRAYOBJ_LOCK_SLOTS) {
    slots_ = static_cast<t_atomarray **>(sysmem_newptrclear(size_ * (long)sizeof(t_atomarray *)));
    if (!slots_) {
      // Without a record only the mutex is held; the arrays read as missing.
      slots_ = local_;
      size_ = ARRAYOBJ_LOCK_SLOTS;
      in_ = std::min<long>(in_, base_);
      out_ = std::min<long>(out_, size_ - base_);
    }
  }
  arrayobj_lock_direct(x_, slots_, in_, out_);
  held_ = true;
}

LockedArrays::~LockedArrays() {
  release();
  if (slots_ != local_) sysmem_freeptr(slots_);
}

void LockedArrays::release() {
  if (!held_) return;
  held_ = false;
  arrayobj_unlock(x_, slots_);
}

t_atomarray *LockedArrays::in(long i) const { return held_ && i >= 0 && i < in_ ? slots_[i] : nullptr; }

t_atomarray *LockedArrays::out(long i) const {
  return held_ && i >= 0 && i < out_ && base_ + i < size_ ? slots_[base_ + i] : nullptr;
}

void appendHeld(t_atomarray *out, long count, const t_atom *atoms) {
  if (!out || count <= 0 || !atoms) return;
  t_atom_long before = out->count;
  for (long i = 0; i < count; ++i)
    if (t_object *o = objectOf(&atoms[i])) object_retain(o);
  atomarray_appendatoms_nolock(out, count, const_cast<t_atom *>(atoms));
  if (out->count == before)
    for (long i = 0; i < count; ++i)
      if (t_object *o = objectOf(&atoms[i])) object_release(o);
}

void fillHeld(t_atomarray *out, long count, const t_atom *atoms) {
  if (!out) return;
  atomarray_dispose_nolock(out);
  appendHeld(out, count, atoms);
}

void sendOutput(t_object *x, long i) {
  if (t_arrayobj_outlet *r = outletRecord(x, i)) outlet_array(r->outlet, r->name);
}

void sendElement(void *outlet, const t_atom &a) {
  switch (a.a_type) {
    case atomtype_sym: outlet_anything(outlet, a.a_w.w_sym, 0, nullptr); break;
    case atomtype_float: outlet_float(outlet, a.a_w.w_float); break;
    case atomtype_long: outlet_int(outlet, a.a_w.w_long); break;
    default: outlet_anything(outlet, syms().unknown, 0, nullptr);
  }
}

void addScratchCache(t_object *x) {
  if (void *cache = arrayobj_atomcache_new()) object_obex_store(x, syms().atomcache, static_cast<t_object *>(cache));
}

void attrText(t_class *c, const char *attr, const char *name, const char *value) {
  class_attr_addattr_format(c, attr, name, syms().symbol, 0, "s", gensym(value));
}

void attrLabel(t_class *c, const char *attr, const char *label) {
  class_attr_addattr_format(c, attr, "label", syms().symbol, 0, "s", gensym_tr(label));
}

}  // namespace zel::data

namespace zel::data {

t_class *operatorClass(const char *name, method ctor, method dtor, long size, short t1, short t2) {
  return class_new(name, ctor, dtor, size, nullptr, t1, t2, 0);
}

void registerOperator(t_class *c, std::initializer_list<const char *> aliases) {
  if (!c) return;
  class_register(syms().box, c);
  for (const char *a : aliases) class_alias(c, gensym(a));
}

}  // namespace zel::data
