/*
 * Checks thread creation, joining, sleeping, naming, priorities, realtime scheduling and stack
 * bounds. Most tests start a SysThread whose lambda writes into locals of the test; the join,
 * explicit or in the destructor, comes before those locals are read. A Gate holds threads at a
 * known point where a test depends on order. Anything that changes scheduling runs on a thread of
 * its own, so the policy of the thread running the tests stays as it was. Where SCHED_FIFO is not
 * permitted, the tests that need it are skipped.
 */
#include "zel/systhread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "kernel/sys/systhread_internal.h"
#include "tests/kernel/sys/systhread_testing.h"
#include "tests/support/log_capture.h"

using zel::test::asResult;
using zel::test::Gate;
using zel::test::LogCapture;
using zel::test::SysThread;

namespace {

using Clock = std::chrono::steady_clock;

// The cast drops fractions: 49999.9 microseconds read as 49999, so a wait that ends slightly early
// is not rounded up into passing.
long elapsedMicros(Clock::time_point since) {
  return (long)std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count();
}

// Keeps staged allocation failures within a scope by resetting the count on the way out.
struct FailGuard {
  explicit FailGuard(int n) { zel::sysmem::failNextAllocations(n); }
  ~FailGuard() { zel::sysmem::failNextAllocations(0); }
};

// Must run on the thread being asked about. Pass null when only the policy matters.
int policyOfSelf(int *priority) {
  int policy;
  sched_param p;
  pthread_getschedparam(pthread_self(), &policy, &p);
  if (priority) *priority = p.sched_priority;
  return policy;
}

// Puts the calling thread under SCHED_FIFO at `priority`; false when the
// system does not permit it.
bool enterFifo(int priority) {
  sched_param p{};
  p.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

}  // namespace

TEST(Systhread, JoinGivesLowBitsOfEntryResult) {
  int seen = 0;
  SysThread t([&] {
    seen = 1;
    // The join reports an unsigned, so only the low 32 bits survive: 0x700000042 loses the 7 above
    // them and arrives as 0x42.
    return reinterpret_cast<void *>((uintptr_t)0x700000042ULL);
  });
  EXPECT_EQ(t.join(), 0x42u);
  EXPECT_EQ(seen, 1);
}

TEST(Systhread, ExitEndsThreadWithStatus) {
  SysThread t([] {
    systhread_exit(7);
    // Reached only if systhread_exit came back, in which case the join would give 99 instead of 7.
    return asResult(99);
  });
  EXPECT_EQ(t.join(), 7u);
}

TEST(Systhread, NullArgumentsAreRefused) {
  t_systhread t = nullptr;
  EXPECT_EQ(systhread_create(nullptr, nullptr, 0, 0, 0, &t), -1);
  EXPECT_EQ(t, nullptr);
  // Must stay 5, since refused joins do not touch the result.
  unsigned r = 5;
  EXPECT_EQ(systhread_join(nullptr, &r), -1);
  EXPECT_EQ(systhread_timedjoin(nullptr, &r, 10), -1);
  EXPECT_EQ(r, 5u);
  EXPECT_EQ(systhread_detach(nullptr), -1);
}

TEST(Systhread, StartRecordFailureStartsNothing) {
  std::atomic<int> ran{0};
  t_systhread t = nullptr;
  LogCapture log;
  {
    FailGuard fail(1);
    EXPECT_EQ(systhread_create([](void *p) -> void * {
                static_cast<std::atomic<int> *>(p)->store(1);
                return nullptr;
              }, &ran, 0, 0, 0, &t),
              -1);
  }
  EXPECT_NE(log.take().find("sysmem_newptr: unable to allocate block of size"), std::string::npos);
  EXPECT_EQ(t, nullptr);
  // Gives a thread that was started by mistake time to set ran before it is checked.
  systhread_sleep(20);
  EXPECT_EQ(ran.load(), 0);
}

TEST(Systhread, ThreadWithoutOutHandleStillRuns) {
  // Static because no handle exists to join with: the thread may still be inside open() when the
  // test returns, and locals would be gone by then. It also lets the lambda do without captures,
  // which it needs to convert to a plain function pointer.
  static std::atomic<int> ran{0};
  static Gate done;
  ASSERT_EQ(systhread_create([](void *) -> void * {
              ran.store(1);
              done.open();
              return nullptr;
            }, nullptr, 0, 0, 0, nullptr),
            0);
  done.wait();
  EXPECT_EQ(ran.load(), 1);
}

TEST(Systhread, TimedJoinOfEndedThreadAnswersAtOnce) {
  Gate ended;
  SysThread t([&] {
    ended.open();
    return asResult(11);
  });
  ended.wait();
  // Give the thread time to finish returning; with 0 ms any wait would fail.
  unsigned r = 0;
  // The gate opens before the lambda returns, so the first polls may be too early. Up to 200 tries
  // with 5 ms between them allow about a second for the thread to end.
  long rc = SYSTHREAD_TIMEDOUT;
  for (int i = 0; i < 200 && rc == SYSTHREAD_TIMEDOUT; ++i) {
    rc = systhread_timedjoin(t.handle(), &r, 0);
    if (rc == SYSTHREAD_TIMEDOUT) systhread_sleep(5);
  }
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(r, 11u);
  // The timed join already used up the handle; without this the destructor would join a second
  // time.
  t.forget();
}

TEST(Systhread, TimedJoinOfRunningThreadTimesOutAndLeavesItJoinable) {
  Gate release;
  std::atomic<int> finished{0};
  SysThread t([&] {
    release.wait();
    finished.store(1);
    return asResult(23);
  });
  // Must survive both timeouts unchanged, as there is no result to report yet.
  unsigned r = 77;
  auto start = Clock::now();
  EXPECT_EQ(systhread_timedjoin(t.handle(), &r, 50), SYSTHREAD_TIMEDOUT);
  EXPECT_GE(elapsedMicros(start), 50000);
  EXPECT_EQ(r, 77u);
  // A negative time also ends in a timeout, not in an error or an endless wait.
  EXPECT_EQ(systhread_timedjoin(t.handle(), &r, -10), SYSTHREAD_TIMEDOUT);
  EXPECT_EQ(finished.load(), 0);
  release.open();
  // Neither timeout may have used up the handle, so an ordinary join still gets the result.
  EXPECT_EQ(t.join(), 23u);
  EXPECT_EQ(finished.load(), 1);
}

TEST(Systhread, TimedJoinOfThreadEndingInTimeGivesResult) {
  Gate release;
  SysThread t([&] {
    release.wait();
    systhread_sleep(10);
    return asResult(5);
  });
  release.open();
  unsigned r = 0;
  // The limit is far above the 10 ms the thread sleeps, so only a join that fails to notice the
  // end would run into it.
  EXPECT_EQ(systhread_timedjoin(t.handle(), &r, 10000), 0);
  EXPECT_EQ(r, 5u);
  t.forget();
}

TEST(Systhread, SleepTakesMillisecondsOrNegativeMicroseconds) {
  struct Row {
    long arg;
    // A positive argument counts milliseconds and a negative one microseconds: 3 means at least
    // 3000 µs, -500 at least 500 µs. No upper bound is checked, since sleeps may run long.
    long minMicros;
  } rows[] = {{0, 0}, {-500, 500}, {-1, 1}, {3, 3000}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.arg);
    auto start = Clock::now();
    systhread_sleep(row.arg);
    EXPECT_GE(elapsedMicros(start), row.minMicros);
  }
}

TEST(Systhread, SelfAndEqualNameTheSameThread) {
  t_systhread inside = nullptr;
  SysThread t([&] {
    inside = systhread_self();
    return nullptr;
  });
  // Copied before the join, because join() clears the handle stored in the SysThread.
  t_systhread handle = t.handle();
  t.join();
  EXPECT_TRUE(systhread_equal(inside, handle));
  EXPECT_TRUE(systhread_equal(systhread_self(), systhread_self()));
  EXPECT_FALSE(systhread_equal(systhread_self(), handle));
  EXPECT_FALSE(systhread_equal(nullptr, handle));
}

TEST(Systhread, SetNameKeepsFifteenCharacters) {
  char got[32] = {0};
  SysThread t([&] {
    // Linux thread names hold 16 bytes including the terminator, which leaves 15: the text is cut
    // right after the hyphen.
    systhread_set_name("backgroundtask-worker");
    pthread_getname_np(pthread_self(), got, sizeof got);
    return nullptr;
  });
  t.join();
  EXPECT_STREQ(got, "backgroundtask-");
}

TEST(Systhread, NewThreadsFlushDenormals) {
  // The SSE control register belongs to each thread, so it is read inside the new one. 0x8000
  // flushes denormal results to zero and 0x0040 treats denormal inputs as zero; both bits must be
  // set.
  SysThread t([] { return asResult((long)(_mm_getcsr() & 0x8040)); });
  EXPECT_EQ(t.join(), 0x8040u);
}

// Maps -30..30 onto min..max, clamping first and dropping fractions. For 15 on 1..99: 45/60 of 98
// is 73.5, plus 1 is 74.5, which gives 74. Out-of-range values such as 100 count as 30.
TEST(SysthreadPriority, PortableScaleMapsLinearlyOntoPolicyRange) {
  struct Row {
    long portable;
    int min, max, platform;
  } rows[] = {
      {-30, 1, 99, 1}, {30, 1, 99, 99}, {0, 1, 99, 50}, {15, 1, 99, 74},
      {100, 1, 99, 99}, {-100, 1, 99, 1}, {0, 0, 0, 0}, {30, 0, 0, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.portable);
    EXPECT_EQ(zel::systhread::portableToPlatformPriority(row.portable, row.min, row.max),
              row.platform);
  }
  EXPECT_EQ(zel::systhread::platformToPortablePriority(1, 1, 99), -30);
  EXPECT_EQ(zel::systhread::platformToPortablePriority(99, 1, 99), 30);
  EXPECT_EQ(zel::systhread::platformToPortablePriority(50, 1, 99), 0);
  // A policy without a range answers the middle instead of dividing by 0.
  EXPECT_EQ(zel::systhread::platformToPortablePriority(0, 0, 0), 0);
}

TEST(SysthreadPriority, RoundTripStaysWithinTruncation) {
  for (long p = -30; p <= 30; ++p) {
    SCOPED_TRACE(p);
    int platform = zel::systhread::portableToPlatformPriority(p, 1, 99);
    long back = zel::systhread::platformToPortablePriority(platform, 1, 99);
    // Fractions are dropped in both directions, so one step may be lost: 15 becomes 74, and 73/98
    // of 60 less 30 is 14.69, which comes back as 14.
    EXPECT_LE(std::labs(back - p), 1);
  }
}

// SCHED_OTHER has no range of static priorities on Linux, so setting one reports success, changes
// nothing and reads back as the middle, 0.
TEST(SysthreadPriority, NormalPolicyIsLeftAlone) {
  int before = -1, after = -1;
  int policy = -1;
  long got = -99;
  SysThread t([&] {
    policyOfSelf(&before);
    EXPECT_EQ(systhread_setpriority(systhread_self(), 30), 0);
    policy = policyOfSelf(&after);
    got = systhread_getpriority(systhread_self());
    return nullptr;
  });
  t.join();
  EXPECT_EQ(policy, SCHED_OTHER);
  EXPECT_EQ(before, after);
  EXPECT_EQ(got, 0);
}

TEST(SysthreadPriority, ThreadsUnderFifoTakeTheirPortablePriority) {
  int childHigh = -1, childLow = -1, childDefault = -1;
  long childGot = -99;
  bool fifo = false;
  // The children are locals of this lambda, so their destructors join them before the parent ends.
  // Once the parent is joined, the values they wrote are complete.
  SysThread parent([&] {
    fifo = enterFifo(10);
    if (!fifo) return nullptr;
    // New threads inherit the policy; the start record's priority applies.
    SysThread high([&] {
      policyOfSelf(&childHigh);
      childGot = systhread_getpriority(systhread_self());
      return nullptr;
    }, 30);
    SysThread low([&] { policyOfSelf(&childLow); return nullptr; }, -30);
    // Priority 0 keeps what the thread inherited: the result is the parent's 10, not the 50 that 0
    // maps to on a 1..99 scale.
    SysThread plain([&] { policyOfSelf(&childDefault); return nullptr; }, 0);
    return nullptr;
  });
  parent.join();
  // Checked out here because GTEST_SKIP has to return from the test body, not from a thread's
  // lambda.
  if (!fifo) GTEST_SKIP() << "SCHED_FIFO is not permitted here";
  EXPECT_EQ(childHigh, sched_get_priority_max(SCHED_FIFO));
  EXPECT_EQ(childGot, 30);
  EXPECT_EQ(childLow, sched_get_priority_min(SCHED_FIFO));
  EXPECT_EQ(childDefault, 10);
}

TEST(SysthreadPriority, SetThenGetRoundTripsUnderFifo) {
  bool fifo = false;
  long got[61];
  SysThread t([&] {
    fifo = enterFifo(1);
    if (!fifo) return nullptr;
    for (long p = -30; p <= 30; ++p) {
      systhread_setpriority(systhread_self(), p);
      // Shifts -30..30 to the indexes 0..60 of the 61 entries. The array is filled only under
      // FIFO, and the skip below comes before it is read.
      got[p + 30] = systhread_getpriority(systhread_self());
    }
    return nullptr;
  });
  t.join();
  if (!fifo) GTEST_SKIP() << "SCHED_FIFO is not permitted here";
  for (long p = -30; p <= 30; ++p) {
    SCOPED_TRACE(p);
    EXPECT_LE(std::labs(got[p + 30] - p), 1);
  }
}

// Fractions of a nanosecond are dropped, so 0.0000015 ms, or 1.5 ns, gives 1. Negative values and
// NaN give 0. 1e300 is held at 2^64 - 2048, the largest double that still fits 64 bits.
TEST(SysthreadRealtime, MillisecondsToNanoseconds) {
  struct Row {
    double ms;
    t_atom_ulong ns;
  } rows[] = {
      {1.0, 1000000ULL}, {0.2, 200000ULL}, {1.5, 1500000ULL}, {0.0, 0ULL},
      {-3.0, 0ULL}, {NAN, 0ULL}, {0.0000015, 1ULL}, {1e300, 18446744073709549568ULL},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.ms);
    EXPECT_EQ(milliseconds_to_nanoseconds(row.ms), row.ns);
  }
}

TEST(SysthreadRealtime, SetRealtimeUsesFifoWherePermitted) {
  bool permitted = false;
  // Finds out on a throwaway thread whether FIFO is permitted, so that the second thread starts
  // with its policy unchanged.
  SysThread probe([&] {
    permitted = enterFifo(1);
    return nullptr;
  });
  probe.join();
  long rc = -99;
  int policy = -1;
  SysThread t([&] {
    rc = mach_set_realtime(milliseconds_to_nanoseconds(1.0), milliseconds_to_nanoseconds(0.2),
                           milliseconds_to_nanoseconds(1.0));
    policy = policyOfSelf(nullptr);
    return nullptr;
  });
  t.join();
  // Success is reported either way; only the policy shows whether the request took effect.
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(policy, permitted ? SCHED_FIFO : SCHED_OTHER);
}

TEST(SysthreadStack, BoundsHoldTheCallersFrame) {
  // Takes the address of a local in its own frame, which must lie strictly between the two ends.
  // It runs on the main thread and on a created one.
  auto check = [] {
    zel::systhread::StackBounds b;
    EXPECT_TRUE(zel::systhread::currentStackBounds(&b));
    char local = 0;
    EXPECT_GT(b.size, 0u);
    EXPECT_LT(b.low, &local);
    EXPECT_GT(b.low + b.size, &local);
    return b.size;
  };
  size_t mainSize = check();
  rlimit lim;
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &lim), 0);
  // The platform leaves out the few pages above the program's first frame.
  size_t limit = lim.rlim_cur == RLIM_INFINITY ? (size_t)8 << 20 : (size_t)lim.rlim_cur;
  EXPECT_LE(mainSize, limit);
  // 65536 bytes is the slack for what the platform leaves out. With no limit set, the size is
  // measured against 8 << 20, that is 8388608 bytes.
  EXPECT_GT(mainSize, limit - 65536);
  SysThread t([&] { check(); return nullptr; });
  EXPECT_FALSE(zel::systhread::currentStackBounds(nullptr));
}
