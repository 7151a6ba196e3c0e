// The process watcher: an object of the hidden class "sysprocesswatcher"
// whose thread asks every 100 ms whether the process still runs and calls
// the function once when it has ended. The thread never reads the object
// after calling the function, so the function may free the watcher.

#include <cstddef>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sysprocess_internal.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/systhread.h"

namespace {

constexpr long kLookMs = 100;

struct t_sysprocesswatcher {
  t_object ob;
  t_atom_long stop;
  t_atom_long pid;
  t_sysprocesswatcher_fn fn;
  void *data;
  t_systhread thread;
};

bool stopped(const t_sysprocesswatcher *x) { return __atomic_load_n(&x->stop, __ATOMIC_ACQUIRE) != 0; }

void *watch(void *arg) {
  auto *x = static_cast<t_sysprocesswatcher *>(arg);
  for (;;) {
    if (stopped(x)) return nullptr;
    if (zel::sysprocess::probe(x->pid, nullptr) != zel::sysprocess::Probe::Running) {
      t_sysprocesswatcher_fn fn = x->fn;
      void *data = x->data;
      if (!stopped(x) && fn) fn(data);
      return nullptr;
    }
    systhread_sleep(kLookMs);
  }
}

t_class *watcherClass() {
  static t_class *const c = [] {
    t_class *k = class_new("sysprocesswatcher", nullptr, zel::asMethod(sysprocesswatcher_free),
                           sizeof(t_sysprocesswatcher), nullptr, atomtype_cant, 0);
    if (!k) return k;
    class_addattr(k, attr_offset_new("pid", ps_atom_long, 0, nullptr, nullptr,
                                     (long)offsetof(t_sysprocesswatcher, pid)));
    class_register(ps_nobox, k);
    return k;
  }();
  return c;
}

}  // namespace

extern "C" {

t_object *sysprocesswatcher_new(long pid, t_sysprocesswatcher_fn fn, void *data) {
  t_class *c = watcherClass();
  auto *x = c ? static_cast<t_sysprocesswatcher *>(object_alloc(c)) : nullptr;
  if (!x) return nullptr;
  x->pid = pid;
  x->fn = fn;
  x->data = data;
  if (systhread_create(watch, x, 0, 0, 0, &x->thread) != 0) {
    x->thread = nullptr;
    freeobject(&x->ob);
    return nullptr;
  }
  return &x->ob;
}

void sysprocesswatcher_free(t_object *ob) {
  auto *x = reinterpret_cast<t_sysprocesswatcher *>(ob);
  if (!x) return;
  __atomic_store_n(&x->stop, 1, __ATOMIC_RELEASE);
  if (!x->thread) return;
  // Freed from its own function: the thread ends by itself right after.
  if (systhread_equal(x->thread, systhread_self()))
    systhread_detach(x->thread);
  else
    systhread_join(x->thread, nullptr);
  x->thread = nullptr;
}

}  // extern "C"
