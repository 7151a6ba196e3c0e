// Threads: creation with a portable priority, joins with and without a
// deadline, sleeping, naming and the floating-point mode of new threads.
//
// A t_systhread is the platform thread handle itself; null is never a live
// thread. Every thread made here runs threadMain, which takes its start
// record, applies the priority and denormal mode, then runs the entry.

#include <pthread.h>
#include <sched.h>
#include <xmmintrin.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "kernel/sys/systhread_internal.h"
#include "zel/sysmem.h"

namespace {

constexpr long kPortableMin = -30;
constexpr long kPortableMax = 30;
// MXCSR bits: flush-to-zero (15) and denormals-are-zero (6).
constexpr unsigned kMxcsrFtzDaz = 0x8040;

struct StartRecord {
  t_systhread_entry entry;
  void *arg;
  int32_t priority;
};

pthread_t handleOf(t_systhread t) { return (pthread_t)(uintptr_t)t; }
t_systhread systhreadOf(pthread_t p) { return (t_systhread)(uintptr_t)p; }

void *threadMain(void *p) {
  auto *start = static_cast<StartRecord *>(p);
  t_systhread_entry entry = start->entry;
  void *arg = start->arg;
  int32_t priority = start->priority;
  sysmem_freeptr(start);
  if (priority != 0) systhread_setpriority(systhread_self(), priority);
  systhread_eliminatedenormals();
  // Kernel records of this thread (its outlet record among them) are
  // released by the thread table when the thread ends.
  return entry(arg);
}

timespec wallClockAfter(long ms) {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  long long ns = (long long)t.tv_nsec + (ms % 1000) * 1000000LL;
  t.tv_sec += ms / 1000 + ns / 1000000000LL;
  ns %= 1000000000LL;
  if (ns < 0) {
    ns += 1000000000LL;
    t.tv_sec -= 1;
  }
  t.tv_nsec = (long)ns;
  return t;
}

void sleepFor(unsigned long long ns) {
  timespec want{(time_t)(ns / 1000000000ULL), (long)(ns % 1000000000ULL)};
  timespec left;
  while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

}  // namespace

namespace zel::systhread {

int portableToPlatformPriority(long portable, int min, int max) {
  if (portable < kPortableMin) portable = kPortableMin;
  if (portable > kPortableMax) portable = kPortableMax;
  double x = (double)(portable - kPortableMin) / (double)(kPortableMax - kPortableMin);
  return (int)std::trunc(x * max + (1.0 - x) * min);
}

long platformToPortablePriority(int platform, int min, int max) {
  // A policy without a range (the normal one on Linux) sits in the middle.
  if (max <= min) return 0;
  double y = (double)(platform - min) / (double)(max - min);
  return (long)std::trunc(60.0 * y - 30.0);
}

}  // namespace zel::systhread

extern "C" {

long systhread_create(t_systhread_entry entry, void *arg, long, long priority, long,
                      t_systhread *thread) {
  if (!entry) return -1;
  auto *start = static_cast<StartRecord *>(sysmem_newptr(sizeof(StartRecord)));
  if (!start) return -1;
  start->entry = entry;
  start->arg = arg;
  start->priority = (int32_t)priority;
  pthread_t handle;
  int err = pthread_create(&handle, nullptr, threadMain, start);
  if (err != 0) {
    sysmem_freeptr(start);
    return err;
  }
  if (thread) {
    *thread = systhreadOf(handle);
  } else {
    // Nobody can join it: let it clean up after itself.
    pthread_detach(handle);
  }
  return 0;
}

long systhread_join(t_systhread thread, unsigned int *retval) {
  if (!thread) return -1;
  void *result = nullptr;
  int err = pthread_join(handleOf(thread), &result);
  if (err == 0 && retval) *retval = (unsigned int)(uintptr_t)result;
  return err;
}

long systhread_timedjoin(t_systhread thread, unsigned int *retval, long ms) {
  if (!thread) return -1;
  // The platform's own timed join: no waiter thread to cancel, so a thread
  // that ends as the time runs out is either joined here or still joinable.
  timespec deadline = wallClockAfter(ms);
  void *result = nullptr;
  if (pthread_timedjoin_np(handleOf(thread), &result, &deadline) != 0) {
    return SYSTHREAD_TIMEDOUT;
  }
  if (retval) *retval = (unsigned int)(uintptr_t)result;
  return 0;
}

long systhread_detach(t_systhread thread) {
  if (!thread) return -1;
  return pthread_detach(handleOf(thread));
}

long systhread_equal(t_systhread a, t_systhread b) {
  if (!a || !b) return a == b;
  return pthread_equal(handleOf(a), handleOf(b)) ? 1 : 0;
}

t_systhread systhread_self(void) { return systhreadOf(pthread_self()); }

void systhread_exit(long status) { pthread_exit((void *)(intptr_t)status); }

void systhread_sleep(long ms) {
  if (ms > 0) {
    sleepFor((unsigned long long)ms * 1000000ULL);
  } else {
    unsigned long long us = 0ULL - (unsigned long long)ms;
    sleepFor(us * 1000ULL);
  }
}

long systhread_setpriority(t_systhread thread, long priority) {
  if (!thread) return -1;
  int policy;
  sched_param param;
  int err = pthread_getschedparam(handleOf(thread), &policy, &param);
  if (err != 0) return err;
  param.sched_priority = zel::systhread::portableToPlatformPriority(
      priority, sched_get_priority_min(policy), sched_get_priority_max(policy));
  return pthread_setschedparam(handleOf(thread), policy, &param);
}

long systhread_getpriority(t_systhread thread) {
  if (!thread) return 0;
  int policy;
  sched_param param;
  if (pthread_getschedparam(handleOf(thread), &policy, &param) != 0) return 0;
  return zel::systhread::platformToPortablePriority(
      param.sched_priority, sched_get_priority_min(policy), sched_get_priority_max(policy));
}

void systhread_eliminatedenormals(void) { _mm_setcsr(_mm_getcsr() | kMxcsrFtzDaz); }

long systhread_terminate(void) { return 0; }

void systhread_shutdown(void) {}

}  // extern "C"
