/*
 * Checks the read-write lock in its normal and lite kinds. A lock is taken on the test's thread
 * and then probed from a short-lived second thread, so the answer does not depend on what a thread
 * may do with a lock it already holds. Tests that hold for both kinds run through a parameterized
 * fixture; those about the spin time use a fixture with a lite lock only. A stress test lets
 * readers and writers compete over two plain fields to show that they exclude each other.
 */
#include <gtest/gtest.h>

#include <atomic>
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

// Limits staged allocation failures to a scope; the destructor clears any that were not used up.
struct FailGuard {
  explicit FailGuard(int n) { zel::sysmem::failNextAllocations(n); }
  ~FailGuard() { zel::sysmem::failNextAllocations(0); }
};

// Runs fn on a fresh thread and returns its result. The join comes before rc is read and before
// the caller's locals can go, so fn may capture by reference. -99 would show a result that was
// never stored.
template <class F>
long onOtherThread(F fn) {
  long rc = -99;
  std::thread t([&] { rc = fn(); });
  t.join();
  return rc;
}

// Whether another thread can take the lock for reading (0) or writing, at
// once; it lets go again straight away.
long tryReadElsewhere(t_systhread_rwlock lock) {
  return onOtherThread([&] {
    long rc = systhread_rwlock_tryrdlock(lock);
    // Released on the thread that took it and before that thread ends, so a probe leaves the lock
    // as it found it.
    if (rc == 0) systhread_rwlock_rdunlock(lock);
    return rc;
  });
}

long tryWriteElsewhere(t_systhread_rwlock lock) {
  return onOtherThread([&] {
    long rc = systhread_rwlock_trywrlock(lock);
    if (rc == 0) systhread_rwlock_wrunlock(lock);
    return rc;
  });
}

}  // namespace

TEST(SysthreadRwlock, UnknownKindIsRefusedAndLeavesOutLock) {
  // The junk value tells an untouched variable from a cleared one: a refused kind must leave it,
  // while a failed allocation sets it to null. The kinds 2 and -1 lie just outside the valid 0 and
  // 1.
  t_systhread_rwlock lock = reinterpret_cast<t_systhread_rwlock>(0x1234);
  EXPECT_EQ(systhread_rwlock_new(&lock, 2), -1);
  EXPECT_EQ(systhread_rwlock_new(&lock, -1), -1);
  EXPECT_EQ(lock, reinterpret_cast<t_systhread_rwlock>(0x1234));
  EXPECT_EQ(systhread_rwlock_new(nullptr, 0), -1);
}

TEST(SysthreadRwlock, FailedAllocationGivesNullLock) {
  for (long kind : {0L, 1L}) {
    SCOPED_TRACE(kind);
    t_systhread_rwlock lock = reinterpret_cast<t_systhread_rwlock>(0x1234);
    LogCapture log;
    {
      FailGuard fail(1);
      EXPECT_EQ(systhread_rwlock_new(&lock, kind), -1);
    }
    EXPECT_EQ(lock, nullptr);
    EXPECT_NE(log.take().find("sysmem_newptr: unable to allocate block of size"),
              std::string::npos);
  }
}

TEST(SysthreadRwlock, NullLockIsRefused) {
  // Must still be 3 at the end: a refused query writes nothing to its output.
  double ms = 3;
  EXPECT_EQ(systhread_rwlock_rdlock(nullptr), -1);
  EXPECT_EQ(systhread_rwlock_tryrdlock(nullptr), -1);
  EXPECT_EQ(systhread_rwlock_rdunlock(nullptr), -1);
  EXPECT_EQ(systhread_rwlock_wrlock(nullptr), -1);
  EXPECT_EQ(systhread_rwlock_trywrlock(nullptr), -1);
  EXPECT_EQ(systhread_rwlock_wrunlock(nullptr), -1);
  EXPECT_EQ(systhread_rwlock_free(nullptr), -1);
  EXPECT_EQ(systhread_rwlock_setspintime(nullptr, 1), -1);
  EXPECT_EQ(systhread_rwlock_getspintime(nullptr, &ms), -1);
  EXPECT_EQ(ms, 3);
}

TEST(SysthreadRwlock, SpinTimeOnlyOnLiteLocks) {
  t_systhread_rwlock plain = nullptr, lite = nullptr;
  ASSERT_EQ(systhread_rwlock_new(&plain, SYSTHREAD_RWLOCK_NORMAL), 0);
  ASSERT_EQ(systhread_rwlock_new(&lite, SYSTHREAD_RWLOCK_LITE), 0);
  // Keeps -1 through both refused calls on the plain lock, and becomes 0, the time a new lite lock
  // starts with, at the first query that succeeds.
  double ms = -1;
  EXPECT_EQ(systhread_rwlock_setspintime(plain, 5), -1);
  EXPECT_EQ(systhread_rwlock_getspintime(plain, &ms), -1);
  EXPECT_EQ(ms, -1);
  EXPECT_EQ(systhread_rwlock_getspintime(lite, &ms), 0);
  EXPECT_EQ(ms, 0);
  EXPECT_EQ(systhread_rwlock_setspintime(lite, 2.5), 0);
  EXPECT_EQ(systhread_rwlock_getspintime(lite, &ms), 0);
  // 2.5 has an exact binary form, so comparing for equality is sound.
  EXPECT_EQ(ms, 2.5);
  EXPECT_EQ(systhread_rwlock_getspintime(lite, nullptr), -1);
  EXPECT_EQ(systhread_rwlock_free(plain), 0);
  EXPECT_EQ(systhread_rwlock_free(lite), 0);
}

// Gives each test a new lock of the kind under test. TearDown expects the free to succeed, so
// tests must let go of everything they took.
class SysthreadRwlockKind : public ::testing::TestWithParam<long> {
 protected:
  void SetUp() override { ASSERT_EQ(systhread_rwlock_new(&lock, GetParam()), 0); }
  void TearDown() override { EXPECT_EQ(systhread_rwlock_free(lock), 0); }
  t_systhread_rwlock lock = nullptr;
};

TEST_P(SysthreadRwlockKind, ReadersShareAndKeepWritersOut) {
  ASSERT_EQ(systhread_rwlock_rdlock(lock), 0);
  EXPECT_EQ(tryReadElsewhere(lock), 0);
  // The try call returns at once, so probing a lock that is held cannot hang the test.
  EXPECT_NE(tryWriteElsewhere(lock), 0);
  EXPECT_EQ(systhread_rwlock_rdunlock(lock), 0);
  // Succeeds only if the second reader's hold was given back as well as this thread's own.
  EXPECT_EQ(tryWriteElsewhere(lock), 0);
}

TEST_P(SysthreadRwlockKind, WriterKeepsEveryoneOut) {
  ASSERT_EQ(systhread_rwlock_wrlock(lock), 0);
  EXPECT_NE(tryReadElsewhere(lock), 0);
  EXPECT_NE(tryWriteElsewhere(lock), 0);
  EXPECT_EQ(systhread_rwlock_wrunlock(lock), 0);
  EXPECT_EQ(tryReadElsewhere(lock), 0);
}

// Writers keep two fields equal; readers must never see them differ, and no
// reader and writer may wait on each other for ever.
TEST_P(SysthreadRwlockKind, ManyReadersAndWritersStayExclusive) {
  constexpr int kWriters = 3;
  constexpr int kReaders = 5;
  constexpr int kWrites = 3000;
  // Plain longs on purpose: nothing but the lock protects them. The atomics below are the values
  // that threads touch without holding it.
  long a = 0, b = 0;
  std::atomic<int> writersLeft{kWriters};
  std::atomic<long> torn{0};
  std::atomic<int> readersIn{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i) {
    // Writers hold back until all five readers have started, so that reads and writes overlap from
    // the beginning.
    threads.emplace_back([&] {
      while (readersIn.load() < kReaders) std::this_thread::yield();
      for (int w = 0; w < kWrites; ++w) {
        ASSERT_EQ(systhread_rwlock_wrlock(lock), 0);
        a++;
        b++;
        systhread_rwlock_wrunlock(lock);
      }
      // Readers loop until this count reaches 0, so the last writer to finish is what ends them.
      writersLeft--;
    });
  }
  for (int i = 0; i < kReaders; ++i) {
    threads.emplace_back([&] {
      readersIn++;
      while (writersLeft.load() > 0) {
        ASSERT_EQ(systhread_rwlock_rdlock(lock), 0);
        // Sees a difference if a writer is between its two increments while the read lock is held.
        if (a != b) torn++;
        systhread_rwlock_rdunlock(lock);
      }
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(torn.load(), 0);
  // 3 writers with 3000 writes each give 9000; a smaller number would mean two writers overlapped
  // and lost an increment.
  EXPECT_EQ(a, (long)kWriters * kWrites);
  EXPECT_EQ(b, a);
}

// Runs each TEST_P above twice, once for each kind.
INSTANTIATE_TEST_SUITE_P(Kinds, SysthreadRwlockKind,
                         ::testing::Values(SYSTHREAD_RWLOCK_NORMAL, SYSTHREAD_RWLOCK_LITE));

class SysthreadLiteRwlock : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(systhread_rwlock_new(&lock, SYSTHREAD_RWLOCK_LITE), 0); }
  void TearDown() override { EXPECT_EQ(systhread_rwlock_free(lock), 0); }
  t_systhread_rwlock lock = nullptr;
};

TEST_F(SysthreadLiteRwlock, ReaderGivesUpAfterSpinTime) {
  ASSERT_EQ(systhread_rwlock_setspintime(lock, 20), 0);
  ASSERT_EQ(systhread_rwlock_wrlock(lock), 0);
  // The lambda has no unlock because the lock must not be obtained: the writer holds it for longer
  // than the reader is willing to spin.
  EXPECT_EQ(onOtherThread([&] { return systhread_rwlock_rdlock(lock); }), -1);
  EXPECT_EQ(systhread_rwlock_wrunlock(lock), 0);
  // The reader that gave up left no count behind.
  EXPECT_EQ(tryWriteElsewhere(lock), 0);
}

TEST_F(SysthreadLiteRwlock, WriterThatGivesUpLeavesLockReleased) {
  ASSERT_EQ(systhread_rwlock_setspintime(lock, 20), 0);
  ASSERT_EQ(systhread_rwlock_rdlock(lock), 0);
  // The main thread's read hold lasts through the whole attempt, so the writer can only run out of
  // time.
  EXPECT_EQ(onOtherThread([&] { return systhread_rwlock_wrlock(lock); }), -1);
  // Readers are not kept out by the writer that left.
  EXPECT_EQ(tryReadElsewhere(lock), 0);
  EXPECT_EQ(systhread_rwlock_rdunlock(lock), 0);
  // The spin time is still set, yet with the last reader gone the writer gets in. It unlocks on
  // its own thread so that TearDown finds the lock free.
  EXPECT_EQ(onOtherThread([&] {
              long rc = systhread_rwlock_wrlock(lock);
              if (rc == 0) systhread_rwlock_wrunlock(lock);
              return rc;
            }),
            0);
}

// A new lite lock has a spin time of 0, which means waiting without limit rather than giving up at
// once.
TEST_F(SysthreadLiteRwlock, WithoutSpinTimeWaitersWaitUntilReleased) {
  ASSERT_EQ(systhread_rwlock_wrlock(lock), 0);
  std::atomic<int> got{0};
  Gate started;
  std::thread reader([&] {
    // The gate opens just before the lock call, not inside it. The sleep in the main thread gives
    // the reader time to get there, so that got == 0 says something.
    started.open();
    if (systhread_rwlock_rdlock(lock) == 0) {
      got = 1;
      systhread_rwlock_rdunlock(lock);
    }
  });
  started.wait();
  systhread_sleep(30);
  EXPECT_EQ(got.load(), 0);
  // The reader can finish only after this release, so it must come before the join.
  systhread_rwlock_wrunlock(lock);
  reader.join();
  EXPECT_EQ(got.load(), 1);
}
