// Critical regions: recursive systhread mutexes.
//
// A null or all-ones region means the global region. Until the global
// scheduler publishes its own region at start-up, a process-wide recursive
// mutex serves, so code that enters the global region before then is still
// excluded from every other thread.

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "kernel/sys/critical_internal.h"
#include "zel/systhread.h"

namespace {

pthread_mutex_t g_defaultRegion = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
std::atomic<pthread_mutex_t *> g_globalRegion{&g_defaultRegion};

const t_critical kAllOnes = reinterpret_cast<t_critical>(~(uintptr_t)0);

pthread_mutex_t *regionOf(t_critical x) {
  if (!x || x == kAllOnes) return g_globalRegion.load(std::memory_order_acquire);
  return reinterpret_cast<pthread_mutex_t *>(x);
}

}  // namespace

namespace zel::critical {

void setGlobal(t_critical region) {
  pthread_mutex_t *m = region && region != kAllOnes ? reinterpret_cast<pthread_mutex_t *>(region)
                                                    : &g_defaultRegion;
  g_globalRegion.store(m, std::memory_order_release);
}

t_critical global() {
  return reinterpret_cast<t_critical>(g_globalRegion.load(std::memory_order_acquire));
}

}  // namespace zel::critical

extern "C" {

void critical_new(t_critical *x) {
  if (!x) return;
  t_systhread_mutex m = nullptr;
  systhread_mutex_new(&m, SYSTHREAD_MUTEX_RECURSIVE);
  *x = reinterpret_cast<t_critical>(m);
}

void critical_enter(t_critical x) { pthread_mutex_lock(regionOf(x)); }

void critical_exit(t_critical x) { pthread_mutex_unlock(regionOf(x)); }

long critical_tryenter(t_critical x) { return pthread_mutex_trylock(regionOf(x)); }

void critical_free(t_critical x) {
  if (!x || x == kAllOnes) return;
  auto *m = reinterpret_cast<pthread_mutex_t *>(x);
  if (m == &g_defaultRegion || m == g_globalRegion.load(std::memory_order_acquire)) return;
  systhread_mutex_free(reinterpret_cast<t_systhread_mutex>(m));
}

}  // extern "C"
