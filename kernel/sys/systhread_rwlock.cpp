// Read-write locks of two kinds behind one interface.
//
// Every lock record starts with a pointer to its kind's operations table;
// the exported calls only dispatch through it. Kind 0 wraps the platform's
// lock. Kind 1 ("lite") spins on two counters and makes no system call when
// uncontended: a reader announces itself, then checks for a writer; a writer
// (serialised by the writer mutex) announces itself, then waits for the
// readers to leave. Both use sequentially consistent counters, so at least
// one of a racing reader and writer sees the other. A reader that finds a
// writer announced backs out and waits for it, which keeps a reader and a
// writer from waiting on each other for ever.

#include <pthread.h>
#include <xmmintrin.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <new>

#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace {

struct Record;

struct Ops {
  long (*rdlock)(Record *);
  long (*tryrdlock)(Record *);
  long (*rdunlock)(Record *);
  long (*wrlock)(Record *);
  long (*trywrlock)(Record *);
  long (*wrunlock)(Record *);
  long (*free)(Record *);
  long (*setspintime)(Record *, double);
  long (*getspintime)(Record *, double *);
};

struct Record {
  const Ops *ops;
};

struct PlatformRecord {
  Record head;
  pthread_rwlock_t lock;
};

struct LiteRecord {
  Record head;
  std::atomic<double> spinTime;  // milliseconds; 0 never gives up
  std::atomic<int32_t> readers;
  std::atomic<int32_t> writers;
  pthread_mutex_t *writerMutex;
};
static_assert(sizeof(std::atomic<int32_t>) == 4, "the lite lock's counters are 32-bit");

PlatformRecord *platformOf(Record *r) { return reinterpret_cast<PlatformRecord *>(r); }
LiteRecord *liteOf(Record *r) { return reinterpret_cast<LiteRecord *>(r); }

// ---- kind 0: the platform's lock ----

long systhread_pthread_rwlock_rdlock(Record *r) { return pthread_rwlock_rdlock(&platformOf(r)->lock); }
long systhread_pthread_rwlock_tryrdlock(Record *r) { return pthread_rwlock_tryrdlock(&platformOf(r)->lock); }
long systhread_pthread_rwlock_rdunlock(Record *r) { return pthread_rwlock_unlock(&platformOf(r)->lock); }
long systhread_pthread_rwlock_wrlock(Record *r) { return pthread_rwlock_wrlock(&platformOf(r)->lock); }
long systhread_pthread_rwlock_trywrlock(Record *r) { return pthread_rwlock_trywrlock(&platformOf(r)->lock); }
long systhread_pthread_rwlock_wrunlock(Record *r) { return pthread_rwlock_unlock(&platformOf(r)->lock); }
long systhread_pthread_rwlock_free(Record *r) { return pthread_rwlock_destroy(&platformOf(r)->lock); }

const Ops kPlatformOps = {
    systhread_pthread_rwlock_rdlock,   systhread_pthread_rwlock_tryrdlock,
    systhread_pthread_rwlock_rdunlock, systhread_pthread_rwlock_wrlock,
    systhread_pthread_rwlock_trywrlock, systhread_pthread_rwlock_wrunlock,
    systhread_pthread_rwlock_free,     nullptr,
    nullptr};

// ---- kind 1: the spinning lock ----

double nowMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

// One pass of a busy wait: true once the lock's spin time has run out since
// the first pass (*start < 0 until then). The spin time is read every pass,
// so a change takes effect during a wait.
bool spinExpired(LiteRecord *l, double *start) {
  double spin = l->spinTime.load(std::memory_order_relaxed);
  if (!(spin > 0.0)) return false;
  double now = nowMilliseconds();
  if (*start < 0.0) *start = now;
  return now - *start > spin;
}

long systhread_lite_rwlock_rdlock(Record *r) {
  LiteRecord *l = liteOf(r);
  double start = -1.0;
  for (;;) {
    l->readers.fetch_add(1);
    if (l->writers.load() == 0) return 0;
    l->readers.fetch_sub(1);
    while (l->writers.load() != 0) {
      if (spinExpired(l, &start)) return -1;
      _mm_pause();
    }
  }
}

long systhread_lite_rwlock_tryrdlock(Record *r) {
  if (!r) return -1;
  LiteRecord *l = liteOf(r);
  l->readers.fetch_add(1);
  if (l->writers.load() == 0) return 0;
  l->readers.fetch_sub(1);
  return -1;
}

long systhread_lite_rwlock_rdunlock(Record *r) {
  liteOf(r)->readers.fetch_sub(1);
  return 0;
}

long systhread_lite_rwlock_wrlock(Record *r) {
  LiteRecord *l = liteOf(r);
  int err = pthread_mutex_lock(l->writerMutex);
  if (err != 0) return err;
  l->writers.fetch_add(1);
  double start = -1.0;
  while (l->readers.load() != 0) {
    if (spinExpired(l, &start)) {
      l->writers.fetch_sub(1);
      pthread_mutex_unlock(l->writerMutex);
      return -1;
    }
    _mm_pause();
  }
  return 0;
}

long systhread_lite_rwlock_trywrlock(Record *r) {
  LiteRecord *l = liteOf(r);
  if (pthread_mutex_trylock(l->writerMutex) != 0) return -1;
  l->writers.fetch_add(1);
  if (l->readers.load() == 0) return 0;
  l->writers.fetch_sub(1);
  pthread_mutex_unlock(l->writerMutex);
  return -1;
}

long systhread_lite_rwlock_wrunlock(Record *r) {
  LiteRecord *l = liteOf(r);
  l->writers.fetch_sub(1);
  return pthread_mutex_unlock(l->writerMutex);
}

long systhread_lite_rwlock_free(Record *r) {
  LiteRecord *l = liteOf(r);
  int err = pthread_mutex_destroy(l->writerMutex);
  sysmem_freeptr(l->writerMutex);
  l->writerMutex = nullptr;
  return err;
}

long systhread_lite_rwlock_setspintime(Record *r, double ms) {
  if (!r) return -1;
  liteOf(r)->spinTime.store(ms, std::memory_order_relaxed);
  return 0;
}

long systhread_lite_rwlock_getspintime(Record *r, double *ms) {
  if (!r || !ms) return -1;
  *ms = liteOf(r)->spinTime.load(std::memory_order_relaxed);
  return 0;
}

const Ops kLiteOps = {
    systhread_lite_rwlock_rdlock,   systhread_lite_rwlock_tryrdlock,
    systhread_lite_rwlock_rdunlock, systhread_lite_rwlock_wrlock,
    systhread_lite_rwlock_trywrlock, systhread_lite_rwlock_wrunlock,
    systhread_lite_rwlock_free,     systhread_lite_rwlock_setspintime,
    systhread_lite_rwlock_getspintime};

// ---- making records ----

long newPlatformLock(Record **out) {
  auto *p = static_cast<PlatformRecord *>(sysmem_newptrclear(sizeof(PlatformRecord)));
  if (!p) return -1;
  int err = pthread_rwlock_init(&p->lock, nullptr);
  if (err != 0) {
    sysmem_freeptr(p);
    return err;
  }
  p->head.ops = &kPlatformOps;
  *out = &p->head;
  return 0;
}

long newLiteLock(Record **out) {
  auto *l = static_cast<LiteRecord *>(sysmem_newptrclear(sizeof(LiteRecord)));
  if (!l) return -1;
  auto *m = static_cast<pthread_mutex_t *>(sysmem_newptr(sizeof(pthread_mutex_t)));
  int err = m ? pthread_mutex_init(m, nullptr) : -1;
  if (err != 0) {
    sysmem_freeptr(m);
    sysmem_freeptr(l);
    return err;
  }
  l->head.ops = &kLiteOps;
  new (&l->spinTime) std::atomic<double>(0.0);
  new (&l->readers) std::atomic<int32_t>(0);
  new (&l->writers) std::atomic<int32_t>(0);
  l->writerMutex = m;
  *out = &l->head;
  return 0;
}

Record *recordOf(t_systhread_rwlock lock) { return reinterpret_cast<Record *>(lock); }

long dispatch(t_systhread_rwlock lock, long (*Ops::*entry)(Record *)) {
  Record *r = recordOf(lock);
  return r ? (r->ops->*entry)(r) : -1;
}

}  // namespace

extern "C" {

long systhread_rwlock_new(t_systhread_rwlock *lock, long kind) {
  if (!lock) return -1;
  if (kind != SYSTHREAD_RWLOCK_NORMAL && kind != SYSTHREAD_RWLOCK_LITE) return -1;
  Record *r = nullptr;
  long err = kind == SYSTHREAD_RWLOCK_NORMAL ? newPlatformLock(&r) : newLiteLock(&r);
  *lock = err == 0 ? reinterpret_cast<t_systhread_rwlock>(r) : nullptr;
  return err;
}

long systhread_rwlock_free(t_systhread_rwlock lock) {
  Record *r = recordOf(lock);
  if (!r) return -1;
  long err = r->ops->free(r);
  sysmem_freeptr(r);
  return err;
}

long systhread_rwlock_rdlock(t_systhread_rwlock lock) { return dispatch(lock, &Ops::rdlock); }
long systhread_rwlock_tryrdlock(t_systhread_rwlock lock) { return dispatch(lock, &Ops::tryrdlock); }
long systhread_rwlock_rdunlock(t_systhread_rwlock lock) { return dispatch(lock, &Ops::rdunlock); }
long systhread_rwlock_wrlock(t_systhread_rwlock lock) { return dispatch(lock, &Ops::wrlock); }
long systhread_rwlock_trywrlock(t_systhread_rwlock lock) { return dispatch(lock, &Ops::trywrlock); }
long systhread_rwlock_wrunlock(t_systhread_rwlock lock) { return dispatch(lock, &Ops::wrunlock); }

long systhread_rwlock_setspintime(t_systhread_rwlock lock, double ms) {
  Record *r = recordOf(lock);
  if (!r || !r->ops->setspintime) return -1;
  return r->ops->setspintime(r, ms);
}

long systhread_rwlock_getspintime(t_systhread_rwlock lock, double *ms) {
  Record *r = recordOf(lock);
  if (!r || !r->ops->getspintime) return -1;
  return r->ops->getspintime(r, ms);
}

}  // extern "C"
