// The short-hold mutex of the kernel's lists: exclusion among many threads,
// waiters that sleep and are woken, and try_lock. Many-thread tests: run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/sys/quickmutex_internal.h"

namespace {

using zel::sys::QuickMutex;

// Threads that read a counter, and write it back one more, under the lock:
// without exclusion two of them write the same value and the total comes
// out short. The steps are separate atomic ones so that nothing merges them.
TEST(QuickMutex, ManyThreadsAddingUnderTheLockLoseNoUpdate) {
  QuickMutex m;
  std::atomic<long> counter{0};
  constexpr int kThreads = 8, kTurns = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kTurns; ++i) {
        std::lock_guard<QuickMutex> hold(m);
        const long seen = counter.load(std::memory_order_relaxed);
        counter.store(seen + 1, std::memory_order_relaxed);
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(counter.load(), (long)kThreads * kTurns);
}

// A thread that finds the mutex held waits until it is let go, then takes it.
TEST(QuickMutex, AWaiterTakesTheMutexOnlyOnceItIsLetGo) {
  QuickMutex m;
  std::atomic<bool> waiting{false}, took{false};
  m.lock();
  std::thread waiter([&] {
    waiting = true;
    m.lock();
    took = true;
    m.unlock();
  });
  while (!waiting) std::this_thread::yield();
  // The waiter has had time to find it held and sleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(took);
  m.unlock();
  waiter.join();
  EXPECT_TRUE(took);
  EXPECT_TRUE(m.try_lock());
  m.unlock();
}

TEST(QuickMutex, TryLockFailsWhileHeldAndSucceedsOnceFree) {
  QuickMutex m;
  ASSERT_TRUE(m.try_lock());
  bool other = true;
  std::thread([&] { other = m.try_lock(); }).join();
  EXPECT_FALSE(other);
  m.unlock();
  std::thread([&] {
    other = m.try_lock();
    if (other) m.unlock();
  }).join();
  EXPECT_TRUE(other);
}

}  // namespace
