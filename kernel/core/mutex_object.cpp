// "mutex_object": a system mutex held by an object, and the per-object
// attribute lock built on it.

#include <pthread.h>

#include <mutex>
#include <new>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

// Wraps a heap-allocated pthread mutex in an object and uses such objects to serialise attribute
// access. object_attr_lock finds the lock in the target's object store, making and storing it on
// first use, and object_attr_unlock looks up the same one without creating any.
struct t_mutex_object {
  t_object ob;
  pthread_mutex_t *mutex;
};

void *mutexObjectFree(t_mutex_object *x) {
  // The null test lets this run twice, as when the object is freed after mutex_object_free.
  if (x->mutex) {
    pthread_mutex_destroy(x->mutex);
    delete x->mutex;
    x->mutex = nullptr;
  }
  return nullptr;
}

t_class *mutexObjectClass() {
  static t_class *c = [] {
    t_class *k = class_new("mutex_object", zel::asMethod(mutex_object_new), zel::asMethod(mutexObjectFree),
                           sizeof(t_mutex_object), nullptr, atomtype_cant, 0);
    if (k) class_register(zel::classes::symNobox(), k);
    return k;
  }();
  return c;
}

t_symbol *symLock() {
  return ps_attr_lock;
}

// Shared by all objects, but taken only when a look-up finds no lock and one may be made.
std::mutex g_attrLockCreation;

t_mutex_object *attrLock(t_object *x, bool make) {
  t_object *found = nullptr;
  object_obex_lookup(x, symLock(), &found);
  if (found || !make) return reinterpret_cast<t_mutex_object *>(found);
  std::lock_guard<std::mutex> hold(g_attrLockCreation);
  // Looked up again under the creation lock: another thread may have stored its lock since the
  // first look, and two threads holding different locks would not exclude each other.
  object_obex_lookup(x, symLock(), &found);
  if (!found && (found = mutex_object_new(0x2)) && object_obex_storeflags(x, symLock(), found, 0) != KERR_NONE) {
    // A lock that cannot be kept would be locked here and never found to
    // unlock: the caller goes without.
    mutex_object_free(found);
    found = nullptr;
  }
  return reinterpret_cast<t_mutex_object *>(found);
}

}  // namespace

extern "C" {

t_object *mutex_object_new(long flags) {
  auto *x = static_cast<t_mutex_object *>(object_alloc(mutexObjectClass()));
  if (!x) return nullptr;
  x->mutex = new (std::nothrow) pthread_mutex_t;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Bit 2 wins over bit 1: flags 3 and 2 give a recursive mutex, 1 an error-checking one, 0 a
  // normal one. Attribute locks pass 2, so a thread may lock the same object again.
  int type = (flags & 0x2) ? PTHREAD_MUTEX_RECURSIVE : (flags & 0x1) ? PTHREAD_MUTEX_ERRORCHECK : PTHREAD_MUTEX_NORMAL;
  pthread_mutexattr_settype(&attr, type);
  if (!x->mutex || pthread_mutex_init(x->mutex, &attr) != 0) {
    delete x->mutex;
    // Cleared before freeobject, whose free method would otherwise destroy a mutex that was never
    // initialised.
    x->mutex = nullptr;
    freeobject(&x->ob);
    x = nullptr;
  }
  pthread_mutexattr_destroy(&attr);
  return reinterpret_cast<t_object *>(x);
}

void mutex_object_free(t_object *x) {
  if (x) mutexObjectFree(reinterpret_cast<t_mutex_object *>(x));
}

t_zel_err object_attr_lock(t_object *x) {
  t_mutex_object *m = attrLock(x, true);
  // The pthread result is passed on unchanged, 0 meaning success.
  return m ? pthread_mutex_lock(m->mutex) : KERR_GENERIC;
}

t_zel_err object_attr_unlock(t_object *x) {
  t_mutex_object *m = attrLock(x, false);
  return m ? pthread_mutex_unlock(m->mutex) : KERR_GENERIC;
}

}  // extern "C"
