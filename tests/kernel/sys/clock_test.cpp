/*
 * Sets clocks at chosen times, drives the scheduler by passing a made-up time to sched_takepoll(),
 * and checks which clocks fired, in what order and at what time. Most clocks come from the
 * fixture's make() and report through recordFiring() into its Recorder; tests that need other
 * behaviour give a clock its own function. A due clock runs inside the poll, except a main-thread
 * clock, which runs in the next sched_dequeue(). Slop and poll throttle are scheduler settings
 * that outlast a single poll, so changing them affects the polls that follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"

namespace {

using namespace zel::test;

class Clock : public SchedTest {
 protected:
  Recorder rec;
  // Clocks hold the address of their Tagged record, so the records are kept by pointer and do not
  // move as the vector grows. Declared before clocks, so that the holders are destroyed first and
  // no clock outlives its argument.
  std::vector<std::unique_ptr<Tagged>> tags;
  std::vector<std::unique_ptr<ClockHolder>> clocks;

  // The clock belongs to the holder stored in clocks; callers use the returned pointer but do not
  // free it. Without a scheduler argument the clock goes to the global one.
  t_clock *make(const std::string &tag, t_scheduler *s = nullptr) {
    tags.push_back(std::make_unique<Tagged>(Tagged{&rec, tag}));
    t_clock *c = s ? clock_new_withscheduler(tags.back().get(), fn(recordFiring), s)
                   : clock_new(tags.back().get(), fn(recordFiring));
    clocks.push_back(std::make_unique<ClockHolder>(c));
    return c;
  }
};

TEST_F(Clock, EqualTimesFireInTheOrderTheyWereSet) {
  t_clock *late = make("late");
  t_clock *a = make("a");
  t_clock *b = make("b");
  t_clock *c = make("c");
  t_clock *early = make("early");
  clock_fset(late, T(150));
  clock_fset(a, T(100));
  clock_fset(b, T(100));
  clock_fset(c, T(100));
  clock_fset(early, T(50));
  sched_takepoll(1, T(200));
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"early", "a", "b", "c", "late"}));
}

// Many clocks on few distinct times, set, moved and unset in a scrambled
// order: they fire sorted by time, equal times in the order of their last
// setting, and the unset ones not at all.
TEST_F(Clock, ManyClocksSetMovedAndUnsetFireInTimeThenSettingOrder) {
  constexpr int kCount = 600;
  std::vector<t_clock *> all;
  for (int i = 0; i < kCount; ++i) all.push_back(make(std::to_string(i)));
  struct Due {
    // A negative time marks a clock that is not set; the loop below writes -1 again on each unset.
    double at;
    // Running number of the latest clock_fset() on this clock, used to order equal times. Moving a
    // clock gives it a new number, so it goes behind the clocks already set for that time.
    long setting;
  };
  std::vector<Due> due(kCount, Due{-1, 0});
  long setting = 0;
  // A fixed seed makes the scrambled sequence the same in each run, so a failure can be repeated.
  uint32_t r = 12345;
  auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7fff; };
  for (int step = 0; step < 3 * kCount; ++step) {
    int k = (int)(next() % kCount);
    if (next() % 5 == 0) {
      clock_unset(all[k]);
      due[k].at = -1;
    } else {
      // Seven possible times, 0 to 60, for hundreds of clocks: most of the order is decided by the
      // setting number.
      double at = (double)(next() % 7) * 10.0;
      clock_fset(all[k], T(at));
      due[k] = Due{at, ++setting};
    }
  }
  std::vector<int> order;
  for (int k = 0; k < kCount; ++k)
    if (due[k].at >= 0) order.push_back(k);
  std::stable_sort(order.begin(), order.end(), [&due](int a, int b) {
    return due[a].at != due[b].at ? due[a].at < due[b].at : due[a].setting < due[b].setting;
  });
  std::vector<std::string> expected;
  for (int k : order) expected.push_back(std::to_string(k));
  // A clock that was moved must be counted once, so the count equals the number of clocks whose
  // last step was a setting.
  ASSERT_EQ(globalClockCount(), (long)expected.size());
  // One poll would otherwise stop at the throttle, long before the several hundred due clocks have
  // run.
  sched_setpollthrottle(kCount + 1, nullptr);
  sched_takepoll(1, T(100));
  EXPECT_EQ(rec.tags(), expected);
  EXPECT_EQ(globalClockCount(), 0);
}

TEST_F(Clock, SettingASetClockMovesIt) {
  t_clock *c = make("moved");
  t_clock *other = make("other");
  clock_fset(c, T(100));
  clock_fset(other, T(120));
  clock_fset(c, T(300));  // also moves it behind "other"
  sched_takepoll(1, T(200));
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"other"});
  EXPECT_EQ(clock_isset_nolock(c), 1);
  sched_takepoll(1, T(300));
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"other", "moved"}));
  EXPECT_EQ(clock_isset_nolock(c), 0);
  sched_takepoll(1, T(400));
  EXPECT_EQ(rec.firings.size(), 2u) << "a clock fires once per setting";
}

TEST_F(Clock, ALateClockRunsAtItsOwnTimeWithinTheSlop) {
  struct Row {
    double time, offset, poll, expected;
  };
  const Row rows[] = {
      {990, 0, 1000, 990},    // 10 ms late: its own time
      {900, 0, 1000, 1000},   // 100 ms late: the poll's time
      {975, 0, 1000, 1000},   // late by exactly the slop: the poll's time
      {975.5, 0, 1000, 975.5},
      {1000, 0, 1000, 1000},  // on time
      {980, 15, 1000, 980},   // due at 995: runs at the time it asked for
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << row.time << " + " << row.offset << " polled at " << row.poll);
    rec.firings.clear();
    t_clock *c = make("c");
    // Puts each row 10000 ms after the one before, as make() has just added a clock: the first row
    // starts at T(10000). Poll times thus keep rising although the rows use the same numbers.
    double base = T(0) + 10000.0 * (double)clocks.size();
    // Lateness is judged by time plus offset, but the clock runs at time alone: 980 + 15 is due at
    // 995, 5 ms before the poll at 1000, and the function sees 980.
    clock_fset2(c, base + row.time, row.offset);
    sched_takepoll(1, base + row.poll);
    ASSERT_EQ(rec.firings.size(), 1u);
    EXPECT_DOUBLE_EQ(rec.firings[0].time - base, row.expected);
  }
}

TEST_F(Clock, ASlopSetLargerKeepsLaterClocksOnTheirTimes) {
  double old = 0;
  sched_setslop(&old, 200.0);
  EXPECT_DOUBLE_EQ(old, 25.0);
  t_clock *c = make("c");
  // 100 ms late at the poll below. With the usual slop of 25 it would run at T(1000); with 200 it
  // keeps its own T(900).
  clock_fset(c, T(900));
  sched_takepoll(1, T(1000));
  sched_setslop(&old, -1);
  EXPECT_DOUBLE_EQ(old, 200.0) << "-1 only reads";
  sched_setslop(nullptr, 25.0);
  ASSERT_EQ(rec.firings.size(), 1u);
  EXPECT_DOUBLE_EQ(rec.firings[0].time, T(900));
}

TEST_F(Clock, TimesOutOfRangeAreIgnored) {
  const double refused[] = {3.2e10, 4e10, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double t : refused) {
    SCOPED_TRACE(t);
    t_clock *fresh = make("fresh");
    clock_fset(fresh, t);
    EXPECT_EQ(clock_isset_nolock(fresh), 0) << "not set";
    t_clock *set = make("set");
    clock_fset(set, T(100));
    // The two refused settings, one with a bad time and one with a bad offset, must leave the
    // earlier T(100) in force.
    clock_fset(set, t);
    clock_fset2(set, T(100), t);
    EXPECT_EQ(clock_isset_nolock(set), 1) << "keeps its previous state";
  }
  t_clock *edge = make("edge");
  // The time itself is in range, but 3.2e10 - 10 + 20 lies 10 past the limit.
  clock_fset2(edge, 3.2e10 - 10, 20);
  EXPECT_EQ(clock_isset_nolock(edge), 0) << "the due time counts";
  sched_takepoll(1, T(100));
  // One kept clock for each of the four refused values; the fresh clocks and the edge clock were
  // not set.
  EXPECT_EQ(rec.firings.size(), 4u) << "each kept clock still fires at its old time";
}

TEST_F(Clock, OnePollRunsAtMostTheThrottlesNumberOfClocks) {
  // Due from T(10) to T(10.99), so the first poll at T(100) finds all 100 due and only the
  // throttle spreads them: 40, 40, 20.
  for (int i = 0; i < 100; ++i) clock_fset(make("c" + std::to_string(i)), T(10 + i * 0.01));
  std::vector<size_t> perPoll;
  for (int poll = 0; poll < 4; ++poll) {
    size_t before = rec.firings.size();
    sched_takepoll(1, T(100 + poll));
    perPoll.push_back(rec.firings.size() - before);
  }
  EXPECT_EQ(perPoll, (std::vector<size_t>{40, 40, 20, 0}));
  EXPECT_EQ(rec.firings[40].tag, "c40") << "the rest run in order in later polls";

  long old = 0;
  // Both the return value and the out parameter give the throttle as it was before the call.
  EXPECT_EQ(sched_setpollthrottle(5, &old), 40);
  EXPECT_EQ(old, 40);
  EXPECT_EQ(sched_setpollthrottle(-1, nullptr), 5) << "-1 only reads";
  for (int i = 0; i < 7; ++i) clock_fset(make("d"), T(200));
  size_t before = rec.firings.size();
  sched_takepoll(1, T(300));
  EXPECT_EQ(rec.firings.size() - before, 5u);
  sched_setpollthrottle(40, nullptr);
  // Runs the two clocks left over from the seven after the throttled poll took five.
  sched_takepoll(1, T(301));
}

// A clock that sets others from inside its own function.
struct Chain {
  Clock *test;
  t_clock *delayInt;
  t_clock *delayFloat;
};

// Called from inside a poll, with the current time at T(1000). The integer delay is raised to 0
// and gives T(1000); the float delay is taken as it is and gives T(995), so the float clock comes
// first.
void setOthers(Chain *chain) {
  clock_delay(chain->delayInt, -5);
  clock_fdelay(chain->delayFloat, -5);
}

TEST_F(Clock, NegativeDelaysFireAtTheNextPass) {
  t_clock *delayInt = make("int");
  t_clock *delayFloat = make("float");
  Chain chain{this, delayInt, delayFloat};
  ClockHolder first(clock_new(&chain, fn(setOthers)));
  clock_fset(first, T(1000));
  sched_takepoll(1, T(1000));
  ASSERT_EQ(rec.firings.size(), 2u) << "both run in the same poll";
  EXPECT_EQ(rec.firings[0].tag, "float") << "due 5 ms earlier";
  EXPECT_DOUBLE_EQ(rec.firings[0].time, T(995)) << "runs at the time it asked for";
  EXPECT_EQ(rec.firings[1].tag, "int");
  EXPECT_DOUBLE_EQ(rec.firings[1].time, T(1000)) << "an integer delay below 1 counts as 0";
}

TEST_F(Clock, AClockRunsInsideASchedulerContextForItsOwner) {
  t_clock *c = make("c");
  clock_fset(c, T(10));
  sched_takepoll(1, T(10));
  ASSERT_EQ(rec.firings.size(), 1u);
  EXPECT_EQ(rec.firings[0].contextClass, EVENTCONTEXT_CLASS_SCHEDULER);
  // The context object is the clock's argument, here the Tagged record. It is compared by address
  // and is not a real object.
  EXPECT_EQ(rec.firings[0].contextObject, reinterpret_cast<t_object *>(tags.back().get()));
  EXPECT_EQ(eventcontext_get(), nullptr) << "closed again";
}

TEST_F(Clock, UnsetClocksDoNotFire) {
  t_clock *c = make("c");
  clock_fset(c, T(10));
  clock_unset(c);
  clock_unset(c);  // unsetting twice is harmless
  EXPECT_EQ(clock_isset_nolock(c), 0);
  sched_takepoll(1, T(20));
  EXPECT_TRUE(rec.firings.empty());
}

TEST_F(Clock, AMainThreadClockSetsItsQueueElementInstead) {
  t_clock *c = make("main");
  // From here on a due clock has its function run by the queue, so the firing shows up in
  // sched_dequeue() and with the queue's context class.
  clock_set_mainthread(c, 1);
  clock_fset(c, T(10));
  sched_takepoll(1, T(10));
  EXPECT_TRUE(rec.firings.empty()) << "nothing runs inside the poll";
  sched_dequeue();
  ASSERT_EQ(rec.firings.size(), 1u);
  EXPECT_EQ(rec.firings[0].contextClass, EVENTCONTEXT_CLASS_QUEUE);

  // Unsetting the clock also takes back its pending element.
  clock_fset(c, T(20));
  // The poll has already taken the clock as due and left its element waiting, so the unset that
  // follows must reach the element as well as the clock.
  sched_takepoll(1, T(20));
  clock_unset(c);
  sched_dequeue();
  EXPECT_EQ(rec.firings.size(), 1u);

  clock_set_mainthread(c, 0);
  clock_fset(c, T(30));
  sched_takepoll(1, T(30));
  ASSERT_EQ(rec.firings.size(), 2u) << "back to running in the poll";
  EXPECT_EQ(rec.firings[1].contextClass, EVENTCONTEXT_CLASS_SCHEDULER);
}

// A clock argument that is not an object (16 bytes, as a header is read).
struct Counter {
  long calls = 0;
  long spare = 0;
};

void count(Counter *c) { ++c->calls; }

TEST_F(Clock, FreeingTheOwnerPurgesItsClocks) {
  t_object *owner = newOwner();
  Counter counter;
  // The unary plus turns the lambda into a plain function pointer, which fn() can take. This clock
  // needs no clock_setowner(), because its argument is the owner itself.
  ClockHolder byOwner(clock_new(owner, fn(+[](t_object *) { ADD_FAILURE() << "ran"; })));
  // A clock on a helper record, tied to the object explicitly.
  ClockHolder byHelper(clock_new(&counter, fn(count)));
  clock_setowner(byHelper, owner);
  clock_fset(byOwner, T(10));
  clock_fset(byHelper, T(10));
  // Both clocks are still set at this point. Freeing the owner unsets them but leaves the clock
  // records to their holders, which is why they can be queried afterwards.
  freeobject(owner);
  EXPECT_EQ(clock_isset_nolock(byOwner), 0);
  EXPECT_EQ(clock_isset_nolock(byHelper), 0);
  sched_takepoll(1, T(20));
  EXPECT_EQ(counter.calls, 0);
}

TEST_F(Clock, AnOwnerGetsAStoreForItsPurgeMark) {
  auto *owner = static_cast<t_object *>(object_alloc(ownerClass()));
  ASSERT_EQ(object_obex_get(owner), nullptr) << "made without an extension store";
  // Creating a clock for an object gives it a store if it has none, since the mark that triggers
  // the purge on free is kept there.
  ClockHolder c(clock_new(owner, fn(+[](t_object *) { ADD_FAILURE() << "ran"; })));
  EXPECT_NE(object_obex_get(owner), nullptr);
  clock_fset(c, T(10));
  freeobject(owner);
  EXPECT_EQ(clock_isset_nolock(c), 0);
}

TEST_F(Clock, AnOwnerWithoutThePurgeMarkKeepsItsClocks) {
  t_object *owner = newOwner();
  Counter counter;
  ClockHolder helper(clock_new(&counter, fn(count)));
  clock_setowner(helper, owner);
  // Clearing the mark by hand turns off the purge. The clock may still fire after the owner is
  // freed because its argument is the counter, which is still alive.
  EXPECT_EQ(object_obex_needsschedpurge_set(owner, 0), 0);
  clock_fset(helper, T(10));
  freeobject(owner);
  EXPECT_EQ(clock_isset_nolock(helper), 1);
  sched_takepoll(1, T(10));
  EXPECT_EQ(counter.calls, 1);
}

TEST_F(Clock, ThePurgeMarkNeedsAnExtensionStore) {
  t_class *bare = class_new("clocktest_bare", nullptr, nullptr, 3 * sizeof(void *), nullptr, 0);
  // An object of this class cannot take an extension store, so setting the mark fails with -1, the
  // same answer as for a null object.
  bare->short_header = 1;
  auto *x = static_cast<t_object *>(object_alloc(bare));
  EXPECT_EQ(object_obex_needsschedpurge_set(x, 1), -1);
  EXPECT_EQ(object_obex_needsschedpurge_set(nullptr, 1), -1);
  freeobject(x);
  class_free(bare);
}

TEST_F(Clock, TimeReadsBetweenPollsHoldStillAndNeverGoBack) {
  sched_takepoll(1, T(5000));
  double first = 0, again = 0, later = 0;
  double start = systimer_gettime();
  clock_getftime(&first);
  // Spins for 1 ms of real time, which is below the 2 ms step, so the second reading should repeat
  // the first.
  while (systimer_gettime() < start + 1.0) {
  }
  clock_getftime(&again);
  // The thread may have been held up for longer than the step, in which case a changed reading is
  // correct and the comparison is left out.
  if (systimer_gettime() - start < 2.0) {
    EXPECT_EQ(first, again) << "steps of 2 ms or less are not handed out";
  }
  systhread_sleep(10);
  clock_getftime(&later);
  EXPECT_GT(later, first + 2.0);
  // A wide upper bound: the reading must follow real time from the first one, but a slow machine
  // may stretch the 10 ms sleep considerably.
  EXPECT_LT(later, first + 2000.0);
  EXPECT_DOUBLE_EQ(clock_returntime(), later) << "within 2 ms of the last answer";
  EXPECT_EQ(sched_isinpoll(), 0);
}

TEST_F(Clock, InsideAPollTheTimeIsThePollsTime) {
  struct Seen {
    double time = 0;
    long inPoll = 0;
  } seen;
  ClockHolder c(clock_new(&seen, fn(+[](Seen *s) {
    scheduler_gettime(scheduler_getglobal(), &s->time);
    s->inPoll = sched_isinpoll();
  })));
  clock_fset(c, T(100));
  // The clock is 50 ms late, so its own time and the poll's differ, and the reading shows which of
  // them scheduler_gettime() gives inside a poll.
  sched_takepoll(1, T(150));
  EXPECT_DOUBLE_EQ(seen.time, T(150));
  EXPECT_EQ(seen.inPoll, 1);
}

TEST_F(Clock, AStoppedSchedulerDropsItsClocksUntilRestarted) {
  TestConsole console;
  t_clock *before = make("before");
  clock_fset(before, T(10));
  sched_stop();
  sched_stop();  // a second stop does nothing more
  t_clock *during = make("during");
  clock_fset(during, T(10));
  // While stopped, setting a clock still marks it as set, so this answer does not promise a
  // firing: neither the poll below nor the one after the restart runs it.
  EXPECT_EQ(clock_isset_nolock(during), 1) << "setting succeeds";
  sched_takepoll(1, T(20));
  EXPECT_TRUE(rec.firings.empty());
  sched_restart();
  sched_takepoll(1, T(30));
  EXPECT_TRUE(rec.firings.empty()) << "dropped clocks stay dropped";
  t_clock *after = make("after");
  clock_fset(after, T(40));
  sched_takepoll(1, T(40));
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"after"});
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u) << "one alert for the stops";
  EXPECT_EQ(lines[0].text, "Choose Resume to restart the scheduler.");
  // Marks of dropped clocks are left as they were; unsetting them is safe.
  clock_unset(before);
  clock_unset(during);
}

TEST_F(Clock, AClockFunctionRunsWithNoListOrQueueLockHeld) {
  struct Probe {
    t_clock *other = nullptr;
    t_qelem *q = nullptr;
    bool free = false;
  } probe;
  ClockHolder other(clock_new(&probe, fn(+[](Probe *) {})));
  probe.other = other;
  probe.q = qelem_new(&probe, fn(+[](Probe *) {}));
  ClockHolder c(clock_new(&probe, fn(+[](Probe *p) {
    // If the scheduler kept its list or queue lock while calling a clock function, the second
    // thread would block on one of these four calls and free would stay false. It also stays false
    // if the clock does not run at all.
    p->free = anotherThreadCan([p] {
      // A delay of 1e6 ms keeps the other clock from coming due during the poll.
      clock_fdelay(p->other, 1e6);
      clock_unset(p->other);
      qelem_set(p->q);
      qelem_unset(p->q);
    });
  })));
  clock_fset(c, T(10));
  sched_takepoll(1, T(10));
  EXPECT_TRUE(probe.free) << "the other thread was blocked";
  qelem_free(probe.q);
}

TEST_F(Clock, APollFindingTheCriticalRegionHeldIsSkipped) {
  t_clock *c = make("c");
  clock_fset(c, T(10));
  struct Hold {
    // Handshake with the thread below: it sets 1 once it holds the region, and the test sets 2 to
    // let it go.
    std::atomic<int> stage{0};
  } hold;
  t_systhread t = nullptr;
  systhread_create(
      [](void *arg) -> void * {
        auto *h = static_cast<Hold *>(arg);
        critical_enter(nullptr);  // the global region is the scheduler's
        h->stage = 1;
        while (h->stage.load() != 2) systhread_sleep(1);
        critical_exit(nullptr);
        return nullptr;
      },
      &hold, 0, 0, 0, &t);
  while (hold.stage.load() != 1) systhread_sleep(1);
  // Confirms that the region the other thread entered through a null argument is the one the
  // global scheduler's timer uses; otherwise the poll below would not be blocked.
  EXPECT_EQ(critical_tryenter(scheduler_get_timer_critical(scheduler_getglobal())), EBUSY);
  sched_takepoll(1, T(20));
  EXPECT_TRUE(rec.firings.empty()) << "skipped, not queued";
  hold.stage = 2;
  systhread_join(t, nullptr);
  // Releasing the region does not make up for the skipped poll. The clock stays set and fires at
  // the next call.
  EXPECT_TRUE(rec.firings.empty());
  sched_takepoll(1, T(20));
  EXPECT_EQ(rec.firings.size(), 1u);
}

TEST_F(Clock, TheDumpListsTheGlobalClocks) {
  TestConsole console;
  t_clock *a = make("a");
  t_clock *b = make("b");
  clock_fset(a, T(5));
  // The dump shows the due time first and then the time asked for: 7 + 1.5 gives 8.50 followed by
  // 7.00. For a clock without an offset both columns are equal.
  clock_fset2(b, T(7), 1.5);
  sched_takedump();
  auto lines = console.take();
  // One heading with the current time and one line for each of the two clocks.
  ASSERT_EQ(lines.size(), 3u);
  char expected[64];
  std::snprintf(expected, sizeof expected, "time %.4f", T(0));
  EXPECT_EQ(lines[0].text, expected);
  std::snprintf(expected, sizeof expected, "%3ld: t %8.2f %8.2f", 1L, T(5), T(5));
  EXPECT_EQ(lines[1].text, expected);
  std::snprintf(expected, sizeof expected, "%3ld: t %8.2f %8.2f", 2L, T(8.5), T(7));
  EXPECT_EQ(lines[2].text, expected);
  clock_unset(a);
  clock_unset(b);
}

}  // namespace
