/*
 * Checks schedulers and the clocks set on them: the one global scheduler, private ones run by
 * hand, and private ones chained so that the global poll fires their clocks. A typical test makes
 * a scheduler and a tagged clock through the fixture, sets the clock, moves time on with
 * sched_takepoll or scheduler_run, and reads the firings from the recorder. The takeover record,
 * the stop-key state and the hooks outlive a test, so tests that change them put values back by
 * hand. The later tests cover the audio takeover, thread marks, the stop keys, closing, and the
 * report of suspension.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kernel/sys/critical_internal.h"
#include "tests/kernel/sys/sched_testing.h"

namespace {

using namespace zel::test;

// A private scheduler freed when the test ends, so that the time rules of
// the plain set-up hold again for the next test.
struct SchedulerHolder {
  t_scheduler *s = scheduler_new();
  ~SchedulerHolder() {
    if (s) object_free(s);
  }
  // Lets a holder be passed where a scheduler pointer is wanted; the holder still owns the
  // scheduler.
  operator t_scheduler *() const { return s; }
};

class Scheduler : public SchedTest {
 protected:
  // Declared before the clocks, so that clocks go before their schedulers.
  std::vector<std::unique_ptr<SchedulerHolder>> schedulers;
  Recorder rec;
  // Each clock points at its tag and each tag at rec, so both are declared before the clocks and
  // outlive them. Tags are held by pointer so that their addresses stay the same when the vector
  // grows.
  std::vector<std::unique_ptr<Tagged>> tags;
  std::vector<std::unique_ptr<ClockHolder>> clocks;

  // The fixture owns the result, so a test must not free it; tests that free a scheduler
  // themselves call scheduler_new directly.
  t_scheduler *newScheduler() {
    schedulers.push_back(std::make_unique<SchedulerHolder>());
    return schedulers.back()->s;
  }

  // The clock's argument is its own tag, so a firing is recorded in rec under that name. The clock
  // is not set yet, and the fixture frees it.
  t_clock *make(const std::string &tag, t_scheduler *s) {
    tags.push_back(std::make_unique<Tagged>(Tagged{&rec, tag}));
    clocks.push_back(
        std::make_unique<ClockHolder>(clock_new_withscheduler(tags.back().get(), fn(recordFiring), s)));
    return *clocks.back();
  }
};

TEST_F(Scheduler, ThereIsOneGlobalSchedulerChainedToItself) {
  t_scheduler *g = scheduler_getglobal();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(scheduler_get(), g);
  EXPECT_EQ(g->s_chained.load(), 1);
  EXPECT_EQ(zel::critical::global(), g->s_critical) << "its region is the global region";
  EXPECT_EQ(scheduler_get_timer_critical(g), g->s_critical);
  EXPECT_EQ(object_classname(g), gensym("scheduler"));
}

TEST_F(Scheduler, NewSchedulersAreCountedAndNotChained) {
  long before = zel::sched::schedulerCount();
  long chainedBefore = zel::sched::chainedCount();
  {
    // The inner scope frees the scheduler while it is still chained, so freeing alone must bring
    // both counts back.
    SchedulerHolder holder;
    t_scheduler *s = holder.s;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(zel::sched::schedulerCount(), before + 1);
    EXPECT_EQ(s->s_chained.load(), 0);
    scheduler_chaintoglobal(s, 1);
    EXPECT_EQ(zel::sched::chainedCount(), chainedBefore + 1);
    scheduler_chaintoglobal(s, 5);  // already chained: no change
    EXPECT_EQ(zel::sched::chainedCount(), chainedBefore + 1);
  }
  EXPECT_EQ(zel::sched::schedulerCount(), before);
  EXPECT_EQ(zel::sched::chainedCount(), chainedBefore);
}

TEST_F(Scheduler, ThePerThreadCurrentScheduler) {
  t_scheduler *s = scheduler_new();
  EXPECT_EQ(scheduler_set(s), scheduler_getglobal()) << "the global one when none was set";
  EXPECT_EQ(scheduler_get(), s);
  // Starts as null, so the check after the join also shows that the thread ran and wrote its
  // answer.
  t_scheduler *seen = nullptr;
  t_systhread t = nullptr;
  systhread_create(
      [](void *out) -> void * {
        *static_cast<t_scheduler **>(out) = scheduler_get();
        return nullptr;
      },
      &seen, 0, 0, 0, &t);
  systhread_join(t, nullptr);
  EXPECT_EQ(seen, scheduler_getglobal()) << "other threads keep their own";
  EXPECT_EQ(scheduler_set(nullptr), s);
  EXPECT_EQ(scheduler_get(), scheduler_getglobal());
  // Made current again so that the free below meets the case it tests; the thread would otherwise
  // keep a pointer to a freed scheduler.
  scheduler_set(s);
  object_free(s);
  EXPECT_EQ(scheduler_get(), scheduler_getglobal()) << "freeing the current one clears it";
}

TEST_F(Scheduler, AnObjectsSchedulerComesFromItselfOrItsPatcher) {
  t_scheduler *s = newScheduler();
  t_object *patcher = newOwner();
  t_object *box = newOwner();
  t_object *loose = newOwner();
  EXPECT_EQ(scheduler_fromobject(loose), scheduler_getglobal());
  EXPECT_EQ(scheduler_fromobject(nullptr), scheduler_getglobal());
  // Only the patcher is given #S. The box has just #P, so its scheduler is found in two steps, box
  // to patcher to s, and is then stored on the box as its own #S.
  object_obex_store(patcher, gensym("#S"), reinterpret_cast<t_object *>(s));
  object_obex_store(box, gensym("#P"), patcher);
  EXPECT_EQ(scheduler_fromobject(box), s);
  t_object *cached = nullptr;
  object_obex_lookup(box, gensym("#S"), &cached);
  EXPECT_EQ(cached, reinterpret_cast<t_object *>(s)) << "kept on the object";
  // No scheduler is passed here, so c_sched shows that clock_new looked one up from the object.
  ClockHolder c(clock_new(box, fn(+[](void *) {})));
  EXPECT_EQ(c.c->c_sched, s);
  for (t_object *x : {patcher, box, loose}) freeobject(x);
}

TEST_F(Scheduler, AChainedSchedulersClocksFireFromTheGlobalPoll) {
  t_scheduler *s = newScheduler();
  t_clock *c = make("private", s);
  clock_fset(c, T(100));
  // The clock is due at 100 and the poll is at 200, so lateness is not what keeps it from firing.
  sched_takepoll(1, T(200));
  EXPECT_TRUE(rec.firings.empty()) << "not chained: only its own runs fire it";
  scheduler_chaintoglobal(s, 1);
  EXPECT_EQ(globalClockCount(), 1) << "moved to the global list";
  sched_takepoll(1, T(300));
  ASSERT_EQ(rec.firings.size(), 1u);

  clock_fset(c, T(400));
  // The clock is set for 400 and leaves the global list without losing that time: the poll at 500
  // passes it by, and the scheduler's own run at 500 fires it.
  scheduler_chaintoglobal(s, 0);
  EXPECT_EQ(globalClockCount(), 0);
  sched_takepoll(1, T(500));
  EXPECT_EQ(rec.firings.size(), 1u) << "after unchaining only its runs fire it";
  scheduler_run(s, T(500));
  EXPECT_EQ(rec.firings.size(), 2u);
}

TEST_F(Scheduler, ChainingResetsClocksAtTheirLogicalTimes) {
  t_scheduler *s = newScheduler();
  t_clock *c = make("offset", s);
  clock_fset2(c, T(100), 50);
  scheduler_chaintoglobal(s, 1);
  // 110 is past the logical time of 100 but short of 100 + 50, so a firing here means that the
  // clock waits for the logical time alone.
  sched_takepoll(1, T(110));
  EXPECT_EQ(rec.firings.size(), 1u) << "the offset is dropped";
}

TEST_F(Scheduler, ARunFiresItsOwnClocksUpToTheTime) {
  t_scheduler *s = newScheduler();
  struct Seen {
    t_scheduler *current = nullptr;
    double time = 0;
  } seen;
  // The probe looks from inside a firing, the only point where the run's scheduler is current on
  // this thread. The unary plus turns the lambda into a plain function pointer.
  ClockHolder probe(clock_new_withscheduler(&seen, fn(+[](Seen *x) {
    x->current = scheduler_get();
    scheduler_gettime_nocache(x->current, &x->time);
  }), s));
  t_clock *later = make("later", s);
  clock_fset(probe, T(100));
  clock_fset(later, T(300));
  EXPECT_EQ(scheduler_run(s, T(200)), KERR_NONE);
  EXPECT_EQ(seen.current, s) << "current while it runs";
  EXPECT_EQ(scheduler_get(), scheduler_getglobal()) << "restored afterwards";
  EXPECT_TRUE(rec.firings.empty());
  EXPECT_EQ(clock_isset_nolock(later), 1);
  scheduler_run(s, T(300));
  EXPECT_EQ(rec.firings.size(), 1u);
  EXPECT_EQ(scheduler_run(nullptr, 0), KERR_BADPTR);
}

TEST_F(Scheduler, ARunWithFlagTwoTakesNoLocks) {
  t_scheduler *s = newScheduler();
  t_clock *c = make("c", s);
  clock_fset(c, T(10));
  // The caller holds both locks, as flag 2 says.
  critical_enter(s->s_critical);
  // The region is entered first and the list mutex locked second; they are let go in the reverse
  // order.
  systhread_mutex_lock(s->s_listmutex);
  scheduler_run_flags(s, 2, T(10));
  systhread_mutex_unlock(s->s_listmutex);
  critical_exit(s->s_critical);
  EXPECT_EQ(rec.firings.size(), 1u);
}

TEST_F(Scheduler, ARunFindingItsRegionHeldDoesNothing) {
  t_scheduler *s = newScheduler();
  t_clock *c = make("c", s);
  clock_fset(c, T(10));
  // The two threads take turns through this number: 1 says that the other thread holds the region,
  // 2 that it may leave it.
  std::atomic<int> stage{0};
  struct Args {
    t_scheduler *s;
    std::atomic<int> *stage;
  } args{s, &stage};
  t_systhread t = nullptr;
  systhread_create(
      [](void *p) -> void * {
        auto *a = static_cast<Args *>(p);
        critical_enter(a->s->s_critical);
        a->stage->store(1);
        while (a->stage->load() != 2) systhread_sleep(1);
        critical_exit(a->s->s_critical);
        return nullptr;
      },
      &args, 0, 0, 0, &t);
  while (stage.load() != 1) systhread_sleep(1);
  // The clock is due, but the run must return at once instead of waiting: the region is let go
  // only after stage becomes 2 below, so a run that waited would hang the test.
  scheduler_run(s, T(10));
  EXPECT_TRUE(rec.firings.empty());
  stage.store(2);
  systhread_join(t, nullptr);
  scheduler_run(s, T(10));
  EXPECT_EQ(rec.firings.size(), 1u);
}

TEST_F(Scheduler, ShiftingMovesTimeAndOwnClocks) {
  t_scheduler *s = newScheduler();
  scheduler_settime(s, T(0));
  t_clock *a = make("a", s);
  clock_fset(a, T(100));
  // Time and clock move together: 0 becomes 50 and the due time 100 becomes 150, so the clock
  // still has 100 left to wait.
  scheduler_shift(s, 50);
  EXPECT_DOUBLE_EQ(s->s_time.load(), T(50));
  scheduler_run(s, T(120));
  EXPECT_TRUE(rec.firings.empty()) << "now due at 150";
  scheduler_run(s, T(150));
  EXPECT_EQ(rec.firings.size(), 1u);
}

TEST_F(Scheduler, ShiftingTheGlobalSchedulerKeepsItsListInOrder) {
  t_scheduler *chained = newScheduler();
  scheduler_chaintoglobal(chained, 1);
  t_clock *own = make("global", scheduler_getglobal());
  t_clock *other = make("chained", chained);
  clock_fset(own, T(100));
  clock_fset(other, T(150));
  // The shift turns the order round: the due times 100 and 150 become 200 and 150. The chained
  // clock must now come first, or the poll at 160 would not fire it alone.
  scheduler_shift(scheduler_getglobal(), 100);  // the chained clock stays at 150
  sched_takepoll(1, T(160));
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"chained"});
  sched_takepoll(1, T(200));
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"chained", "global"}));
}

TEST_F(Scheduler, PurgingRemovesOnlyThatSchedulersClocksOfTheObject) {
  t_scheduler *s = newScheduler();
  scheduler_chaintoglobal(s, 1);
  t_object *owner = newOwner();
  t_clock *mine = make("mine", s);
  t_clock *onGlobal = make("global", scheduler_getglobal());
  t_clock *notOwned = make("other", s);
  clock_setowner(mine, owner);
  clock_setowner(onGlobal, owner);
  for (t_clock *c : {mine, onGlobal, notOwned}) clock_fset(c, T(10));
  // A clock goes only if both its scheduler and its owner match. The second has the owner but
  // another scheduler, the third the scheduler but not the owner, so those two stay and fire in
  // the order they were set.
  scheduler_purgeclocks(s, owner);
  sched_takepoll(1, T(10));
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"global", "other"}));
  freeobject(owner);
}

TEST_F(Scheduler, FreeingASchedulerUnsetsItsClocks) {
  // Not made through the fixture, which would free it a second time.
  auto *s = scheduler_new();
  scheduler_chaintoglobal(s, 1);
  t_clock *c = make("c", s);
  clock_fset(c, T(10));
  object_free(s);
  EXPECT_EQ(clock_isset_nolock(c), 0);
  EXPECT_EQ(globalClockCount(), 0);
  // A clock must not outlive its scheduler; this one is moved so that the
  // fixture can free it.
  c->c_sched = scheduler_getglobal();
}

TEST_F(Scheduler, SettingTheTimeWithoutASchedulerAlsoSetsTheTakeoverTime) {
  // The symbol's s_thing holds the address of the takeover record, not of an object, hence the
  // cast.
  t_takeover *record = reinterpret_cast<t_takeover *>(gensym("__takeover")->s_thing);
  ASSERT_EQ(record, &zel::sched::takeover());
  double savedTime = record->time;
  scheduler_settime(nullptr, T(42));
  EXPECT_DOUBLE_EQ(record->time, T(42));
  double now = 0;
  scheduler_gettime(nullptr, &now);
  EXPECT_DOUBLE_EQ(now, T(42));
  record->time = savedTime;
}

TEST_F(Scheduler, TheTakeoverRecordStartsAsTheFrameworkExpects) {
  auto *record = reinterpret_cast<t_takeover *>(gensym("__takeover")->s_thing);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->takeaction, zel::asMethod(systimer_takeaction));
  EXPECT_EQ(record->settakeover, zel::asMethod(sched_set_takeover));
  EXPECT_DOUBLE_EQ(record->samplerate, 44100.0);
  ASSERT_NE(record->overdrive, nullptr);
  // The record holds a pointer to the switch, so a reader of the record sees each change without
  // being told.
  zel::sched::setOverdrive(true);
  EXPECT_EQ(*record->overdrive, 1);
  zel::sched::setOverdrive(false);
  EXPECT_EQ(*record->overdrive, 0);
  EXPECT_EQ(gensym("sched_disablequeue")->s_thing,
            reinterpret_cast<t_object *>(zel::asMethod(sched_disablequeue)));
}

TEST_F(Scheduler, TheTakeoverActionPollsOnlyInOverdrive) {
  t_takeover &record = zel::sched::takeover();
  double savedTime = record.time;
  struct Count {
    long n = 0;
    long pad = 0;
  } count;
  ClockHolder c(clock_new(&count, fn(+[](Count *k) { ++k->n; })));
  clock_fset(c, T(10));
  // The clock is due at 10 and the record stands at 20, so the overdrive switch alone decides
  // whether it fires.
  record.time = T(20);
  systimer_takeaction();
  EXPECT_EQ(count.n, 0) << "without overdrive the action does nothing";
  zel::sched::setOverdrive(true);
  // The action moves the timer clock to the audio time, so the old value is kept here and set back
  // at the end.
  double timerBefore = systimer_gettime();
  systimer_takeaction();
  zel::sched::setOverdrive(false);
  EXPECT_EQ(count.n, 1);
  EXPECT_DOUBLE_EQ(record.time, T(20)) << "the record's time is restored";
  EXPECT_NEAR(systimer_gettime(), T(20), 1000.0) << "the timer clock followed the audio time";
  systimer_settime(timerBefore);
  record.time = savedTime;
}

TEST_F(Scheduler, AudioThreadsReadTheAudioTime) {
  t_scheduler *s = newScheduler();
  scheduler_setaudioschedulertime(s, 777.0);
  scheduler_setaudioschedulertime(nullptr, 1.0);  // ignored
  double seen[2] = {0, 0};
  struct Args {
    t_scheduler *s;
    double *seen;
  } args{s, seen};
  t_systhread t = nullptr;
  systhread_create(
      [](void *p) -> void * {
        auto *a = static_cast<Args *>(p);
        // Both reads below are made while the thread is marked as audio, so the difference between
        // them comes from the function called and not from the thread.
        systhread_markasaudiothread_begin();
        scheduler_gettime(a->s, &a->seen[0]);
        scheduler_gettime_nocache(a->s, &a->seen[1]);
        systhread_markasaudiothread_end();
        return nullptr;
      },
      &args, 0, 0, 0, &t);
  systhread_join(t, nullptr);
  EXPECT_DOUBLE_EQ(seen[0], 777.0);
  EXPECT_NE(seen[1], 777.0) << "_nocache skips the audio case";
  // Starts at -1 to show that the call writes 0 even when it answers that there is no takeover.
  double offset = -1;
  EXPECT_EQ(scheduler_getaudiooffset(s, &offset), 0) << "not taken over";
  EXPECT_DOUBLE_EQ(offset, 0.0);
}

TEST_F(Scheduler, AThreadThatPollsOffTheMainThreadIsMarkedAsTimer) {
  long marks[2] = {-1, -1};
  t_systhread t = nullptr;
  systhread_create(
      [](void *p) -> void * {
        auto *m = static_cast<long *>(p);
        sched_takepoll(1, 0);  // a main-handler poll does not mark
        // Read before systimer_pollaction, which marks the thread; the other order could not tell
        // the two kinds of poll apart.
        m[0] = systhread_istimerthread();
        systimer_pollaction();
        m[1] = systhread_istimerthread();
        return nullptr;
      },
      marks, 0, 0, 0, &t);
  systhread_join(t, nullptr);
  EXPECT_EQ(marks[0], 0);
  EXPECT_EQ(marks[1], 1);
  EXPECT_EQ(systhread_istimerthread(), 0) << "the main thread is never marked";
  sched_takepoll(0, T(0));
  EXPECT_EQ(systhread_istimerthread(), 0);
}

TEST_F(Scheduler, TheTriggerHookIsAskedForPolls) {
  // Static because a lambda turned into a plain function pointer can't capture a local. It is set
  // to 0 again below in case the test runs more than once in a process.
  static std::atomic<int> asked{0};
  asked = 0;
  sched_set_triggerschedpollmethod(fn(+[] { ++asked; }));
  sched_triggerschedpoll();
  sched_triggerschedpoll();
  EXPECT_EQ(asked.load(), 2);
  sched_set_triggerschedpollmethod(nullptr);
  sched_triggerschedpoll();
  EXPECT_EQ(asked.load(), 2) << "null puts the kernel's own back";
  // The last request went to the kernel's own method, which leaves a wish for a poll that the main
  // handlers report as this bit.
  EXPECT_EQ(zel::sched::runMainHandlers(0) & zel::sched::kWantPoll, zel::sched::kWantPoll);
}

TEST_F(Scheduler, TheShouldStopTestNeedsCommandPeriod) {
  auto &keys = zel::sched::stopKeyState();
  EXPECT_EQ(sched_shouldstop(), 0) << "no key state without a platform layer";
  keys.commandPeriodDown = +[]() -> long { return 1; };
  EXPECT_EQ(sched_shouldstop(), 1);
  // Each flag is raised alone while the keys still count as down, and lowered before the next, so
  // every 0 is the work of one flag.
  keys.suspended = true;
  EXPECT_EQ(sched_shouldstop(), 0);
  keys.suspended = false;
  keys.ignoreCommandPeriod = true;
  EXPECT_EQ(sched_shouldstop(), 0);
  keys.ignoreCommandPeriod = false;
  keys.stopDisabled = true;
  EXPECT_EQ(sched_shouldstop(), 0);
  keys.stopDisabled = false;
  keys.commandPeriodDown = nullptr;
  sched_ui_init();
  EXPECT_NE(gensym("##suspend##")->s_thing, nullptr);
  sched_set_schedshouldstopmethod(nullptr);
}

// Stands for the audio framework's object bound to "dsp".
struct DspStandIn {
  // The object header comes first, so that a pointer to the object and a pointer to the whole
  // struct are the same address.
  t_object ob;
  t_atom_long state;
};

t_class *dspStandInClass() {
  static t_class *c = [] {
    t_class *k = class_new("schedtest_dsp", nullptr, nullptr, sizeof(DspStandIn), nullptr, 0);
    // The attribute is tied to the state field by its offset, so setting attr_dspstate on the
    // object changes the field that the test reads.
    class_addattr(k, attr_offset_new("attr_dspstate", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(DspStandIn, state)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Scheduler, ClosingTurnsTheAudioObjectOff) {
  auto *dsp = static_cast<DspStandIn *>(object_alloc(dspStandInClass()));
  dsp->state = 1;
  t_symbol *name = gensym("dsp");
  t_object *before = name->s_thing;
  name->s_thing = &dsp->ob;
  sched_close();
  EXPECT_EQ(dsp->state, 0);
  name->s_thing = nullptr;
  sched_close();  // nothing bound: nothing to turn off, no crash
  name->s_thing = before;
  sched_restart();
  freeobject(&dsp->ob);
}

// Records what the suspend-reporting outlet sends.
struct SuspendListener {
  t_object ob;
  // Held by pointer, and owned by the test: object_alloc runs no C++ constructor, so a vector
  // placed here directly would never be set up.
  std::vector<t_atom_long> *seen;
};
void *suspendListenerInt(SuspendListener *x, t_atom_long v) {
  x->seen->push_back(v);
  return nullptr;
}

TEST_F(Scheduler, SuspensionIsReportedFromTheMainQueue) {
  static t_class *c = [] {
    t_class *k = class_new("schedtest_suspend", nullptr, nullptr, sizeof(SuspendListener), nullptr, 0);
    class_addmethod(k, fn(suspendListenerInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  std::vector<t_atom_long> seen;
  auto *listener = static_cast<SuspendListener *>(object_alloc(c));
  listener->seen = &seen;
  // Serves only to carry the outlet. Its seen is never set, so no int may be sent to this one.
  auto *owner = static_cast<SuspendListener *>(object_alloc(c));
  sched_ui_init();
  // The symbol leads to a slot, and the slot to the outlet. While the slot is null there is
  // nowhere to send a report.
  auto **slot = reinterpret_cast<void **>(gensym("##suspend##")->s_thing);
  ASSERT_NE(slot, nullptr);

  sched_notifyappsuspended();
  drainQueues();
  EXPECT_TRUE(seen.empty()) << "nothing is sent while no outlet is stored";
  sched_notifyappresumed();
  drainQueues();

  void *out = outlet_new(owner, nullptr);
  outlet_add(out, listener);
  *slot = out;
  sched_notifyappsuspended();
  EXPECT_TRUE(seen.empty()) << "sent later, from the main queue";
  // The flag changes at once, while the message waits for the main queue; a stop test made in
  // between already sees the suspension.
  EXPECT_EQ(zel::sched::stopKeyState().suspended.load(), true);
  drainQueues();
  sched_notifyappresumed();
  EXPECT_EQ(zel::sched::stopKeyState().suspended.load(), false);
  drainQueues();
  // 0 reports the suspension and 1 the return. The first pair of notices left nothing behind to be
  // sent late.
  EXPECT_EQ(seen, (std::vector<t_atom_long>{0, 1}));
  *slot = nullptr;
  // The link is removed while both of its ends still exist; the owner and the listener are freed
  // after it.
  outlet_rm(out, listener);
  sched_set_schedshouldstopmethod(nullptr);
  freeobject(&owner->ob);
  freeobject(&listener->ob);
}

}  // namespace
