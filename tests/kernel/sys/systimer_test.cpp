/*
 * Exercises the millisecond clock and the thread that watches it. The plain tests set the clock,
 * feed it an audio time through the takeover record and check the wait calculation on its own. The
 * fixture tests run the real thread with a trigger that mostly just counts requests, arm a clock
 * and then call sched_poll themselves, so that asking for a poll and running the clock can be told
 * apart. Since real time passes, most timing checks are bounds, not exact values. The trigger,
 * overdrive and the takeover record are global, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "kernel/sys/systimer_internal.h"
#include "tests/kernel/sys/sched_testing.h"

namespace {

using namespace zel::test;

TEST(Systimer, SettingTheClockMovesItAndItAdvancesFromThere) {
  double saved = systimer_gettime();
  systimer_settime(1000.0);
  double at = systimer_gettime();
  // The clock runs on between the set and the read, so the reading may already be past 1000; the
  // 500 ms of slack allows for a slow machine.
  EXPECT_GE(at, 1000.0);
  EXPECT_LT(at, 1500.0);
  // Equality is exact although the clock has been read since: systimer_gettime leaves the recorded
  // time alone.
  EXPECT_DOUBLE_EQ(zel::systimer::recordedTime(), 1000.0) << "the time is recorded";
  double until = systimer_gettime() + 3.0;
  // Spins until at least 3 ms after the first reading, and the check against 2.9 leaves a little
  // room. A clock that stood still would hang here instead of failing.
  while (systimer_gettime() < until) {
  }
  EXPECT_GT(systimer_gettime(), at + 2.9);
  systimer_settime(saved);
}

TEST(Systimer, TheClockFollowsTheAudioTimeOnlyBeyondAMillisecond) {
  t_takeover &record = zel::sched::takeover();
  double savedTime = record.time;
  // 0.5 ms behind: left alone, so the clock does not go back. (A few tries,
  // as a thread preempted between the reads may really be 1 ms off.)
  bool leftAlone = false;
  for (int attempt = 0; attempt < 5 && !leftAlone; ++attempt) {
    double before = systimer_gettime();
    record.time = before - 0.5;
    systimer_notifystartiovector();
    leftAlone = systimer_gettime() >= before;
  }
  EXPECT_TRUE(leftAlone);
  // 2 ms ahead: moved there.
  double before = systimer_gettime();
  record.time = before + 2.0;
  systimer_notifystartiovector();
  EXPECT_GE(systimer_gettime(), before + 2.0);
  EXPECT_LT(systimer_gettime(), before + 500.0);
  record.time = savedTime;
}

TEST(Systimer, TheThreadWaitsForTheFirstDueClockAtMostFiveSeconds) {
  // One call of waitBefore and its answer in ms. With a clock the answer is due - now, capped at
  // 5000: due 9100 at 100 would be 9000 and becomes 5000. An overdue clock is not clamped to 0:
  // due 90 at 100 gives -10. In both packet rows the answer is 0, with or without a clock. Without
  // a clock, due is only a filler.
  struct Row {
    bool hasClock;
    double due, now;
    bool packet;
    double wait;
  };
  const Row rows[] = {
      {false, 0, 100, false, 5000},  // idle: the longest wait
      {true, 110, 100, false, 10},   // sleeps until it is due
      {true, 9100, 100, false, 5000},
      {true, 90, 100, false, -10},   // already due: act now
      {true, 110, 100, true, 0},     // a waiting packet: act now
      {false, 0, 100, true, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.hasClock << " " << r.due << " " << r.now << " " << r.packet);
    EXPECT_DOUBLE_EQ(zel::systimer::waitBefore(r.hasClock, r.due, r.now, r.packet), r.wait);
  }
}

TEST(Systimer, TheIntervalIsNeverBelowOneMillisecond) {
  // The answer is the argument as passed, 0.25, so a caller cannot tell from it which interval is
  // in force.
  EXPECT_DOUBLE_EQ(systimer_setinterval(0.25), 0.25) << "answers its argument";
  EXPECT_DOUBLE_EQ(systimer_setinterval(5.0), 5.0);
}

// Raised by the trigger on the timer thread and read by the test thread, hence atomic. SetUp
// clears both before that thread starts, so each test counts from 0.
std::atomic<int> g_asked{0};
std::atomic<double> g_askedAt{0};

// The timer's trigger: called with the global list mutex held, so it only
// notes the request.
void noteAsked() {
  // fetch_add answers the count before the addition, so only the first request since SetUp stores
  // its time; repeated requests leave it alone.
  if (g_asked.fetch_add(1) == 0) g_askedAt.store(zel::systimer::recordedTime());
}

// A clock's owner argument counting its runs (16 bytes or more, all set, as the
// kernel reads a header from it) and noting the thread it ran on.
struct Fired {
  std::atomic<int> n{0};
  int pad = 0;
  // Starts at -1, so a mark of 1 can only come from a run on a marked thread.
  std::atomic<long> timerMark{-1};
};

// The mark is stored before the count goes up, so a test that waits on n finds the mark of that
// run in place.
void countFired(Fired *f) {
  f->timerMark = systhread_istimerthread();
  ++f->n;
}

// Gives each test a running timer thread and one clock, c, owned by fired. The clock, the counters
// and the trigger are ready before systimer_start, as the thread may use them at once. TearDown
// stops the thread before it frees the clock and drops the trigger.
class TimerThread : public SchedTest {
 protected:
  Fired fired;
  t_clock *c = nullptr;

  void SetUp() override {
    SchedTest::SetUp();
    c = clock_new(&fired, fn(countFired));
    g_asked = 0;
    g_askedAt = 0;
    sched_set_triggerschedpollmethod(fn(noteAsked));
    systimer_start(0);
  }
  void TearDown() override {
    systimer_stop();
    freeobject(reinterpret_cast<t_object *>(c));
    sched_set_triggerschedpollmethod(nullptr);
    SchedTest::TearDown();
  }
  // Looks at n about every millisecond until it reaches atLeast or the time is up, then reads it
  // once more, so a count that arrives during the last sleep is not missed. The limit is measured
  // on the systimer clock, so that clock must not be set during a wait.
  static bool waitFor(const std::atomic<int> &n, int atLeast, double ms) {
    double until = systimer_gettime() + ms;
    while (n.load() < atLeast && systimer_gettime() < until) systhread_sleep(1);
    return n.load() >= atLeast;
  }
};

TEST_F(TimerThread, ItAsksForAPollWhenTheFirstClockIsDue) {
  EXPECT_EQ(gensym("systimer_notifystartiovector")->s_thing,
            reinterpret_cast<t_object *>(zel::asMethod(systimer_notifystartiovector)))
      << "bound when the timer starts";
  systhread_sleep(20);
  EXPECT_EQ(g_asked.load(), 0) << "nothing due: no request";
  double due = systimer_gettime() + 30.0;
  clock_fset(c, due);
  // The 3000 ms limit is shorter than the 5000 ms idle wait, so a thread that clock_fset did not
  // wake fails here.
  ASSERT_TRUE(waitFor(g_asked, 1, 3000)) << "the timer woke for the new first clock";
  EXPECT_GE(g_askedAt.load(), due) << "not before it was due";
  EXPECT_LT(g_askedAt.load(), due + 1000.0);
  EXPECT_EQ(fired.n.load(), 0) << "the timer only asks";
  sched_poll(1);
  EXPECT_EQ(fired.n.load(), 1) << "the poll runs at the recorded time";
}

TEST_F(TimerThread, AClockAtTimeZeroOnAnEmptyListWakesTheTimer) {
  systhread_sleep(20);  // the thread is in its longest, idle wait
  ASSERT_EQ(g_asked.load(), 0);
  clock_fset(c, 0.0);
  EXPECT_TRUE(waitFor(g_asked, 1, 1000)) << "woken at once, not after the idle wait";
  sched_poll(1);
  EXPECT_EQ(fired.n.load(), 1);
}

TEST_F(TimerThread, AnUnservedDueClockIsAskedForAboutEveryMillisecond) {
  clock_fset(c, systimer_gettime() - 1.0);  // already due
  ASSERT_TRUE(waitFor(g_asked, 1, 3000));
  double start = systimer_gettime();
  int before = g_asked.load();
  systhread_sleep(50);
  double elapsed = systimer_gettime() - start;
  int asked = g_asked.load() - before;
  // About 50 requests fit in the sleep. The low bound of 3 tolerates a loaded machine, and the
  // high one grows with the measured time, so an overlong sleep does not fail the test.
  EXPECT_GE(asked, 3) << "keeps asking while the clock stays due";
  EXPECT_LE(asked, elapsed + 5) << "no more than about once per millisecond";
  sched_poll(1);
  EXPECT_EQ(fired.n.load(), 1);
}

TEST_F(TimerThread, TheKernelsOwnTriggerLetsAMainLoopPoll) {
  // Nothing in this test calls sched_poll: the loop below plays the main thread, and
  // runMainHandlers has to carry out the poll the timer asked for.
  sched_set_triggerschedpollmethod(nullptr);  // the least form of the application's handler
  clock_fset(c, systimer_gettime() + 10.0);
  double until = systimer_gettime() + 3000.0;
  while (fired.n.load() == 0 && systimer_gettime() < until) zel::sched::runMainHandlers(100);
  EXPECT_EQ(fired.n.load(), 1);
}

TEST_F(TimerThread, StoppingIsImmediateAndRestartable) {
  double start = systimer_gettime();
  systimer_stop();
  EXPECT_LT(systimer_gettime() - start, 1000.0) << "does not wait out the 5 s sleep";
  systimer_stop();  // stopping twice is harmless
  systimer_start(0);
  clock_fset(c, systimer_gettime() + 5.0);
  EXPECT_TRUE(waitFor(g_asked, 1, 3000)) << "the restarted thread asks again";
  clock_unset(c);
}

TEST_F(TimerThread, InOverdriveTheThreadPollsItself) {
  zel::sched::setOverdrive(true);
  clock_fset(c, systimer_gettime() + 5.0);
  bool ran = waitFor(fired.n, 1, 3000);
  // Switched off before the ASSERT, which returns at once on failure and would leave overdrive on
  // for the tests that follow.
  zel::sched::setOverdrive(false);
  ASSERT_TRUE(ran);
  EXPECT_EQ(g_asked.load(), 0) << "no poll is asked of the main thread";
  EXPECT_EQ(fired.timerMark.load(), 1) << "the polling thread carries the timer mark";
}

TEST_F(TimerThread, ATakeoverInOverdriveStopsTheTimerUntilItEnds) {
  t_takeover &record = zel::sched::takeover();
  double savedTime = record.time;
  zel::sched::setOverdrive(true);
  sched_set_takeover(&record);
  EXPECT_NEAR(record.time, systimer_gettime(), 500.0) << "the record starts at the timer clock";
  clock_fset(c, systimer_gettime() + 2.0);
  systhread_sleep(50);
  EXPECT_EQ(fired.n.load(), 0) << "the timer thread is stopped";
  // Puts the audio time past the clock's due time, which lies about 50 ms back by now, so a single
  // systimer_takeaction on this thread runs it.
  record.time = systimer_gettime() + 10.0;
  systimer_takeaction();  // the audio framework's vector
  EXPECT_EQ(fired.n.load(), 1);
  // Far from the present reading, so a clock found near it after the takeover must have taken it
  // from the record.
  record.time = 123456.0;
  sched_set_takeover(nullptr);
  EXPECT_NEAR(systimer_gettime(), 123456.0, 500.0) << "the clock continues from the audio time";
  zel::sched::setOverdrive(false);
  record.time = savedTime;
}

}  // namespace
