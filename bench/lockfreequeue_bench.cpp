// Cost of the lock-free queue's push and pop: one thread alone, and a
// producer and consumer on two threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "zel/lockfreequeue.h"

static void BM_LockfreequeuePushPop(benchmark::State &state) {
  t_lockfreequeue *q = lockfreequeue_new(32, state.range(0));
  unsigned char item[64] = {1};
  for (auto _ : state) {
    lockfreequeue_push(q, item);
    benchmark::DoNotOptimize(lockfreequeue_pop(q, item));
  }
  lockfreequeue_free(q);
}
BENCHMARK(BM_LockfreequeuePushPop)->Arg(8)->Arg(64);

// Items per second through the queue with the consumer on another thread.
static void BM_LockfreequeueTwoThreads(benchmark::State &state) {
  t_lockfreequeue *q = lockfreequeue_new(state.range(0), 8);
  std::atomic<bool> stop{false};
  std::thread consumer([&] {
    uint64_t v;
    while (!stop.load(std::memory_order_relaxed)) lockfreequeue_pop(q, &v);
    while (lockfreequeue_pop(q, &v) == 0) {
    }
  });
  uint64_t pushed = 0;
  for (auto _ : state) {
    while (lockfreequeue_push(q, &pushed) != 0) {
    }
    ++pushed;
  }
  stop = true;
  consumer.join();
  state.SetItemsProcessed(int64_t(pushed));
  lockfreequeue_free(q);
}
BENCHMARK(BM_LockfreequeueTwoThreads)->Arg(32)->Arg(1024)->UseRealTime();
