// The parameter record's hot paths: the linear-value setter for a Float and
// for an Int whose integer value does not change, opening, asking and
// closing a setting state, and one tick with an active ramp. Goal: at most
// 1 us per automated value (128 parameters in 10 % of a 64-sample block at
// 48 kHz), at most 50 ns on the unchanged-Int path, and no allocation.
// Also a wrapped "int" to a parameter-enabled box against the same class's
// own typed "int" (goal: at most 1.3 times that, plus the "valueof" set),
// a caller's set from a real value, and the owner's own "valueof" set.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>

#include "bench/bench_alloc_count.h"
#include "bench/bench_param_owner.h"
#include "bench/bench_support.h"
#include "kernel/core/object_method_internal.h"
#include "parameters/param_object_internal.h"
#include "zel/parameter_object.h"
#include "zel/zel.h"

namespace {

using namespace zel::parameters;

using BenchOwner = zel_bench::ParamOwner;

t_class *ownerClass() { return zel_bench::paramOwnerClass("parambenchowner"); }

void start() { zel_bench::startParameters("/tmp/zel-param-bench-XXXXXX"); }

struct Record {
  Record(long type) {
    start();
    owner = static_cast<BenchOwner *>(object_alloc(ownerClass()));
    x = param_object_new(&owner->ob);
    t_atom a;
    atom_setlong(&a, type);
    object_attr_setvalueof(x, gensym("parameter_type"), 1, &a);
    x->loaded = 1;
  }
  ~Record() {
    object_free(x);
    object_free(owner);
  }
  BenchOwner *owner;
  t_param_object *x;
};

template <typename F>
void measure(benchmark::State &state, F run) {
  run();  // anything made once is made before counting
  long before = zel_bench::allocations();
  for (auto _ : state) run();
  state.counters["allocs/call"] =
      benchmark::Counter(double(zel_bench::allocations() - before) / double(state.iterations()));
}

void SetLinearFloat(benchmark::State &state) {
  Record r(kFloat);
  double v = 0;
  measure(state, [&] {
    v = v >= 100 ? 0 : v + 1;
    param_object_parameter_settreloval(r.x, v);
  });
  benchmark::DoNotOptimize(r.owner->value);
}
BENCHMARK(SetLinearFloat);

void SetLinearIntUnchanged(benchmark::State &state) {
  Record r(kInt);
  param_object_parameter_settreloval(r.x, 64);
  double v = 64;
  measure(state, [&] {
    v = v >= 64.4 ? 63.6 : v + 0.1;
    param_object_parameter_settreloval(r.x, v);
  });
  benchmark::DoNotOptimize(r.owner->value);
}
BENCHMARK(SetLinearIntUnchanged);

void SettingStateOpenAskClose(benchmark::State &state) {
  Record r(kFloat);
  long sum = 0;
  measure(state, [&] {
    param_begin_setting_state(r.x, 1, 1);
    sum += param_get_notify_state(r.x) + param_setting_state_code(r.x);
    param_end_setting_state();
  });
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(SettingStateOpenAskClose);

void TickWithActiveRamp(benchmark::State &state) {
  Record r(kFloat);
  double now = 1000;
  param_utils_set_rampstate(&r.x->automation_ramp, 0, 127, now, 1e12);
  measure(state, [&] {
    now += 1;
    param_object_tick(r.x, 0, now);
  });
  benchmark::DoNotOptimize(r.owner->value);
}
BENCHMARK(TickWithActiveRamp);

// ---- parameter-enabled boxes ----

struct BenchBox {
  t_object ob;
  void *store;
  double value;
};

t_zel_err boxGet(BenchBox *x, long *ac, t_atom **av) {
  char made = 0;
  if (atom_alloc(ac, av, &made) != 0) return KERR_GENERIC;
  atom_setfloat(*av, x->value);
  *ac = 1;
  return KERR_NONE;
}
t_zel_err boxSet(BenchBox *x, long ac, t_atom *av) {
  if (ac > 0 && av) x->value = atom_getfloat(av);
  return KERR_NONE;
}
void boxInt(BenchBox *x, t_atom_long v) { x->value = (double)v; }

// wrapped: "int" through the parameter wrapper, else the class's own.
t_class *boxClass(bool wrapped) {
  static t_class *classes[2] = {nullptr, nullptr};
  t_class *&c = classes[wrapped];
  if (c) return c;
  c = class_new(wrapped ? "parambenchwrapped" : "parambenchplain", nullptr, nullptr, sizeof(BenchBox), nullptr, 0);
  class_obexoffset_set(c, offsetof(BenchBox, store));
  class_addmethod(c, zel::asMethod(boxGet), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(boxSet), "setvalueof", atomtype_cant, 0);
  if (wrapped)
    class_parameter_addmethod(c, zel::asMethod(boxInt), "int", 0, atomtype_long, 0);
  else
    class_addmethod(c, zel::asMethod(boxInt), "int", atomtype_long, 0);
  class_register(gensym("box"), c);
  // The kernel's own service table does not forward registration.
  if (!class_attr_get(c, gensym("parameter_enable"))) class_parameter_init(c);
  return c;
}

struct Box {
  explicit Box(bool wrapped, bool enable = true) {
    start();
    x = static_cast<BenchBox *>(object_alloc(boxClass(wrapped)));
    if (enable) object_attr_setlong(x, gensym("parameter_enable"), 1);
  }
  ~Box() { object_free(x); }
  BenchBox *x;
};

// "int" sent to the box, a new value each time.
void sendInts(benchmark::State &state, Box &b) {
  t_atom a;
  t_atom_long v = 0;
  measure(state, [&] {
    atom_setlong(&a, ++v & 127);
    object_method_typed(b.x, gensym("int"), 1, &a, nullptr);
  });
  benchmark::DoNotOptimize(b.x->value);
}

void IntOwnMethod(benchmark::State &state) {
  Box b(false, false);
  sendInts(state, b);
}
BENCHMARK(IntOwnMethod);

void IntWrappedToParameter(benchmark::State &state) {
  Box b(true);
  sendInts(state, b);
}
BENCHMARK(IntWrappedToParameter);

void ValueofSetByTheOwner(benchmark::State &state) {
  Box b(true);
  double v = 0;
  measure(state, [&] {
    v = v >= 100 ? 0 : v + 1;
    object_attr_setfloat(b.x, gensym("valueof"), v);
  });
  benchmark::DoNotOptimize(b.x->value);
}
BENCHMARK(ValueofSetByTheOwner);

void ValueSetFromReal(benchmark::State &state) {
  Box b(true);
  double v = 0;
  measure(state, [&] {
    double norm = 0, real = v = v >= 100 ? 0 : v + 1;
    object_parameter_value_set(&b.x->ob, 1, &norm, &real, 1);
  });
  benchmark::DoNotOptimize(b.x->value);
}
BENCHMARK(ValueSetFromReal);

}  // namespace
