// Ramps and ticks on a private scheduler, so every time read is exact
// logical time; deferral from a real second thread.

#include <thread>

#include "tests/parameters/param_testing.h"

using namespace zel::parameters;

namespace zel::test {
namespace {

// Drives ticks and ramps against a scheduler of its own that starts at logical time 1000. Each
// test puts its owner on that scheduler, sets a ramp or an automation value, ticks the record and
// counts what reached the owner.
class ParamTick : public ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    sched_ = scheduler_new();
    scheduler_is_run_by_pluginterface(sched_);
    scheduler_settime(sched_, 1000);
    previous_ = scheduler_set(sched_);
  }
  // The order matters: the base class cleans up while the scheduler still exists, then the
  // previous scheduler becomes current again, and only then is this one freed.
  void TearDown() override {
    ParamTest::TearDown();
    scheduler_set(previous_);
    object_free(reinterpret_cast<t_object *>(sched_));
  }
  t_param_object *onScheduler(Owner **o) {
    *o = makeOwner();
    // Stored before make(), so that the record picks up this scheduler during creation.
    object_obex_storeflags(*o, gensym("#S"), reinterpret_cast<t_object *>(sched_), 2);
    t_param_object *x = make(o);
    x->loaded = 1;
    return x;
  }
  // Running executes the clocks that are due up to t, whereas at() only moves the time and lets
  // nothing fire.
  void runTo(double t) { scheduler_run_flags(sched_, 1, t); }
  void at(double t) { scheduler_settime(sched_, t); }

  t_scheduler *sched_ = nullptr;
  t_scheduler *previous_ = nullptr;
};

TEST_F(ParamTick, RampAdvancesWithLogicalTime) {
  RampState r{};
  double v = 0;
  // From 0 to 10 over 100 ms the value gains 1 every 10 ms. On arrival the rate becomes 0, which
  // marks the ramp as idle, so the later update at 200 leaves the value at 10.
  param_utils_set_rampstate(&r, 0, 10, 0, 100);
  for (int i = 1; i <= 10; ++i) {
    param_utils_update_value_from_rampstate(&v, &r, i * 10.0);
    EXPECT_NEAR(v, i, 1e-9) << i;
  }
  EXPECT_EQ(r.rate, 0);
  param_utils_update_value_from_rampstate(&v, &r, 200);
  EXPECT_NEAR(v, 10, 1e-9);
  // A ramp with no length and no distance must be idle from the start, not the result of dividing
  // by zero.
  param_utils_set_rampstate(&r, 4, 4, 0, 0);
  EXPECT_EQ(r.rate, 0);
}

TEST_F(ParamTick, TicksCarryARampToTheOwner) {
  Owner *o = nullptr;
  t_param_object *x = onScheduler(&o);
  setAttr(x, "parameter_range", "0 10");
  param_utils_set_rampstate(&x->automation_ramp, 0, 10, 1000, 100);
  for (int i = 1; i <= 10; ++i) {
    at(1000 + i * 10);
    param_object_tick(x, 0, 1000 + i * 10);
    EXPECT_NEAR(o->value, i, 1e-9) << i;
  }
  EXPECT_EQ(x->automation_ramp.rate, 0);
  long sets = o->sets;
  param_object_tick(x, 0, 1110);  // idle ramp: nothing moves, nothing goes out
  EXPECT_EQ(o->sets, sets);
}

TEST_F(ParamTick, UpdateLimitDelaysEarlyOutputs) {
  Owner *o = nullptr;
  t_param_object *x = onScheduler(&o);
  setAttr(x, "parameter_speedlim", "50");
  x->automation_value = 1;
  param_object_tick(x, 1, 1000);
  EXPECT_EQ(o->sets, 1);
  x->automation_value = 2;
  at(1000);
  param_object_tick(x, 1, 1000);  // the same logical time: at once
  EXPECT_EQ(o->sets, 2);
  x->automation_value = 3;
  at(1020);
  // Only 20 ms have passed since the output at 1000, less than the limit of 50, so the value waits
  // for a clock at 1000 + 50 = 1050. That is why 1049 still shows two outputs.
  param_object_tick(x, 1, 1020);
  EXPECT_EQ(o->sets, 2);
  runTo(1049);
  EXPECT_EQ(o->sets, 2);
  runTo(1050);
  EXPECT_EQ(o->sets, 3);
  EXPECT_DOUBLE_EQ(o->value, 3);
  EXPECT_DOUBLE_EQ(x->last_output, 1050);
}

TEST_F(ParamTick, DeferredOutputReachesTheOwnerOnTheMainThread) {
  Owner *o = nullptr;
  t_param_object *x = onScheduler(&o);
  setAttr(x, "parameter_defer", "1");
  x->automation_value = 7;
  std::thread([x] { param_object_tick(x, 1, 1500); }).join();
  // The worker has already finished, so a count of 0 shows that it only queued the output.
  // sched_dequeue then delivers it on the calling thread.
  EXPECT_EQ(o->sets, 0);
  sched_dequeue();
  EXPECT_EQ(o->sets, 1);
  EXPECT_DOUBLE_EQ(o->value, 7);
  EXPECT_TRUE(pthread_equal(o->setter, pthread_self()));
}

TEST_F(ParamTick, WithoutDeferAnotherThreadSetsTheOwnerItself) {
  Owner *o = nullptr;
  t_param_object *x = onScheduler(&o);
  x->automation_value = 5;
  pthread_t worker{};
  std::thread t([x, &worker] {
    worker = pthread_self();
    param_object_tick(x, 1, 1500);
  });
  t.join();
  EXPECT_EQ(o->sets, 1);
  EXPECT_TRUE(pthread_equal(o->setter, worker));
}

struct ModCase {
  int32_t mode;
  double automation, clip, out;
};

TEST_F(ParamTick, FinisherAppliesTheModulationMode) {
  // In the range 0 to 10, bipolar scales the distance to the nearer end: 2 + 0.5 * 2 = 3, 8 + 0.5
  // * 2 = 9, and 2 + 5 * 2 = 12 is clamped to 10. Additive scales half the range: 4 + 0.5 * 5 =
  // 6.5. kModNone ignores the modulation value.
  const ModCase cases[] = {{kModBipolar, 2, 0.5, 3}, {kModBipolar, 8, 0.5, 9},  {kModBipolar, 2, 5, 10},
                           {kModUnipolar, 8, -1, 0}, {kModUnipolar, 8, 1, 8},   {kModAdditive, 4, 0.5, 6.5},
                           {kModAbsolute, 4, 9, 10}, {kModNone, 4, 9, 4}};
  for (const ModCase &c : cases) {
    SCOPED_TRACE(c.mode);
    Owner *o = nullptr;
    t_param_object *x = onScheduler(&o);
    setAttr(x, "parameter_range", "0 10");
    x->modmode = c.mode;
    x->automation_value = c.automation;
    x->clipmod_value = c.clip;
    param_object_tick_finish_apply_modulation(x, 1000);
    EXPECT_NEAR(o->value, c.out, 1e-9);
  }
}

TEST_F(ParamTick, SilentStateFinishesAtOnce) {
  Owner *o = nullptr;
  t_param_object *x = onScheduler(&o);
  setAttr(x, "parameter_speedlim", "50");
  // With the last output at 990 and a limit of 50, a tick at 1000 would normally wait until 1040.
  // The open state with notify 0 lets it through at once.
  x->last_output = 990;
  x->automation_value = 4;
  param_begin_setting_state(x, 1, 0);
  param_object_tick(x, 1, 1000);
  param_end_setting_state();
  EXPECT_EQ(o->sets, 1);
}

}  // namespace
}  // namespace zel::test
