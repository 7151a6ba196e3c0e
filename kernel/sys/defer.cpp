// Deferred calls: fn(target, selector, count, atoms) run on the main thread.
// Each queued call is a record object holding a copy of the atoms and the
// element (a queue element, or a system-queue element) that runs it; the
// record's destructor frees the atoms and the element. The element is tied
// to the target, so freeing the target drops a call that has not run.

#include "kernel/sys/defer_internal.h"

#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/qelem_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/eventcontext.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace {

using zel::asMethod;

// A short-header kernel object.
struct DeferRecord {
  void *messlist;
  t_ptr_int magic;
  t_object *target;
  t_symbol *selector;
  method fn;
  int16_t count;
  t_atom *atoms;
  void *element;  // t_qelem, or t_sysqelem for defer_sys_low
  int16_t idle;
};

t_symbol *idlePriority() {
  return ps_idlepriority;
}

void *deferFree(DeferRecord *r) {
  sysmem_freeptr(r->atoms);
  r->atoms = nullptr;
  if (r->element) freeobject(static_cast<t_object *>(r->element));
  r->element = nullptr;
  return nullptr;
}

t_class *recordClass() {
  static t_class *const c = zel::sched::kernelClass("defer", asMethod(deferFree), sizeof(DeferRecord));
  return c;
}

// The element's function: runs the call unless its target is gone, then
// frees the record (and with it the element that is running it).
void deferExecute(DeferRecord *r) {
  if (r->fn && (!r->target || !object_isnogood(r->target))) {
    t_eventcontext *context = eventcontext_get();
    if (context && context->ec_object == reinterpret_cast<t_object *>(r))
      context->ec_object = r->target;
    zel::invoke(r->fn, r->target, r->selector, (long)r->count, r->atoms);
  }
  freeobject(reinterpret_cast<t_object *>(r));
}

DeferRecord *makeRecord(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  t_class *k = recordClass();
  auto *r = static_cast<DeferRecord *>(k ? object_alloc(k) : nullptr);
  if (!r) return nullptr;
  if (!zel::defer::copyAtoms(argc, argv, &r->atoms, &r->count)) {
    freeobject(reinterpret_cast<t_object *>(r));
    return nullptr;
  }
  r->target = static_cast<t_object *>(target);
  r->selector = s;
  r->fn = fn;
  return r;
}

enum class Place { Tail, Front };

void *queueCall(void *target, method fn, t_symbol *s, short argc, t_atom *argv, Place place) {
  DeferRecord *r = makeRecord(target, fn, s, argc, argv);
  if (!r) return nullptr;
  t_qelem *q = qelem_new(r, asMethod(deferExecute));
  if (!q) {
    freeobject(reinterpret_cast<t_object *>(r));
    return nullptr;
  }
  r->element = q;
  bool idle = s == idlePriority();
  if (idle && place == Place::Front)
    r->idle = 1;
  else if (!idle && !object_isnogood(r->target))
    qelem_setowner(q, r->target);
  if (place == Place::Front)
    qelem_front(q);
  else
    qelem_set(q);
  return r;
}

}  // namespace

void defer_init(void) { idlePriority(); }

namespace zel::defer {

bool copyAtoms(short argc, const t_atom *argv, t_atom **atoms, int16_t *count) {
  *atoms = nullptr;
  *count = 0;
  if (argc <= 0 || !argv) return true;
  *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)argc * (t_ptr_size)sizeof(t_atom)));
  if (!*atoms) return false;
  std::memcpy(*atoms, argv, (size_t)argc * sizeof(t_atom));
  *count = argc;
  return true;
}

bool isDeferredCall(const t_qelem *q) { return q && q->q_fn == asMethod(deferExecute); }

}  // namespace zel::defer

extern "C" {

void *defer(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  if (!systhread_ismainthread()) return defer_low(target, fn, s, argc, argv);
  if (fn) zel::invoke(fn, target, s, (long)argc, argv);
  return nullptr;
}

void *defer_medium(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  return defer(target, fn, s, argc, argv);
}

void *defer_low(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  return queueCall(target, fn, s, argc, argv, Place::Tail);
}

void *defer_front(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  return queueCall(target, fn, s, argc, argv, Place::Front);
}

void *defer_sys_low(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  DeferRecord *r = makeRecord(target, fn, s, argc, argv);
  if (!r) return nullptr;
  t_sysqelem *e = sysqelem_new(r, asMethod(deferExecute), nullptr, nullptr);
  if (!e) {
    freeobject(reinterpret_cast<t_object *>(r));
    return nullptr;
  }
  r->element = e;
  sysqelem_set(e);
  return r;
}

}  // extern "C"
