// Mutexes: a t_systhread_mutex points at a platform mutex in a kernel block.
//
// Lazily made mutexes (systhread_mutex_newlock) are published with release
// and read with acquire, so a thread that sees the pointer sees the mutex
// initialised; one process-wide guard serialises only their creation.

#include <pthread.h>

#include "kernel/sys/systhread_internal.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace {

pthread_mutex_t g_lazyGuard = PTHREAD_MUTEX_INITIALIZER;

pthread_mutex_t *platformOf(t_systhread_mutex m) { return reinterpret_cast<pthread_mutex_t *>(m); }

int typeFor(long flags) {
  if (flags & SYSTHREAD_MUTEX_RECURSIVE) return PTHREAD_MUTEX_RECURSIVE;
  if (flags & SYSTHREAD_MUTEX_ERRORCHECK) return PTHREAD_MUTEX_ERRORCHECK;
  return PTHREAD_MUTEX_NORMAL;
}

// The attributes of each mutex type, made once: most mutexes are made in
// numbers (one per dictionary) and their attributes never change.
struct Attributes {
  pthread_mutexattr_t attr;
  int err;
  explicit Attributes(int type) {
    err = pthread_mutexattr_init(&attr);
    if (err == 0) err = pthread_mutexattr_settype(&attr, type);
  }
};

int initMutex(pthread_mutex_t *m, long flags) {
  static const Attributes recursive(PTHREAD_MUTEX_RECURSIVE), errorcheck(PTHREAD_MUTEX_ERRORCHECK),
      normal(PTHREAD_MUTEX_NORMAL);
  int type = typeFor(flags);
  const Attributes &a = type == PTHREAD_MUTEX_RECURSIVE ? recursive : type == PTHREAD_MUTEX_ERRORCHECK ? errorcheck : normal;
  return a.err != 0 ? a.err : pthread_mutex_init(m, &a.attr);
}

static_assert(sizeof(pthread_mutex_t) <= zel::systhread::kPlacedMutexBytes, "a placed mutex fits its room");

long makeMutex(t_systhread_mutex *out, long flags) {
  auto *m = static_cast<pthread_mutex_t *>(sysmem_newptr(sizeof(pthread_mutex_t)));
  if (!m) return -1;
  int err = initMutex(m, flags);
  if (err != 0) {
    sysmem_freeptr(m);
    return err;
  }
  *out = reinterpret_cast<t_systhread_mutex>(m);
  return 0;
}

}  // namespace

namespace zel::systhread {

t_systhread_mutex placeRecursiveMutex(void *at) {
  auto *m = static_cast<pthread_mutex_t *>(at);
  return at && initMutex(m, SYSTHREAD_MUTEX_RECURSIVE) == 0 ? reinterpret_cast<t_systhread_mutex>(m) : nullptr;
}

void endPlacedMutex(t_systhread_mutex mutex) {
  if (mutex) pthread_mutex_destroy(platformOf(mutex));
}

}  // namespace zel::systhread

extern "C" {

long systhread_mutex_new(t_systhread_mutex *mutex, long flags) {
  if (!mutex) return -1;
  long err = makeMutex(mutex, flags);
  if (err != 0) *mutex = nullptr;
  return err;
}

long systhread_mutex_free(t_systhread_mutex mutex) {
  if (!mutex) return -1;
  pthread_mutex_destroy(platformOf(mutex));
  sysmem_freeptr(mutex);
  return 0;
}

long systhread_mutex_lock(t_systhread_mutex mutex) {
  return mutex ? pthread_mutex_lock(platformOf(mutex)) : -1;
}

long systhread_mutex_unlock(t_systhread_mutex mutex) {
  return mutex ? pthread_mutex_unlock(platformOf(mutex)) : -1;
}

long systhread_mutex_trylock(t_systhread_mutex mutex) {
  return mutex ? pthread_mutex_trylock(platformOf(mutex)) : -1;
}

long systhread_mutex_newlock(t_systhread_mutex *mutex, long flags) {
  if (!mutex) return -1;
  t_systhread_mutex m = __atomic_load_n(mutex, __ATOMIC_ACQUIRE);
  if (!m) {
    pthread_mutex_lock(&g_lazyGuard);
    m = __atomic_load_n(mutex, __ATOMIC_ACQUIRE);
    long err = 0;
    if (!m) {
      err = makeMutex(&m, flags);
      if (err == 0) __atomic_store_n(mutex, m, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&g_lazyGuard);
    if (err != 0) return err;
  }
  return pthread_mutex_lock(platformOf(m));
}

}  // extern "C"
