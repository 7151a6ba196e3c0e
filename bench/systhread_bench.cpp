// Costs of the thread layer's hot calls: identity marks asked on every
// message path, thread-specific reads, and uncontended locks of each kind.
#include <benchmark/benchmark.h>

#include "zel/critical.h"
#include "zel/systhread.h"

// Times thread-layer calls in tight loops, with set-up and teardown kept outside the timed part.
// Locks are taken and released within one iteration, so none is held when a loop ends. All but the
// shared read lock run on a single thread and so meet no contention.
static void BM_IsMainThread(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(systhread_ismainthread());
}
BENCHMARK(BM_IsMainThread);

static void BM_IsTimerThread(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(systhread_istimerthread());
}
BENCHMARK(BM_IsTimerThread);

static void BM_IsAudioThread(benchmark::State &state) {
  // Marks the calling thread so that the query is timed on a marked thread; the mark is taken off
  // afterwards because later benchmarks may run on the same thread.
  systhread_markasaudiothread_begin();
  for (auto _ : state) benchmark::DoNotOptimize(systhread_isaudiothread());
  systhread_markasaudiothread_end();
}
BENCHMARK(BM_IsAudioThread);

static void BM_GetSpecific(benchmark::State &state) {
  t_systhread_key key;
  systhread_key_create(&key, nullptr);
  // The key's own address serves as a handy non-null value. It points into this stack frame, so it
  // is cleared before the function returns.
  systhread_setspecific(key, &key);
  for (auto _ : state) benchmark::DoNotOptimize(systhread_getspecific(key));
  systhread_setspecific(key, nullptr);
  systhread_key_delete(key);
}
BENCHMARK(BM_GetSpecific);

static void BM_RwlockRead(benchmark::State &state) {
  t_systhread_rwlock lock;
  systhread_rwlock_new(&lock, state.range(0));
  for (auto _ : state) {
    systhread_rwlock_rdlock(lock);
    systhread_rwlock_rdunlock(lock);
  }
  systhread_rwlock_free(lock);
}
BENCHMARK(BM_RwlockRead)->Arg(SYSTHREAD_RWLOCK_NORMAL)->Arg(SYSTHREAD_RWLOCK_LITE);

// Many readers on one lock: the lite lock's counter is shared by them all.
static t_systhread_rwlock g_sharedLock;
static void BM_RwlockReadShared(benchmark::State &state) {
  // Only thread 0 makes the lock. The library holds all threads at the start of the loop until
  // each has arrived, so the others don't use it too early, and a like wait at the end lets thread
  // 0 free it.
  if (state.thread_index() == 0) systhread_rwlock_new(&g_sharedLock, state.range(0));
  for (auto _ : state) {
    systhread_rwlock_rdlock(g_sharedLock);
    systhread_rwlock_rdunlock(g_sharedLock);
  }
  if (state.thread_index() == 0) systhread_rwlock_free(g_sharedLock);
}
BENCHMARK(BM_RwlockReadShared)->Arg(SYSTHREAD_RWLOCK_NORMAL)->Arg(SYSTHREAD_RWLOCK_LITE)->Threads(4);

static void BM_MutexLockUnlock(benchmark::State &state) {
  t_systhread_mutex m;
  systhread_mutex_new(&m, state.range(0));
  for (auto _ : state) {
    systhread_mutex_lock(m);
    systhread_mutex_unlock(m);
  }
  systhread_mutex_free(m);
}
BENCHMARK(BM_MutexLockUnlock)->Arg(SYSTHREAD_MUTEX_NORMAL)->Arg(SYSTHREAD_MUTEX_RECURSIVE);

static void BM_CriticalGlobal(benchmark::State &state) {
  for (auto _ : state) {
    critical_enter(nullptr);
    critical_exit(nullptr);
  }
}
BENCHMARK(BM_CriticalGlobal);
