// Counts the mutex locks a benchmark's work takes: pthread_mutex_lock and
// pthread_mutex_trylock wrap glibc's, so every system mutex counts (the
// kernel's t_systhread_mutex, std::mutex and std::recursive_mutex), from
// any thread. It defines those functions, so only the one source file of
// a benchmark program includes it. The program itself pays nothing for
// it: locks that glibc takes inside its own calls, and the list locks
// taken by one atomic step (zel::sys::QuickMutex), are not counted.
#pragma once

#include <pthread.h>

#include <atomic>

// glibc's own entries, which it exports under a version of their own only.
extern "C" int zel_bench_mutex_lock(pthread_mutex_t *);
extern "C" int zel_bench_mutex_trylock(pthread_mutex_t *);
__asm__(".symver zel_bench_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver zel_bench_mutex_trylock, __pthread_mutex_trylock@GLIBC_2.2.5");

namespace zel_bench {
inline std::atomic<long> g_locks{0};
// The locks taken so far; a benchmark reads it before and after its work.
inline long locks() { return g_locks.load(std::memory_order_relaxed); }
}  // namespace zel_bench

extern "C" int pthread_mutex_lock(pthread_mutex_t *m) {
  zel_bench::g_locks.fetch_add(1, std::memory_order_relaxed);
  return zel_bench_mutex_lock(m);
}
extern "C" int pthread_mutex_trylock(pthread_mutex_t *m) {
  zel_bench::g_locks.fetch_add(1, std::memory_order_relaxed);
  return zel_bench_mutex_trylock(m);
}
