// Condition variables: a t_systhread_cond points at a platform condition in
// a kernel block. Conditions wait on the monotonic clock, so a timed wait
// measures its time from the call whatever the wall clock does.

#include <pthread.h>

#include <cstdint>
#include <ctime>

#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace {

// A wait whose whole seconds do not fit 32 bits waits a year instead.
constexpr int64_t kOverlongWaitSeconds = 31536000;
constexpr double kNanosPerSecond = 1e9;

pthread_cond_t *platformOf(t_systhread_cond c) { return reinterpret_cast<pthread_cond_t *>(c); }
pthread_mutex_t *platformOf(t_systhread_mutex m) { return reinterpret_cast<pthread_mutex_t *>(m); }

// The relative wait split into whole seconds (32-bit) and nanoseconds. A
// negative, zero or NaN wait does not wait.
void splitWait(double seconds, int64_t *whole, long *nanos) {
  *whole = 0;
  *nanos = 0;
  if (!(seconds > 0.0)) return;
  if (seconds >= 2147483648.0) {
    *whole = kOverlongWaitSeconds;
    return;
  }
  int32_t w = (int32_t)seconds;
  *whole = w;
  *nanos = (long)((seconds - w) * kNanosPerSecond);
}

timespec deadlineAfter(double seconds) {
  int64_t whole;
  long nanos;
  splitWait(seconds, &whole, &nanos);
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += (time_t)whole;
  t.tv_nsec += nanos;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    t.tv_sec += 1;
  }
  return t;
}

}  // namespace

extern "C" {

long systhread_cond_new(t_systhread_cond *cond, long) {
  if (!cond) return -1;
  *cond = nullptr;
  auto *c = static_cast<pthread_cond_t *>(sysmem_newptr(sizeof(pthread_cond_t)));
  if (!c) return -1;
  pthread_condattr_t attr;
  int err = pthread_condattr_init(&attr);
  if (err == 0) {
    err = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (err == 0) err = pthread_cond_init(c, &attr);
    pthread_condattr_destroy(&attr);
  }
  if (err != 0) {
    sysmem_freeptr(c);
    return err;
  }
  *cond = reinterpret_cast<t_systhread_cond>(c);
  return 0;
}

long systhread_cond_free(t_systhread_cond cond) {
  if (!cond) return -1;
  int err = pthread_cond_destroy(platformOf(cond));
  sysmem_freeptr(cond);
  return err;
}

long systhread_cond_wait(t_systhread_cond cond, t_systhread_mutex mutex) {
  if (!cond || !mutex) return -1;
  return pthread_cond_wait(platformOf(cond), platformOf(mutex));
}

long systhread_cond_timedwait(t_systhread_cond cond, t_systhread_mutex mutex, double seconds) {
  if (!cond || !mutex) return -1;
  timespec deadline = deadlineAfter(seconds);
  return pthread_cond_timedwait(platformOf(cond), platformOf(mutex), &deadline);
}

long systhread_cond_signal(t_systhread_cond cond) {
  return cond ? pthread_cond_signal(platformOf(cond)) : -1;
}

long systhread_cond_broadcast(t_systhread_cond cond) {
  return cond ? pthread_cond_broadcast(platformOf(cond)) : -1;
}

}  // extern "C"
