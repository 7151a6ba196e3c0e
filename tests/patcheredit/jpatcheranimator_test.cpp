// The patcher animator on its main-thread clock: driven by the scheduler's
// poll and the main queue, with the system timer held.

#include <algorithm>
#include <utility>

#include "kernel/core/object_internal.h"
#include "kernel/sys/systimer_internal.h"
#include "kernel/sys/systimer_testing.h"
#include "patcheredit/jpatcheranimator.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "zel/clock.h"
#include "zel/qelem.h"
#include "zel/sched.h"

namespace {

using zel::test::EditTest;

// The initialiser is run for its side effect: googletest must have the environment before the
// tests start, and it takes ownership of the pointer, so nothing here deletes it.
const bool g_env = [] {
  ::testing::AddGlobalTestEnvironment(new zel::test::EditEnvironment());
  return true;
}();

struct Call {
  std::string who;
  // Nonzero on the last call for a task.
  long done;
  double progress;
};

// Shared by the targets of all tests in this process, so SetUp empties it. Indexes into it count
// from the start of the current test.
std::vector<Call> &calls() {
  static std::vector<Call> v;
  return v;
}

// A target whose "animate" records its calls under its name.
struct Target {
  // Must stay the first member: the same address is handed out as a t_object pointer and read back
  // as a Target.
  t_object ob;
  const char *name;
};

t_class *targetClass() {
  // Built on first use and kept for the whole process, so the class is registered once however
  // many tests ask for it.
  static t_class *c = [] {
    t_class *k = class_new("animtarget", nullptr, nullptr, sizeof(Target), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Target *x, void *data, long done, double progress) {
                      calls().push_back({x->name, done, progress});
                      (void)data;
                    }),
                    "animate", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Animator : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    calls().clear();
    p_ = empty();
    view(p_, &heard_);
    // The starting value is arbitrary, as the tests depend only on how far the held timer moves
    // from here.
    now_ = 100000;
    zel::systimer::holdClockForTests(now_);
    // Starts ahead of the scheduler's present time, so the times handed to the poll only go up.
    clock_getftime(&logical_);
    logical_ += 1000;
  }
  void TearDown() override {
    for (t_object *t : targets_)
      if (!object_isnogood(t)) freeobject(t);
    zel::systimer::releaseClockForTests();
    EditTest::TearDown();
  }
  t_object *target(const char *name) {
    auto *x = static_cast<Target *>(object_alloc(targetClass()));
    x->name = name;
    targets_.push_back(&x->ob);
    return &x->ob;
  }
  t_object *anim() { return jpatcheranimator_get(p_); }
  // The system timer reads now + ms; the scheduler's time moves on by
  // step, and what came due runs from the main queue.
  void advance(double ms, double step = 50) {
    // The two times are separate on purpose. The held timer decides a task's progress, while the
    // scheduler's time decides whether a tick is due. The default step of 50 is past the 33 ms
    // interval, so even advance(0) brings a tick. The timer has to be set before the poll and the
    // queue run, because the work done there reads it.
    now_ += ms;
    zel::systimer::holdClockForTests(now_);
    logical_ += step;
    sched_takepoll(1, logical_);
    sched_dequeue();
  }
  long told(const char *message) const {
    // A running total since SetUp, by exact match, so a check for 1 also proves that the message
    // was not sent twice.
    long n = 0;
    for (auto &h : heard_) n += h == std::string("patchernotify ") + message;
    return n;
  }

  t_object *p_ = nullptr;
  std::vector<std::string> heard_;
  std::vector<t_object *> targets_;
  double now_ = 0, logical_ = 0;
};

TEST_F(Animator, OnePerPatcherKeptInItsStore) {
  t_object *a = anim();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(anim(), a);
  EXPECT_STREQ(object_classname(a)->s_name, "jpatcheranimator");
  t_object *stored = nullptr;
  EXPECT_EQ(object_obex_lookup(p_, gensym("##patcheranimator##"), &stored), KERR_NONE);
  EXPECT_EQ(stored, a);
  EXPECT_NE(jpatcheranimator_get(empty()), a);
  EXPECT_EQ(jpatcheranimator_get(nullptr), nullptr);
}

TEST_F(Animator, ADurationOfZeroIsCalledOnceOnTheFirstTickAsDone) {
  t_object *t = target("t");
  EXPECT_EQ(jpatcheranimator_addtask(anim(), t, nullptr, 0), 0);
  EXPECT_EQ(told("jpatcheranimator_begin"), 1);
  EXPECT_TRUE(calls().empty()) << "nothing runs before the clock";
  // No time passes on the held timer, so the task is done because of its zero duration and not
  // because time ran out.
  advance(0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].done, 1);
  EXPECT_DOUBLE_EQ(calls()[0].progress, 1.0);
  EXPECT_EQ(told("jpatcheranimator_end"), 1);
  // Two more chances to tick: a finished task that stayed listed would be called again here.
  advance(40);
  advance(40);
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(jpatcheranimator_taskcount(anim()), 0);
}

TEST_F(Animator, TheFirstCallComesOnTheNextTickWithProgressNearZero) {
  t_object *t = target("t");
  jpatcheranimator_addtask(anim(), t, nullptr, 1000);
  advance(5);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].done, 0);
  EXPECT_NEAR(calls()[0].progress, 0.005, 1e-9);
  // 5 + 495 = 500 of 1000 ms, so progress is 0.5, counted from when the task was added.
  advance(495);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_NEAR(calls()[1].progress, 0.5, 1e-9);
  // 1100 ms have passed for a task of 1000; progress is held at 1.0 rather than reaching 1.1.
  advance(600);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[2].done, 1);
  EXPECT_DOUBLE_EQ(calls()[2].progress, 1.0);
  EXPECT_EQ(told("jpatcheranimator_end"), 1);
}

TEST_F(Animator, ASecondTaskNeitherBeginsAgainNorRestartsTheClock) {
  t_object *a = target("a"), *b = target("b");
  jpatcheranimator_addtask(anim(), a, nullptr, 1000);
  advance(10);
  ASSERT_EQ(calls().size(), 1u);
  jpatcheranimator_addtask(anim(), b, nullptr, 1000);
  EXPECT_EQ(told("jpatcheranimator_begin"), 1);
  // Less than the 33 ms step later nothing is due: the clock kept its time.
  advance(10, 10);
  EXPECT_EQ(calls().size(), 1u);
  // The timer is now 50 ms on. The second task was added at 10, so its progress is 40 / 1000 =
  // 0.04, measured from its own start and not from the first task's.
  advance(30);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[1].who, "a");
  EXPECT_EQ(calls()[2].who, "b");
  EXPECT_NEAR(calls()[2].progress, 0.04, 1e-9);
}

TEST_F(Animator, ACancelledTargetIsNotCalledAgainEvenWithATickPending) {
  t_object *a = target("a"), *b = target("b");
  jpatcheranimator_addtask(anim(), a, nullptr, 1000);
  jpatcheranimator_addtask(anim(), b, nullptr, 100);
  advance(10);
  ASSERT_EQ(calls().size(), 2u);
  jpatcheranimator_canceltasks(anim(), a);
  EXPECT_EQ(told("jpatcheranimator_end"), 0) << "cancelling says nothing by itself";
  // The second task is at 50 of its 100 ms, so it is still running and no end is announced.
  advance(40);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[2].who, "b");
  // This empties the list while a tick is still scheduled; the end message comes from that tick,
  // not from the cancel.
  jpatcheranimator_canceltasks(anim(), b);
  advance(40);
  EXPECT_EQ(calls().size(), 3u);
  EXPECT_EQ(told("jpatcheranimator_end"), 1) << "the pending tick found none left";
}

TEST_F(Animator, ATargetFreedWithoutCancellingIsDroppedBeforeItIsCalled) {
  t_object *gone = target("gone"), *kept = target("kept");
  jpatcheranimator_addtask(anim(), gone, nullptr, 1000);
  jpatcheranimator_addtask(anim(), kept, nullptr, 1000);
  advance(10);
  ASSERT_EQ(calls().size(), 2u);
  freeobject(gone);
  // Taken out of the list so that TearDown does not look at freed memory.
  targets_.erase(std::find(targets_.begin(), targets_.end(), gone));
  EXPECT_EQ(jpatcheranimator_taskcount(anim()), 1) << "its task went with it";
  advance(40);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[2].who, "kept");
  EXPECT_EQ(jpatcheranimator_taskcount(anim()), 1);
  jpatcheranimator_canceltasks(anim(), kept);
  advance(40);
  EXPECT_EQ(told("jpatcheranimator_end"), 1);
}

// A target that frees itself when its task ends cancels its own task from
// inside the call; one that adds a task waits for the next tick.
struct Chained {
  t_object ob;
  t_object *animator;
  int calls;
};

TEST_F(Animator, CallsMayCancelTheirOwnTaskOrAddOthers) {
  static t_class *k = [] {
    t_class *c = class_new("animchain", nullptr, nullptr, sizeof(Chained), nullptr, 0);
    class_addmethod(c, zel::asMethod(+[](Chained *x, void *, long done, double) {
                      ++x->calls;
                      // Cancelling goes by target, so it has to come before the add; the other way
                      // round it would remove the new task too.
                      jpatcheranimator_canceltasks(x->animator, &x->ob);
                      // The first call comes at 10 of 1000 ms with done 0 and adds a task of zero
                      // duration. That one arrives with done 1 and adds nothing, which ends the
                      // chain.
                      if (!done) jpatcheranimator_addtask(x->animator, &x->ob, nullptr, 0);
                    }),
                    "animate", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  auto *x = static_cast<Chained *>(object_alloc(k));
  x->animator = anim();
  targets_.push_back(&x->ob);
  jpatcheranimator_addtask(anim(), &x->ob, nullptr, 1000);
  advance(10);
  EXPECT_EQ(x->calls, 1) << "the task it added waits";
  EXPECT_EQ(jpatcheranimator_taskcount(anim()), 1);
  advance(40);
  EXPECT_EQ(x->calls, 2);
  EXPECT_EQ(jpatcheranimator_taskcount(anim()), 0);
  EXPECT_EQ(told("jpatcheranimator_end"), 1);
}

// A call that frees the animator's patcher ends the tick there: the
// animator went with its patcher, and the task after it is not called.
struct PatcherKiller {
  t_object ob;
  t_object *patcher;
};

TEST_F(Animator, ACallThatFreesThePatcherEndsTheTick) {
  static t_class *k = [] {
    t_class *c = class_new("animpatcherkiller", nullptr, nullptr, sizeof(PatcherKiller), nullptr, 0);
    class_addmethod(c, zel::asMethod(+[](PatcherKiller *x, void *, long, double) {
                      calls().push_back({"killer", 0, 0});
                      // The pointer is cleared before the free, so a further call could not free
                      // the patcher twice.
                      if (t_object *p = std::exchange(x->patcher, nullptr)) freeobject(p);
                    }),
                    "animate", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  gensym("#P")->s_thing = nullptr;
  t_object *doomed = jpatcher_load_frombuffer(nullptr, 0, "", 0, 0, nullptr);
  // Cleared again after the load, so that no binding to the doomed patcher can outlive it.
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(doomed, nullptr);
  t_object *animator = jpatcheranimator_get(doomed);
  ASSERT_NE(animator, nullptr);
  auto *killer = static_cast<PatcherKiller *>(object_alloc(k));
  killer->patcher = doomed;
  targets_.push_back(&killer->ob);
  t_object *after = target("after");
  jpatcheranimator_addtask(animator, &killer->ob, nullptr, 1000);
  // Added second, so its turn would come after the killer's in the same tick.
  jpatcheranimator_addtask(animator, after, nullptr, 1000);
  advance(10);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].who, "killer");
  // Both the patcher and its animator are gone by now, so only the record of calls may be
  // examined, not those pointers.
  advance(40);
  EXPECT_EQ(calls().size(), 1u) << "no animator is left to tick";
}

}  // namespace
