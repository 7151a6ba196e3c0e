/*
 * Checks the mutex and condition calls through their return codes and through what a second thread
 * can do in the meantime. Whether a mutex is held is asked from another thread with
 * trylockElsewhere, because a recursive mutex would let its own holder in again. Failed
 * allocations are staged with FailGuard, and the message they log is read back through LogCapture.
 * The condition tests share a fixture with one plain mutex and one condition, and keep their flags
 * under that mutex so that no wakeup can be missed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/sys/systhread_testing.h"
#include "tests/support/log_capture.h"
#include "zel/systhread.h"

using zel::test::Gate;
using zel::test::LogCapture;

namespace {

using Clock = std::chrono::steady_clock;

// GCC names ThreadSanitizer builds with a macro, clang through __has_feature.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEL_TEST_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(ZEL_TEST_UNDER_TSAN)
// Read as an ordinary constant in the flag table test, so the code it switches off still compiles
// in both builds.
constexpr bool kUnderTsan = true;
#else
constexpr bool kUnderTsan = false;
#endif

double elapsedSeconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Makes the next n allocations fail while it lives. The destructor sets the count back to 0, so a
// failure that was not used up cannot hit a later allocation.
struct FailGuard {
  explicit FailGuard(int n) { zel::sysmem::failNextAllocations(n); }
  ~FailGuard() { zel::sysmem::failNextAllocations(0); }
};

// trylock from another thread: 0 when it could take the mutex.
long trylockElsewhere(t_systhread_mutex m) {
  // -99 is none of the results expected here, so a thread that never stored its answer shows up as
  // a failure.
  long rc = -99;
  std::thread t([&] {
    rc = systhread_mutex_trylock(m);
    // The thread that took the mutex must also release it, since error-checking and recursive
    // mutexes refuse an unlock from anyone else.
    if (rc == 0) systhread_mutex_unlock(m);
  });
  t.join();
  return rc;
}

}  // namespace

// Each row walks one mutex through lock, relock, foreign unlock and release. With the recursive
// flag alone the hold count goes 1, 2 on trylock, back to 1, and 0 only at the last unlock. The 0
// under unlockUnowned in the first row means that the foreign unlock is not tried: on a plain
// mutex POSIX leaves its outcome undefined.
TEST(SysthreadMutex, FlagsChooseTheMutexType) {
  struct Row {
    long flags;
    long relockSameThread;  // trylock while this thread holds it
    long unlockUnowned;     // unlock from a thread that does not hold it
  } rows[] = {
      {0, EBUSY, 0},
      {SYSTHREAD_MUTEX_ERRORCHECK, EBUSY, EPERM},
      {SYSTHREAD_MUTEX_RECURSIVE, 0, EPERM},
      {SYSTHREAD_MUTEX_RECURSIVE | SYSTHREAD_MUTEX_ERRORCHECK, 0, EPERM},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.flags);
    t_systhread_mutex m = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, row.flags), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(systhread_mutex_lock(m), 0);
    EXPECT_EQ(systhread_mutex_trylock(m), row.relockSameThread);
    // A relock that succeeded added a second hold. It is dropped here so that the single unlock
    // further down really frees the mutex.
    if (row.relockSameThread == 0) {
      EXPECT_EQ(systhread_mutex_unlock(m), 0);
    }
    // One hold must be left at this point, whichever way the relock went.
    EXPECT_NE(trylockElsewhere(m), 0);
    // ThreadSanitizer reports the refused unlock itself.
    if (row.unlockUnowned != 0 && !kUnderTsan) {
      long rc = -99;
      std::thread t([&] { rc = systhread_mutex_unlock(m); });
      t.join();
      EXPECT_EQ(rc, row.unlockUnowned);
    }
    EXPECT_EQ(systhread_mutex_unlock(m), 0);
    EXPECT_EQ(trylockElsewhere(m), 0);
    EXPECT_EQ(systhread_mutex_free(m), 0);
  }
}

TEST(SysthreadMutex, ErrorCheckingMutexRefusesSelfDeadlock) {
  t_systhread_mutex m = nullptr;
  ASSERT_EQ(systhread_mutex_new(&m, SYSTHREAD_MUTEX_ERRORCHECK), 0);
  EXPECT_EQ(systhread_mutex_lock(m), 0);
  // The refused relock adds no hold, so one unlock is enough afterwards. A plain mutex would block
  // here for ever.
  EXPECT_EQ(systhread_mutex_lock(m), EDEADLK);
  EXPECT_EQ(systhread_mutex_unlock(m), 0);
  systhread_mutex_free(m);
}

TEST(SysthreadMutex, NullMutexIsRefused) {
  EXPECT_EQ(systhread_mutex_new(nullptr, 0), -1);
  EXPECT_EQ(systhread_mutex_lock(nullptr), -1);
  EXPECT_EQ(systhread_mutex_unlock(nullptr), -1);
  EXPECT_EQ(systhread_mutex_trylock(nullptr), -1);
  EXPECT_EQ(systhread_mutex_free(nullptr), -1);
  EXPECT_EQ(systhread_mutex_newlock(nullptr, 0), -1);
}

TEST(SysthreadMutex, FailedCreationLeavesNull) {
  // Starts from a non-null junk value, so finding null afterwards proves that the failed call
  // wrote it.
  t_systhread_mutex m = reinterpret_cast<t_systhread_mutex>(0x1);
  LogCapture log;
  {
    FailGuard fail(1);
    EXPECT_EQ(systhread_mutex_new(&m, 0), -1);
  }
  EXPECT_EQ(m, nullptr);
  EXPECT_NE(log.take().find("sysmem_newptr: unable to allocate block of size"), std::string::npos);
}

TEST(SysthreadMutex, NewlockMakesOnFirstUseThenLocksTheSameMutex) {
  t_systhread_mutex m = nullptr;
  ASSERT_EQ(systhread_mutex_newlock(&m, SYSTHREAD_MUTEX_RECURSIVE), 0);
  ASSERT_NE(m, nullptr);
  t_systhread_mutex first = m;
  // newlock must return with the mutex held, not merely made.
  EXPECT_NE(trylockElsewhere(m), 0);
  EXPECT_EQ(systhread_mutex_newlock(&m, SYSTHREAD_MUTEX_RECURSIVE), 0);
  EXPECT_EQ(m, first);
  // Two newlock calls on a recursive mutex made two holds, so it takes two unlocks before another
  // thread can get in.
  systhread_mutex_unlock(m);
  systhread_mutex_unlock(m);
  EXPECT_EQ(trylockElsewhere(m), 0);
  systhread_mutex_free(m);
}

TEST(SysthreadMutex, NewlockFailureLocksNothingAndKeepsPointerNull) {
  t_systhread_mutex m = nullptr;
  LogCapture log;
  {
    FailGuard fail(1);
    EXPECT_EQ(systhread_mutex_newlock(&m, 0), -1);
  }
  EXPECT_EQ(m, nullptr);
  log.take();
  // A null pointer after the failure means the next call starts afresh: it makes the mutex and
  // locks it.
  EXPECT_EQ(systhread_mutex_newlock(&m, 0), 0);
  ASSERT_NE(m, nullptr);
  systhread_mutex_unlock(m);
  systhread_mutex_free(m);
}

// Creation can race only once per mutex, so the rounds are split over 20 trials that each start
// from null. With 5000 / 20 = 250 rounds and 8 threads, each trial must count to 2000.
TEST(SysthreadMutex, RacingNewlocksShareOneMutex) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 5000;
  for (int trial = 0; trial < 20; ++trial) {
    t_systhread_mutex m = nullptr;
    long counter = 0;  // guarded only by the lazily made mutex
    Gate go;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&] {
        // Holding the threads until the last one exists brings their first newlock calls close
        // together, which is where two mutexes could be made.
        go.wait();
        for (int r = 0; r < kRounds / 20; ++r) {
          // A failed ASSERT leaves only this lambda, not the test; the missing increments then
          // also show in the count.
          ASSERT_EQ(systhread_mutex_newlock(&m, 0), 0);
          counter++;
          systhread_mutex_unlock(m);
        }
      });
    }
    go.open();
    for (auto &t : threads) t.join();
    EXPECT_EQ(counter, (long)kThreads * (kRounds / 20));
    systhread_mutex_free(m);
  }
}

// ---- conditions ----

class SysthreadCond : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_EQ(systhread_mutex_new(&mutex, 0), 0);
    ASSERT_EQ(systhread_cond_new(&cond, 0), 0);
  }
  void TearDown() override {
    EXPECT_EQ(systhread_cond_free(cond), 0);
    systhread_mutex_free(mutex);
  }
  t_systhread_mutex mutex = nullptr;
  t_systhread_cond cond = nullptr;
};

TEST_F(SysthreadCond, TimedWaitRunsOutAfterItsTime) {
  systhread_mutex_lock(mutex);
  // Taken before the call, so the measured time covers the whole wait. Only a lower bound is
  // checked, because a busy machine may wake the thread late.
  auto start = Clock::now();
  long rc = systhread_cond_timedwait(cond, mutex, 0.05);
  double waited = elapsedSeconds(start);
  // A wait that times out still comes back holding the mutex, so it has to be unlocked as after a
  // wakeup.
  systhread_mutex_unlock(mutex);
  EXPECT_EQ(rc, ETIMEDOUT);
  EXPECT_GE(waited, 0.05);
}

TEST_F(SysthreadCond, NonPositiveWaitsRunOutAtOnce) {
  // NaN compares false with every number, so a check such as s <= 0 would let it through; it needs
  // handling of its own.
  for (double s : {0.0, -1.0, -1e20, (double)NAN}) {
    SCOPED_TRACE(s);
    systhread_mutex_lock(mutex);
    EXPECT_EQ(systhread_cond_timedwait(cond, mutex, s), ETIMEDOUT);
    systhread_mutex_unlock(mutex);
  }
}

TEST_F(SysthreadCond, SignalEndsAnOverlongTimedWait) {
  // 1e12 s does not fit the 32-bit whole part: the wait must still be valid.
  bool ready = false;
  long rc = -99;
  Gate waiting;
  std::thread waiter([&] {
    systhread_mutex_lock(mutex);
    // Opened with the mutex held. The main thread can then lock it only once the wait has released
    // it, so the signal cannot come before the waiter is waiting.
    waiting.open();
    // The loop absorbs spurious wakeups but stops at the first non-zero code, so a wait that ran
    // out early leaves ETIMEDOUT in rc.
    rc = 0;
    while (!ready && rc == 0) rc = systhread_cond_timedwait(cond, mutex, 1e12);
    systhread_mutex_unlock(mutex);
  });
  waiting.wait();
  systhread_mutex_lock(mutex);
  ready = true;
  systhread_cond_signal(cond);
  systhread_mutex_unlock(mutex);
  waiter.join();
  EXPECT_EQ(rc, 0);
}

TEST_F(SysthreadCond, BroadcastWakesEveryWaiter) {
  constexpr int kWaiters = 4;
  int generation = 0, woken = 0, waitingCount = 0;
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      systhread_mutex_lock(mutex);
      // Counted under the mutex, which is let go only inside the wait. When the main thread reads
      // 4 under the same mutex, all four waiters are therefore waiting.
      waitingCount++;
      while (generation == 0) systhread_cond_wait(cond, mutex);
      woken++;
      systhread_mutex_unlock(mutex);
    });
  }
  for (;;) {
    systhread_mutex_lock(mutex);
    bool all = waitingCount == kWaiters;
    if (all) {
      generation = 1;
      systhread_cond_broadcast(cond);
    }
    systhread_mutex_unlock(mutex);
    if (all) break;
    // Sleeps with the mutex released, so waiters that have not yet counted themselves can take it.
    systhread_sleep(1);
  }
  for (auto &w : waiters) w.join();
  EXPECT_EQ(woken, kWaiters);
}

TEST(SysthreadCondArgs, NullArgumentsAreRefused) {
  EXPECT_EQ(systhread_cond_new(nullptr, 0), -1);
  EXPECT_EQ(systhread_cond_free(nullptr), -1);
  EXPECT_EQ(systhread_cond_wait(nullptr, nullptr), -1);
  EXPECT_EQ(systhread_cond_timedwait(nullptr, nullptr, 1.0), -1);
  EXPECT_EQ(systhread_cond_signal(nullptr), -1);
  EXPECT_EQ(systhread_cond_broadcast(nullptr), -1);
}
