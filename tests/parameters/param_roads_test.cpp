// The roads of a value between a parameter-enabled object and its record:
// the owner's own changes, the record giving the owner a value, callers
// setting and reading a parameter, host gestures, the information query,
// the modulation the tick applies, and the test plug-in loaded by name.

#include <string>
#include <thread>

#include "tests/parameters/param_testing.h"
#include "zel/parameter_object.h"

namespace zel::test {
namespace {

using namespace zel::parameters;

t_symbol *sym(const char *s) { return gensym(s); }

void drain() {
  for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
  sched_dequeue();
}

class ValueRoads : public ParamTest {
 protected:
  // A loaded Float parameter over lo..hi with an exponent.
  ParamBox *floatBox(double lo, double hi, double exponent, t_param_object **out) {
    ParamBox *x = makeBox();
    t_param_object *r = record(x);
    object_attr_setlong(r, sym("parameter_type"), kFloat);
    object_attr_setfloat(r, sym("parameter_mmin"), lo);
    object_attr_setfloat(r, sym("parameter_mmax"), hi);
    object_attr_setfloat(r, sym("parameter_exponent"), exponent);
    r->loaded = 1;
    x->sets = 0;
    *out = r;
    return x;
  }
};

TEST_F(ValueRoads, AnOwnersOwnChangeIsNotWrittenBack) {
  t_param_object *r = nullptr;
  ParamBox *x = floatBox(0, 127, 1, &r);
  object_attr_setfloat(x, sym("valueof"), 64);
  EXPECT_DOUBLE_EQ(r->linear, 64);
  EXPECT_DOUBLE_EQ(r->automation_value, 64);
  EXPECT_EQ(x->sets, 0);
}

TEST_F(ValueRoads, AnOwnerReportingDuringItsUpdateIsNotWrittenAgain) {
  t_param_object *r = nullptr;
  ParamBox *x = floatBox(0, 127, 1, &r);
  x->echo = 1;
  param_object_parameter_settreloval(r, 50);
  EXPECT_EQ(x->sets, 1);
  EXPECT_DOUBLE_EQ(x->value, 50);
  EXPECT_DOUBLE_EQ(r->linear, 50);
  EXPECT_DOUBLE_EQ(r->automation_value, 0);  // the echo did not come back as a change
}

TEST_F(ValueRoads, ASetInsideTheOwnersUpdateIsRefused) {
  t_param_object *r = nullptr;
  ParamBox *x = floatBox(0, 127, 1, &r);
  double norm = 0, real = 10;
  SettingState update(r, kStateOwnerUpdate | kNotifyBit);
  EXPECT_EQ(object_parameter_value_set(&x->ob, 1, &norm, &real, 1), -1);
  EXPECT_DOUBLE_EQ(r->linear, 0);
}

TEST_F(ValueRoads, ASilentSetBeginsAHostGestureOnTheMainThread) {
  t_param_object *r = nullptr;
  ParamBox *x = floatBox(0, 127, 1, &r);
  StandInDevice *d = putInHost(&x->ob);
  double norm = 0, real = 10;
  EXPECT_EQ(object_parameter_value_set(&x->ob, 4, &norm, &real, 1), 0);
  EXPECT_EQ(d->gestures, 1);
  EXPECT_TRUE(pthread_equal(d->thread, pthread_self()));
  // Silent: the record moved, the owner was not called.
  EXPECT_DOUBLE_EQ(r->linear, 10);
  EXPECT_DOUBLE_EQ(r->pending, 10);
  EXPECT_EQ(x->sets, 0);
  std::thread other([&] {
    double n = 0, v = 20;
    object_parameter_value_set(&x->ob, 4, &n, &v, 1);
  });
  other.join();
  EXPECT_EQ(d->gestures, 1);
  drain();
  EXPECT_EQ(d->gestures, 2);
  EXPECT_TRUE(pthread_equal(d->thread, pthread_self()));
}

TEST_F(ValueRoads, RealValuesGoThroughTheExponent) {
  t_param_object *r = nullptr;
  ParamBox *x = floatBox(0, 100, 2, &r);
  double norm = 0, real = 25;
  EXPECT_EQ(object_parameter_value_set(&x->ob, 1, &norm, &real, 1), 0);
  EXPECT_DOUBLE_EQ(r->linear, 50);
  EXPECT_DOUBLE_EQ(norm, 0.5);
  EXPECT_DOUBLE_EQ(real, 25);
  EXPECT_DOUBLE_EQ(x->value, 25);
  EXPECT_EQ(x->sets, 1);
  // Reading converts only.
  real = 0;
  EXPECT_EQ(object_parameter_value_set(&x->ob, 2, &norm, &real, 1), 0);
  EXPECT_DOUBLE_EQ(real, 25);
  EXPECT_DOUBLE_EQ(norm, 0.5);
  // The information ids of the three scales.
  struct Case {
    long id;
    double value;
  };
  for (Case cs : {Case{42, 50}, Case{41, 0.5}, Case{40, 25}}) {
    long n = 0;
    t_atom *atoms = nullptr;
    ASSERT_EQ(object_parameter_getinfo(&x->ob, cs.id, &n, &atoms), 0);
    EXPECT_DOUBLE_EQ(atom_getfloat(atoms), cs.value) << cs.id;
    sysmem_freeptr(atoms);
  }
  long n = 0;
  t_atom *atoms = nullptr;
  EXPECT_EQ(object_parameter_getinfo(&x->ob, 35, &n, &atoms), -1);
  EXPECT_EQ(object_parameter_getinfo(&x->ob, 4, &n, &atoms), 0);
  sysmem_freeptr(atoms);
}

TEST_F(ValueRoads, IntegersRoundHalfAwayAndTheOwnerIsReadWhole) {
  ParamBox *x = makeBox();
  t_param_object *r = record(x);
  object_attr_setlong(r, sym("parameter_type"), kInt);
  double result = 0;
  r->automation_value = 2.5;
  EXPECT_DOUBLE_EQ(object_parameter_value_get(&x->ob, 1, 1, &result), 3);
  EXPECT_DOUBLE_EQ(result, 3);
  r->automation_value = -2.5;
  EXPECT_DOUBLE_EQ(object_parameter_value_get(&x->ob, 1, 1, &result), -3);
  x->answers = 1;
  x->answer = 3.7;
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, sym("valueof")), 3.0);
}

TEST_F(ValueRoads, APresetRestoreStateIsFound) {
  ParamBox *x = makeBox();
  t_param_object *r = record(x);
  EXPECT_EQ(object_parameter_is_in_endrestorepreset(&r->ob), 0);
  {
    SettingState restore(r, kStatePresetRestore | kNotifyBit);
    EXPECT_EQ(object_parameter_is_in_endrestorepreset(&r->ob), 1);
  }
  EXPECT_EQ(object_parameter_is_in_endrestorepreset(&r->ob), 0);
}

TEST_F(ValueRoads, TheFinishersApplyModulation) {
  struct Case {
    int32_t mode;
    double automation;
    double clip;
    double result;
  };
  const Case cases[] = {
      {kModBipolar, 2, 0.5, 3},    {kModBipolar, 8, 0.5, 9},  {kModBipolar, 8, 5, 10},
      {kModUnipolar, 8, -1, 0},    {kModUnipolar, 8, 1, 8},   {kModAdditive, 8, 1, 10},
      {kModAbsolute, 8, -10, 0},   {kModNone, 8, 5, 8},
  };
  t_param_object *r = nullptr;
  floatBox(0, 10, 1, &r);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    r->modmode = c.mode;
    r->lmin = 0;
    r->lmax = 10;
    r->automation_value = c.automation;
    r->clipmod_value = c.clip;
    r->parammod_value = 0;
    r->ramp_moved = 1;
    param_object_tick_finish_apply_modulation(r, 5);
    EXPECT_DOUBLE_EQ(r->linear, c.result);
    EXPECT_EQ(r->ramp_moved, 0);
    EXPECT_DOUBLE_EQ(r->last_output, 5);
  }
  // Without modulation: the clip value only for an indexed record with a mode.
  r->automation_value = 2;
  r->clipmod_value = 7;
  r->modmode = kModAbsolute;
  r->index = -1;
  param_object_tick_finish_do_not_apply_modulation(r, 6);
  EXPECT_DOUBLE_EQ(r->linear, 2);
  r->index = 0;
  param_object_tick_finish_do_not_apply_modulation(r, 7);
  EXPECT_DOUBLE_EQ(r->linear, 7);
  r->modmode = kModNone;
  param_object_tick_finish_do_not_apply_modulation(r, 8);
  EXPECT_DOUBLE_EQ(r->linear, 2);
}

// ---- the test plug-in ----

class ParamPlugin : public ValueRoads {
 protected:
  static void SetUpTestSuite() {
    startParameters();
    if (class_findbyname(gensym("box"), gensym("zeltestparam"))) return;
    ParamConsole forwarding;
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    const std::string bundle = std::string(ZEL_TEST_BUNDLES) + "/zeltestparam.zlo";
    ASSERT_EQ(path_frompathname(bundle.c_str(), &path, name), 0);
    ASSERT_EQ(external_bundleload(name, "zeltestparam", path), 0);
  }
  t_atom_long counts(t_object *x, long which) {
    return (t_atom_long)(t_ptr_int)object_method(x, sym("counts"), (void *)(t_ptr_int)which);
  }
};

TEST_F(ParamPlugin, AnOutsideClassBecomesAParameterByRegistering) {
  t_class *c = class_findbyname(gensym("box"), gensym("zeltestparam"));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->flags & CLASS_FLAG_PARAMETER);
  EXPECT_NE(class_attr_get(c, sym("parameter_enable")), nullptr);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("zeltestparam"), 0, nullptr));
  ASSERT_NE(x, nullptr);
  others_.insert(others_.begin(), x);
  t_atom a;
  atom_setlong(&a, 5);
  object_method_typed(x, sym("int"), 1, &a, nullptr);
  EXPECT_EQ(counts(x, 1), 1);
  EXPECT_EQ(record(x), nullptr);
  object_attr_setlong(x, sym("parameter_enable"), 1);
  t_param_object *r = record(x);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, kFloat);
  atom_setlong(&a, 12);
  object_method_typed(x, sym("int"), 1, &a, nullptr);
  EXPECT_EQ(counts(x, 1), 2);
  EXPECT_DOUBLE_EQ(r->linear, 12);
  EXPECT_EQ(counts(x, 0), 0);
  // The record gives it a value; its report of that value goes nowhere.
  r->loaded = 1;
  t_atom on;
  atom_setlong(&on, 1);
  object_method_typed(x, sym("setreport"), 1, &on, nullptr);
  param_object_parameter_settreloval(r, 30);
  EXPECT_EQ(counts(x, 0), 1);
  EXPECT_DOUBLE_EQ(r->linear, 30);
}

}  // namespace
}  // namespace zel::test
