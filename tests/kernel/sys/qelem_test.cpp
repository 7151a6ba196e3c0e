/*
 * Checks two queues of deferred calls, the one served by sched_dequeue and the system queue served
 * by sysqelem_dequeue. A test sets elements, runs the queue by hand and compares the recorded
 * firings with the expected order, number and event context. The trigger hooks, through which a
 * queue asks to be run, are replaced by a counter, so nothing runs until a test calls the dequeue
 * function. Throttles, hooks and the stopped state outlive a single test, so whoever changes one
 * has to put it back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"

namespace {

using namespace zel::test;

// Atomic because some tests set elements from another thread, which may call the trigger there.
// Both fixtures share it and zero it in SetUp.
std::atomic<int> g_triggers{0};
void countTrigger() { ++g_triggers; }

class Qelem : public SchedTest {
 protected:
  Recorder rec;
  // Held by pointer so that the address given to qelem_new stays valid when the vector grows.
  std::vector<std::unique_ptr<Tagged>> tags;
  // Elements freed in TearDown. A test that frees an element itself must keep it out of this list.
  std::vector<t_qelem *> elements;

  void SetUp() override {
    SchedTest::SetUp();
    g_triggers = 0;
    sched_set_triggerscheddequeuemethod(fn(countTrigger));
  }
  void TearDown() override {
    // Freed while the tags still exist, since those are members and go only after TearDown.
    // Elements still pending are freed too, so a test may leave some in the queue.
    for (t_qelem *q : elements) qelem_free(q);
    sched_set_triggerscheddequeuemethod(nullptr);
    SchedTest::TearDown();
  }
  t_qelem *make(const std::string &tag) {
    tags.push_back(std::make_unique<Tagged>(Tagged{&rec, tag}));
    elements.push_back(qelem_new(tags.back().get(), fn(recordFiring)));
    return elements.back();
  }
};

TEST_F(Qelem, SettingAPendingElementChangesNothing) {
  t_qelem *q = make("q");
  qelem_set(q);
  qelem_set(q);
  qelem_set(q);
  sched_dequeue();
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"q"});
  sched_dequeue();
  EXPECT_EQ(rec.firings.size(), 1u);
  qelem_set(q);
  sched_dequeue();
  EXPECT_EQ(rec.firings.size(), 2u) << "runs again once set after its run";
}

TEST_F(Qelem, ElementsRunInTheOrderTheyWereSetInsideAQueueContext) {
  t_qelem *a = make("a");
  t_qelem *b = make("b");
  t_qelem *c = make("c");
  qelem_set(b);
  qelem_set(a);
  qelem_set(c);
  sched_dequeue();
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(rec.firings[0].contextClass, EVENTCONTEXT_CLASS_QUEUE);
  // tags[1] belongs to b, made second but set first. The context object is the pointer passed to
  // qelem_new.
  EXPECT_EQ(rec.firings[0].contextObject, reinterpret_cast<t_object *>(tags[1].get()));
}

TEST_F(Qelem, TheTriggerIsAskedWhenTheQueueWasEmptyOrIsLeftFull) {
  t_qelem *a = make("a");
  t_qelem *b = make("b");
  qelem_set(a);
  qelem_set(b);
  EXPECT_EQ(g_triggers.load(), 1) << "only the first setting finds the queue empty";
  sched_dequeue();
  EXPECT_EQ(g_triggers.load(), 1) << "nothing left";
  // 120 pending elements exceed the 100 of one run, so 20 are left over.
  for (int i = 0; i < 120; ++i) qelem_set(make("many"));
  // The first of the 120 found the queue empty and asked already; clearing the count leaves only
  // what the run itself asks.
  g_triggers = 0;
  sched_dequeue();
  EXPECT_EQ(g_triggers.load(), 1) << "asks again for the rest";
  sched_dequeue();
}

// 150 pending elements, the first of which sets another element from its
// function: one run executes 100, and the element set in the run comes after
// every element that was pending before.
struct Rerun {
  Recorder *rec;
  t_qelem *later;
};

TEST_F(Qelem, ARunExecutesAtMostTheThrottleAndNothingSetDuringIt) {
  t_qelem *later = make("later");
  Rerun rerun{&rec, later};
  // The plus sign turns the lambda into a plain function pointer, which works only as long as it
  // captures nothing.
  t_qelem *first = qelem_new(&rerun, fn(+[](Rerun *r) {
    r->rec->firings.push_back({"first", 0, 0, nullptr});
    qelem_set(r->later);
  }));
  elements.push_back(first);
  qelem_set(first);
  for (int i = 0; i < 149; ++i) qelem_set(make("e" + std::to_string(i)));
  sched_dequeue();
  // The first run takes "first" and e0 to e98. The second takes e99 to e148 and then "later", 51
  // in all, which makes 151.
  EXPECT_EQ(rec.firings.size(), 100u);
  sched_dequeue();
  ASSERT_EQ(rec.firings.size(), 151u);
  EXPECT_EQ(rec.firings[149].tag, "e148");
  EXPECT_EQ(rec.firings[150].tag, "later");

  long old = 0;
  // The old throttle comes back twice, as the result and through the pointer.
  EXPECT_EQ(sched_setqueuethrottle(2, &old), 100);
  EXPECT_EQ(old, 100);
  for (int i = 0; i < 3; ++i) qelem_set(make("t"));
  sched_dequeue();
  // Two of the three run, 151 + 2 = 153. The third stays pending until TearDown frees it.
  EXPECT_EQ(rec.firings.size(), 153u);
  EXPECT_EQ(sched_setqueuethrottle(-1, nullptr), 2) << "-1 only reads";
  // The throttle is not part of the fixture, so leaving it at 2 would break later tests.
  sched_setqueuethrottle(100, nullptr);
}

// Each of the first two runs sets the element again, but the same dequeue does not pick it up,
// although the throttle has room. The third run does not set it, so the fourth dequeue finds
// nothing.
TEST_F(Qelem, AnElementMaySetItselfForALaterRun) {
  struct Self {
    t_qelem *q = nullptr;
    int runs = 0;
  } self;
  self.q = qelem_new(&self, fn(+[](Self *s) {
    if (++s->runs < 3) qelem_set(s->q);
  }));
  elements.push_back(self.q);
  qelem_set(self.q);
  sched_dequeue();
  EXPECT_EQ(self.runs, 1);
  sched_dequeue();
  sched_dequeue();
  sched_dequeue();
  EXPECT_EQ(self.runs, 3);
}

TEST_F(Qelem, AnElementRunsWithNoQueueOrListLockHeld) {
  struct Probe {
    t_qelem *other = nullptr;
    t_clock *clock = nullptr;
    bool free = false;
  } probe;
  probe.other = make("other");
  ClockHolder c(clock_new(&probe, fn(+[](Probe *) {})));
  probe.clock = c;
  t_qelem *q = qelem_new(&probe, fn(+[](Probe *p) {
    // The function waits here while another thread uses the queue and the clock list. If the
    // scheduler held either lock during the call, that thread could not finish. Each set is paired
    // with an unset, so nothing is left pending.
    p->free = anotherThreadCan([p] {
      qelem_set(p->other);
      qelem_unset(p->other);
      clock_fdelay(p->clock, 1e6);
      clock_unset(p->clock);
    });
  }));
  elements.push_back(q);
  qelem_set(q);
  sched_dequeue();
  EXPECT_TRUE(probe.free) << "the other thread was blocked";
}

// Step by step the queue is a, then a b c, then c a b after the front of c, then b c a after the
// front of b. Setting d adds it behind a.
TEST_F(Qelem, FrontMovesAnElementToTheHead) {
  t_qelem *a = make("a");
  t_qelem *b = make("b");
  t_qelem *c = make("c");
  qelem_front(a);
  EXPECT_EQ(g_triggers.load(), 1) << "the queue was empty";
  qelem_set(b);
  qelem_set(c);
  qelem_front(c);  // pending: moves from the tail
  qelem_front(b);
  EXPECT_EQ(g_triggers.load(), 1);
  t_qelem *d = make("d");
  qelem_set(d);  // the tail must still be right after the moves
  sched_dequeue();
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"b", "c", "a", "d"}));
}

TEST_F(Qelem, UnsetAndFreedElementsDoNotRun) {
  t_qelem *a = make("a");
  t_qelem *b = make("b");
  t_qelem *c = make("c");
  qelem_set(a);
  qelem_set(b);
  qelem_set(c);
  qelem_unset(c);  // the last: the tail moves back
  qelem_unset(a);
  // Not added to elements, because the test frees it while it is pending. That must take it out of
  // the queue, so d ends up right behind b.
  t_qelem *gone = qelem_new(&rec, fn(+[](Recorder *r) { r->firings.push_back({"gone", 0, 0, nullptr}); }));
  qelem_set(gone);
  qelem_free(gone);
  t_qelem *d = make("d");
  qelem_set(d);
  sched_dequeue();
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"b", "d"}));
}

TEST_F(Qelem, FreeingTheOwnerDropsItsPendingElements) {
  t_object *owner = newOwner();
  t_qelem *owned = make("owned");
  t_qelem *other = make("other");
  qelem_setowner(owned, owner);
  qelem_set(owned);
  qelem_set(other);
  freeobject(owner);
  sched_dequeue();
  EXPECT_EQ(rec.tags(), std::vector<std::string>{"other"});
  // The owner is gone, so the element is detached from it before it is set again.
  qelem_setowner(owned, nullptr);
  qelem_set(owned);
  sched_dequeue();
  EXPECT_EQ(rec.tags(), (std::vector<std::string>{"other", "owned"})) << "the element itself lives on";
}

TEST_F(Qelem, ADisabledQueueIsTriedAgainLater) {
  t_qelem *q = make("q");
  qelem_set(q);
  int token = 0;
  // A non-null token disables the queue and null enables it again. Either call returns the token
  // that was in force before, here none.
  EXPECT_EQ(sched_disablequeue(&token), nullptr);
  g_triggers = 0;
  sched_dequeue();
  EXPECT_TRUE(rec.firings.empty());
  // Nothing ran, so the run asks for another one; otherwise q could stay pending with no one to
  // call for it.
  EXPECT_EQ(g_triggers.load(), 1);
  EXPECT_EQ(sched_disablequeue(nullptr), &token);
  sched_dequeue();
  EXPECT_EQ(rec.firings.size(), 1u);
}

TEST_F(Qelem, IdleAndInQueueReports) {
  EXPECT_EQ(sched_idledequeue(), 1);
  for (int i = 0; i < 9; ++i) qelem_set(make("x"));
  // Up to nine pending elements still count as idle; the tenth changes the answer to 0.
  EXPECT_EQ(sched_idledequeue(), 1);
  qelem_set(make("tenth"));
  EXPECT_EQ(sched_idledequeue(), 0);
  EXPECT_EQ(sched_isinqueue(), 0);
  // Starts at -1 so that a function that did not run cannot be mistaken for an answer of 0.
  long inside = -1;
  t_qelem *probe = qelem_new(&inside, fn(+[](long *v) { *v = sched_isinqueue(); }));
  elements.push_back(probe);
  qelem_set(probe);
  sched_dequeue();
  EXPECT_EQ(inside, 1);
}

TEST_F(Qelem, TheShouldStopHookStopsTheScheduler) {
  TestConsole console;
  ClockHolder c(clock_new(&rec, fn(+[](Recorder *r) { r->firings.push_back({"clock", 0, 0, nullptr}); })));
  clock_fset(c, T(10));
  sched_set_schedshouldstopmethod(fn(+[]() -> long { return 1; }));
  sched_dequeue();
  sched_dequeue();
  // Taking the hook away does not resume anything: the scheduler stays stopped, and the clock due
  // at T(10) does not fire in the poll below.
  sched_set_schedshouldstopmethod(nullptr);
  EXPECT_EQ(zel::sched::stopped(), true);
  sched_takepoll(1, T(10));
  EXPECT_TRUE(rec.firings.empty());
  // Restarted before the assertions on the console, because a failed ASSERT leaves the test at
  // once and later tests need a running scheduler.
  sched_restart();
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u) << "the alert comes with the first stop only";
  EXPECT_EQ(lines[0].text, "Choose Resume to restart the scheduler.");
}

// Runs of both queues raise the same number, even when nothing is pending.
TEST_F(Qelem, TheEventSerialNumberCountsRuns) {
  uint64_t before = zel::qelem::serial();
  sched_dequeue();
  sysqelem_dequeue();
  EXPECT_EQ(zel::qelem::serial(), before + 2);
}

TEST_F(Qelem, PrintingTheQueueListsPendingElements) {
  TestConsole console;
  t_qelem *a = make("a");
  t_qelem *b = make("b");
  qelem_set(a);
  qelem_set(b);
  sched_printqueue();
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 2u);
  char expected[64];
  // A line is the index, counted from 0, and the address of the element in hexadecimal, so b is on
  // the line with 1.
  std::snprintf(expected, sizeof expected, "%ld: %lx", 1L, (unsigned long)(uintptr_t)b);
  EXPECT_EQ(lines[1].text, expected);
  sched_dequeue();
}

TEST_F(Qelem, TheOwnerSymbolIsBound) {
  make("x");
  // s_thing holds the address of a function here, cast to an object pointer. It can be compared or
  // cast back, but not used as an object.
  EXPECT_EQ(gensym("qelem_setowner")->s_thing, reinterpret_cast<t_object *>(zel::asMethod(qelem_setowner)));
}

// ---- the system queue ----

struct SysCall {
  Recorder *rec;
  t_sysqelem *seen = nullptr;
};

// Receives the data pointer first and the element second. Without an event context it records
// class -1 instead of reading through a null pointer.
void sysRecord(SysCall *data, t_sysqelem *x) {
  data->seen = x;
  t_eventcontext *ec = eventcontext_get();
  data->rec->firings.push_back({"sys", 0, ec ? ec->ec_class : -1, ec ? ec->ec_object : nullptr});
}

class SysQelem : public SchedTest {
 protected:
  Recorder rec;
  SysCall call{&rec};
  // Made in SetUp and freed in TearDown, so tests free only the further elements they create.
  t_sysqelem *x = nullptr;
  void SetUp() override {
    SchedTest::SetUp();
    g_triggers = 0;
    sysqelem_set_triggersysqelemdequeuemethod(fn(countTrigger));
    // Created by class name, unlike the other elements of these tests, which come from
    // sysqelem_new.
    x = static_cast<t_sysqelem *>(
        object_new(gensym("nobox"), gensym("sysqelem"), &call, fn(sysRecord), nullptr, nullptr));
    ASSERT_NE(x, nullptr);
  }
  void TearDown() override {
    freeobject(reinterpret_cast<t_object *>(x));
    sysqelem_set_triggersysqelemdequeuemethod(nullptr);
    SchedTest::TearDown();
  }
};

TEST_F(SysQelem, SetTwiceRunsOnceInASystemQueueContext) {
  sysqelem_set(x);
  sysqelem_set(x);
  EXPECT_EQ(g_triggers.load(), 1);
  sysqelem_dequeue();
  ASSERT_EQ(rec.firings.size(), 1u);
  EXPECT_EQ(call.seen, x) << "the element comes second";
  EXPECT_EQ(rec.firings[0].contextClass, EVENTCONTEXT_CLASS_SYSQUEUE);
  // The context object is simply the data pointer given at creation; call is no real object, so
  // only its address is compared.
  EXPECT_EQ(rec.firings[0].contextObject, reinterpret_cast<t_object *>(&call));
  sysqelem_dequeue();
  EXPECT_EQ(rec.firings.size(), 1u);
}

TEST_F(SysQelem, UnsetBeforeTheRunIsNotCalled) {
  sysqelem_set(x);
  // The result tells whether the element was pending: 1 when it is removed, 0 when there was
  // nothing to remove.
  EXPECT_EQ(sysqelem_unset(x), 1);
  EXPECT_EQ(sysqelem_unset(x), 0);
  sysqelem_dequeue();
  EXPECT_TRUE(rec.firings.empty());
}

TEST_F(SysQelem, TheMessagesSetAndUnsetWork) {
  object_method(reinterpret_cast<t_object *>(x), gensym("set"));
  object_method(reinterpret_cast<t_object *>(x), gensym("unset"));
  sysqelem_dequeue();
  EXPECT_TRUE(rec.firings.empty());
  object_method(reinterpret_cast<t_object *>(x), gensym("set"));
  sysqelem_dequeue();
  EXPECT_EQ(rec.firings.size(), 1u);
}

TEST_F(SysQelem, AnElementRunsOutsideTheSystemQueueRegion) {
  struct Probe {
    t_sysqelem *other;
    bool free = false;
  } probe;
  SysCall otherCall{&rec};
  probe.other = sysqelem_new(&otherCall, fn(sysRecord), nullptr, nullptr);
  auto *y = sysqelem_new(&probe, fn(+[](Probe *p, t_sysqelem *) {
    // Same check as for the other queue: the second thread can finish only if the system queue's
    // region is not held during the call.
    p->free = anotherThreadCan([p] {
      sysqelem_set(p->other);
      sysqelem_unset(p->other);
    });
  }), nullptr, nullptr);
  sysqelem_set(y);
  sysqelem_dequeue();
  EXPECT_TRUE(probe.free) << "the other thread was blocked";
  freeobject(reinterpret_cast<t_object *>(y));
  freeobject(reinterpret_cast<t_object *>(probe.other));
}

TEST_F(SysQelem, FreeingAPendingElementRemovesIt) {
  SysCall other{&rec};
  auto *y = sysqelem_new(&other, fn(sysRecord), nullptr, nullptr);
  sysqelem_set(y);
  sysqelem_set(x);
  // y stands ahead of x in the queue, so its removal must leave x reachable.
  freeobject(reinterpret_cast<t_object *>(y));
  sysqelem_dequeue();
  ASSERT_EQ(rec.firings.size(), 1u);
  EXPECT_EQ(call.seen, x);
}

TEST_F(SysQelem, ARunExecutesAtMostTheThrottle) {
  std::vector<t_sysqelem *> more;
  // Held by pointer for the same reason as the tags above: the elements keep these addresses.
  std::vector<std::unique_ptr<SysCall>> calls;
  for (int i = 0; i < 5; ++i) {
    calls.push_back(std::make_unique<SysCall>(SysCall{&rec}));
    more.push_back(sysqelem_new(calls.back().get(), fn(sysRecord), nullptr, nullptr));
    sysqelem_set(more.back());
  }
  long old = 0;
  // The throttle here starts at 1000. With 3, five pending elements take two runs, three and then
  // two; x is not set and does not count.
  EXPECT_EQ(sysqelem_setthrottle(3, &old), 1000);
  g_triggers = 0;
  sysqelem_dequeue();
  EXPECT_EQ(rec.firings.size(), 3u);
  EXPECT_EQ(g_triggers.load(), 1) << "asks again for the rest";
  sysqelem_dequeue();
  EXPECT_EQ(rec.firings.size(), 5u);
  // Put back for later tests, as with the other throttle.
  sysqelem_setthrottle(1000, nullptr);
  for (t_sysqelem *y : more) freeobject(reinterpret_cast<t_object *>(y));
}

}  // namespace
