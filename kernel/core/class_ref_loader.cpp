// The class reference loader: box classes are named here as they register,
// and a queue element asks the application for each one's reference
// information on the main thread, a throttle's worth of names per run so a
// burst of registrations never stalls the queue. One instance exists from
// the first box-class registration until shut-down.

#include <atomic>
#include <mutex>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/zelcore_interface.h"

namespace {

using zel::classes::ClassRefLoader;

// List lock type: read-write, so the queue run and registering threads share it.
constexpr long kReadWriteLock = 1;

std::mutex g_loaderLock;
std::atomic<ClassRefLoader *> g_loader{nullptr};

t_class *loaderClass() {
  static t_class *c = class_new("class_ref_loader", zel::asMethod(class_ref_loader_new),
                                zel::asMethod(class_ref_loader_free), sizeof(ClassRefLoader), nullptr,
                                atomtype_cant, 0);
  return c;
}

}  // namespace

extern "C" {

void *class_ref_loader_new(void) {
  auto *x = static_cast<ClassRefLoader *>(object_alloc(loaderClass()));
  if (!x) return nullptr;
  x->qelem = qelem_new(x, zel::asMethod(class_ref_loader_qfn));
  x->names = linklist_new_locktype(kReadWriteLock);
  if (x->names) linklist_flags(x->names, ownflag_data);
  return x;
}

void class_ref_loader_free(void *loader) {
  auto *x = static_cast<ClassRefLoader *>(loader);
  if (!x) return;
  if (x->qelem) qelem_free(x->qelem);
  x->qelem = nullptr;
  if (x->names) freeobject(reinterpret_cast<t_object *>(x->names));
  x->names = nullptr;
}

void class_ref_loader_qfn(void *loader) {
  auto *x = static_cast<ClassRefLoader *>(loader);
  if (!x || !x->names) return;
  long throttle = 0;
  sched_setqueuethrottle(-1, &throttle);
  for (long i = 0; i < throttle; ++i) {
    auto *name = static_cast<t_symbol *>(linklist_getindex(x->names, 0));
    if (!name) return;
    zelcore_object_refpage_get_class_info_fromclassname(name);
    linklist_chuckindex(x->names, 0);
  }
  if (linklist_getsize(x->names) > 0) qelem_set(x->qelem);
}

}  // extern "C"

namespace zel::classes {

void refLoaderAdd(t_symbol *name) {
  if (!name || name == ps_) return;
  ClassRefLoader *x = g_loader.load(std::memory_order_acquire);
  if (!x) {
    std::lock_guard<std::mutex> hold(g_loaderLock);
    x = g_loader.load(std::memory_order_relaxed);
    if (!x) {
      x = static_cast<ClassRefLoader *>(class_ref_loader_new());
      if (!x) return;
      g_loader.store(x, std::memory_order_release);
    }
  }
  if (!x->names) return;
  linklist_append(x->names, name);
  if (x->qelem) qelem_set(x->qelem);
}

void refLoaderShutdown() {
  std::lock_guard<std::mutex> hold(g_loaderLock);
  if (ClassRefLoader *x = g_loader.exchange(nullptr)) freeobject(&x->ob);
}

}  // namespace zel::classes
