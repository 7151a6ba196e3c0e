#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"

namespace {

using namespace zel::test;

// What a deferred or scheduled function saw.
struct Call {
  t_object *target;
  std::string selector;
  std::vector<t_atom_long> values;
  bool onMain;
  t_object *contextObject;
};

std::vector<Call> g_calls;

void recordCall(t_object *target, t_symbol *s, long argc, t_atom *argv) {
  Call c{target, s ? s->s_name : "", {}, systhread_ismainthread() != 0, nullptr};
  for (long i = 0; i < argc; ++i) c.values.push_back(atom_getlong(argv + i));
  if (t_eventcontext *ec = eventcontext_get()) c.contextObject = ec->ec_object;
  g_calls.push_back(c);
}

class Defer : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    g_calls.clear();
    target = newOwner();
  }
  void TearDown() override {
    if (target) freeobject(target);
    SchedTest::TearDown();
  }
  t_object *target = nullptr;
};

// Runs fn on a thread of its own and waits for it.
template <typename F>
void onWorker(F f) {
  struct Box {
    F f;
  } box{f};
  t_systhread t = nullptr;
  systhread_create(
      [](void *p) -> void * {
        static_cast<Box *>(p)->f();
        return nullptr;
      },
      &box, 0, 0, 0, &t);
  systhread_join(t, nullptr);
}

TEST_F(Defer, OnTheMainThreadDeferCallsAtOnce) {
  t_atom av[2];
  atom_setlong(av, 4);
  atom_setlong(av + 1, 5);
  EXPECT_EQ(defer(target, fn(recordCall), gensym("now"), 2, av), nullptr);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].target, target);
  EXPECT_EQ(g_calls[0].selector, "now");
  EXPECT_EQ(g_calls[0].values, (std::vector<t_atom_long>{4, 5}));
  EXPECT_EQ(defer_medium(target, fn(recordCall), gensym("medium"), 0, nullptr), nullptr);
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(Defer, FromAnotherThreadDeferQueuesACopyForTheMainThread) {
  void *record = nullptr;
  onWorker([&] {
    t_atom av[1];
    atom_setlong(av, 7);
    record = defer(target, fn(recordCall), gensym("later"), 1, av);
    atom_setlong(av, 99);  // the call keeps its own copy
  });
  EXPECT_NE(record, nullptr);
  EXPECT_TRUE(g_calls.empty());
  sched_dequeue();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_TRUE(g_calls[0].onMain);
  EXPECT_EQ(g_calls[0].values, std::vector<t_atom_long>{7});
  EXPECT_EQ(g_calls[0].contextObject, target) << "the call's context names its target";
}

TEST_F(Defer, DeferLowAlwaysQueues) {
  EXPECT_NE(defer_low(target, fn(recordCall), gensym("low"), 0, nullptr), nullptr);
  EXPECT_TRUE(g_calls.empty());
  sched_dequeue();
  EXPECT_EQ(g_calls.size(), 1u);
  sched_dequeue();
  EXPECT_EQ(g_calls.size(), 1u) << "runs once";
}

TEST_F(Defer, AQueuedCallForAFreedTargetNeverRuns) {
  defer_low(target, fn(recordCall), gensym("a"), 0, nullptr);
  defer_low(target, fn(recordCall), gensym("b"), 0, nullptr);
  t_object *other = newOwner();
  defer_low(other, fn(recordCall), gensym("c"), 0, nullptr);
  freeobject(target);
  target = nullptr;
  sched_dequeue();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].selector, "c");
  freeobject(other);
}

TEST_F(Defer, FrontCallsGoAheadOfTheQueue) {
  defer_low(target, fn(recordCall), gensym("first"), 0, nullptr);
  defer_front(target, fn(recordCall), gensym("front"), 0, nullptr);
  defer_front(nullptr, fn(recordCall), gensym("idlepriority"), 0, nullptr);
  sched_dequeue();
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].selector, "idlepriority");
  EXPECT_EQ(g_calls[1].selector, "front");
  EXPECT_EQ(g_calls[2].selector, "first");
  EXPECT_EQ(g_calls[0].target, nullptr) << "a null target is allowed";
}

TEST_F(Defer, SystemQueueCallsRunInTheSystemQueue) {
  defer_sys_low(target, fn(recordCall), gensym("sys"), 0, nullptr);
  sched_dequeue();
  EXPECT_TRUE(g_calls.empty());
  sysqelem_dequeue();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].selector, "sys");
}

TEST_F(Defer, AFailedAllocationQueuesNothing) {
  t_atom av[3];
  for (auto &a : av) atom_setlong(&a, 1);
  onWorker([&] {
    zel::sysmem::failNextAllocations(1);
    EXPECT_EQ(defer(target, fn(recordCall), gensym("x"), 3, av), nullptr);
    zel::sysmem::failNextAllocations(0);
  });
  sched_dequeue();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(sched_idledequeue(), 1);
}

TEST_F(Defer, PostSymPostsTheTextAsItStands) {
  TestConsole console;
  post_sym(target, gensym("100%s done"));
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u) << "on the main thread at once";
  EXPECT_EQ(lines[0].text, "100%s done");
  EXPECT_EQ(lines[0].kind, postkind_post);
  EXPECT_EQ(lines[0].source, target);
}

TEST_F(Defer, ErrorSymFromAWorkerWaitsForTheQueue) {
  TestConsole console;
  onWorker([&] { error_sym(target, gensym("worker failed")); });
  EXPECT_TRUE(console.lines().empty());
  sched_dequeue();
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "worker failed");
  EXPECT_EQ(lines[0].kind, postkind_error);
  EXPECT_EQ(lines[0].source, target);
}

// ---- scheduled calls ----

TEST_F(Defer, AScheduledCallRunsAtItsTimeWithItsAtoms) {
  t_atom av[1];
  atom_setlong(av, 3);
  schedulef(target, fn(recordCall), T(100), gensym("at"), 1, av);
  atom_setlong(av, 0);
  sched_takepoll(1, T(50));
  EXPECT_TRUE(g_calls.empty());
  // Outside a poll "now" is read twice (for the delay, then for the clock),
  // so the call may come due a step of the time read later.
  sched_takepoll(1, T(150));
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].values, std::vector<t_atom_long>{3});
  EXPECT_EQ(g_calls[0].target, target);
}

TEST_F(Defer, ScheduledDelaysBelowOneRunAtTheNextPoll) {
  schedule_delay(target, fn(recordCall), -5, gensym("int"), 0, nullptr);
  schedule_fdelay(target, fn(recordCall), 0, gensym("float"), 0, nullptr);
  schedule(target, fn(recordCall), 0, gensym("past"), 0, nullptr);
  double now = 0;
  clock_getftime(&now);
  sched_takepoll(1, now + 1);
  ASSERT_EQ(g_calls.size(), 3u);
}

TEST_F(Defer, FreeingTheTargetFreesItsScheduledCalls) {
  schedule_fdelay(target, fn(recordCall), 10, gensym("never"), 0, nullptr);
  t_object *other = newOwner();
  schedule_fdelay(other, fn(recordCall), 10, gensym("kept"), 0, nullptr);
  freeobject(target);
  target = nullptr;
  EXPECT_EQ(globalClockCount(), 1) << "the call's clock went with it";
  double now = 0;
  clock_getftime(&now);
  sched_takepoll(1, now + 100);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].selector, "kept");
  freeobject(other);
}

TEST_F(Defer, DeferredScheduledCallsRunOnTheMainThread) {
  schedule_fdefer(target, fn(recordCall), 0, gensym("main"), 0, nullptr);
  double now = 0;
  clock_getftime(&now);
  sched_takepoll(1, now + 1);
  ASSERT_EQ(g_calls.size(), 1u) << "a poll on the main thread calls at once";
  EXPECT_TRUE(g_calls[0].onMain);

  // A poll from another thread hands the call over to the main queue.
  schedule_defer(target, fn(recordCall), 0, gensym("handed"), 0, nullptr);
  clock_getftime(&now);
  onWorker([&] { sched_takepoll(1, now + 1); });
  EXPECT_EQ(g_calls.size(), 1u);
  sched_dequeue();
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_TRUE(g_calls[1].onMain);
}

TEST_F(Defer, AScheduledCallUsesItsTargetsScheduler) {
  t_scheduler *s = scheduler_new();
  object_obex_store(target, gensym("#S"), reinterpret_cast<t_object *>(s));
  schedule_fdelay(target, fn(recordCall), 0, gensym("private"), 0, nullptr);
  sched_takepoll(1, T(1e6));
  EXPECT_TRUE(g_calls.empty()) << "not in the global list";
  scheduler_run(s, 1e12);
  EXPECT_EQ(g_calls.size(), 1u);
  freeobject(target);  // before the scheduler its "#S" names
  target = nullptr;
  object_free(s);
}

// ---- scheduled queues ----

struct Values {
  std::vector<long> got;
  long pad = 0;
};

void takeValue(Values *v, void *value) { v->got.push_back((long)(t_ptr_int)value); }

TEST_F(Defer, AScheduledQueuePassesEveryValueInOneRun) {
  Values values;
  void *q = schedule_queue_new(&values, fn(takeValue));
  ASSERT_NE(q, nullptr);
  for (long i = 1; i <= 32; ++i) EXPECT_EQ(schedule_queue(q, (void *)(t_ptr_int)i), 0);
  EXPECT_EQ(schedule_queue(q, (void *)33), -1) << "full: the value is dropped";
  double now = 0;
  clock_getftime(&now);
  sched_takepoll(1, now + 1);
  ASSERT_EQ(values.got.size(), 32u);
  EXPECT_EQ(values.got.front(), 1);
  EXPECT_EQ(values.got.back(), 32);
  EXPECT_EQ(schedule_queue(q, (void *)40), 0);
  EXPECT_EQ(schedule_queue(nullptr, (void *)40), -1);
  object_free(q);
  ASSERT_EQ(values.got.size(), 33u) << "freeing hands over what is left";
  EXPECT_EQ(values.got.back(), 40);
  EXPECT_EQ(globalClockCount(), 0);
}

}  // namespace
