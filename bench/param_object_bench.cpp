// The parameter record's hot paths: the linear-value setter for a Float and
// for an Int whose integer value does not change, opening, asking and
// closing a setting state, and one tick with an active ramp. Goal: at most
// 1 us per automated value (128 parameters in 10 % of a 64-sample block at
// 48 kHz), at most 50 ns on the unchanged-Int path, and no allocation.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "kernel/core/object_method_internal.h"
#include "parameters/param_object_internal.h"
#include "zel/zel.h"

namespace {

using namespace zel::parameters;

struct BenchOwner {
  t_object ob;
  void *store;
  double value;
};

t_class *ownerClass() {
  static t_class *c = [] {
    t_class *k = class_new("parambenchowner", nullptr, nullptr, sizeof(BenchOwner), nullptr, 0);
    class_obexoffset_set(k, offsetof(BenchOwner, store));
    class_addattr(k, attr_offset_new("valueof", gensym("float64"), 0, nullptr, nullptr, offsetof(BenchOwner, value)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void start() {
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zel-param-bench-XXXXXX", [] {
    jpatcher_initclass();
    parameter_init();
  }, false);
}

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

}  // namespace
