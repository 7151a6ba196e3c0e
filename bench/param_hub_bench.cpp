// The parameter hub's hot paths. The host's "setautomationvalue" then
// "tick" for 1, 100 and 1000 indexed parameters from a second thread, with
// no allocation: an audio block of 64 samples at 48 kHz is 1.33 ms, and 128
// automated parameters should take under 10 % of it (goal: at most 1 us per
// parameter). Gathering and swapping 10,000 records (goal: 10 ms), and the
// load function filing 1000 records all saved as "cutoff" (goal: 10 ms in
// all, growing linearly with the count).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <thread>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_param_owner.h"
#include "bench/bench_support.h"
#include "parameters/param_hub_internal.h"
#include "zel/host/method.h"
#include "zel/parameter.h"
#include "zel/zel.h"

namespace {

using namespace zel::parameters;

using BenchOwner = zel_bench::ParamOwner;

t_class *ownerClass() { return zel_bench::paramOwnerClass("hubbenchowner"); }

void start() { zel_bench::startParameters("/tmp/zel-hub-bench-XXXXXX"); }

// A patcher with its hub and `count` records filed in its registry.
struct Tree {
  explicit Tree(long count, bool gathered = true) {
    start();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    hub = parameter_get_hub_for_patcher(patcher, 1);
    for (long i = 0; i < count; ++i) add(i);
    if (gathered) {
      object_method(hub, gensym("gather"), (void *)0);
      object_method(hub, gensym("swap"));
    }
  }
  t_param_object *make() {
    auto *o = static_cast<BenchOwner *>(object_alloc(ownerClass()));
    owners.push_back(o);
    t_param_object *r = param_object_new(&o->ob);
    records.push_back(r);
    return r;
  }
  void add(long i) {
    t_param_object *r = make();
    char name[32];
    std::snprintf(name, sizeof name, "p%ld", i);
    r->longname = r->shortname = gensym(name);
    r->loaded = 1;
    param_hub_file(patcher, r->longname, r);
  }
  // In the order the boxes would go: records, owners, then the patcher, so
  // no record outlives a round and registrations do not pile up.
  ~Tree() {
    for (t_param_object *r : records) object_free(r);
    for (BenchOwner *o : owners) object_free(o);
    object_free(patcher);
  }
  t_object *patcher;
  t_object *hub;
  std::vector<BenchOwner *> owners;
  std::vector<t_param_object *> records;
};

void AutomateAndTick(benchmark::State &state) {
  const long n = state.range(0);
  Tree tree(n);
  method set = object_getmethod(tree.hub, gensym("setautomationvalue"));
  method tick = object_getmethod(tree.hub, gensym("tick"));
  long before = 0, after = 0;
  std::thread host([&] {
    double v = 0;
    auto round = [&] {
      v = v >= 100 ? 0 : v + 1;
      for (long i = 0; i < n; ++i) zel::invoke(set, tree.hub, i, v, 0.0, 0.0, 0.0);
      zel::invoke(tick, tree.hub);
    };
    round();
    before = zel_bench::allocations();
    for (auto _ : state) round();
    after = zel_bench::allocations();
  });
  host.join();
  state.counters["allocs/round"] = benchmark::Counter(double(after - before) / double(state.iterations()));
  state.counters["per parameter"] =
      benchmark::Counter(double(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(AutomateAndTick)->Arg(1)->Arg(100)->Arg(1000)->UseRealTime();

void GatherAndSwap10000(benchmark::State &state) {
  Tree tree(10000);
  for (auto _ : state) {
    object_method(tree.hub, gensym("gather"), (void *)0);
    object_method(tree.hub, gensym("swap"));
  }
}
BENCHMARK(GatherAndSwap10000)->Unit(benchmark::kMillisecond);

void LoadAllNamedCutoff(benchmark::State &state) {
  const long n = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto *tree = new Tree(0, false);
    std::vector<t_param_object *> made;
    for (long i = 0; i < n; ++i) {
      t_param_object *r = tree->make();
      r->longname = gensym("cutoff");
      made.push_back(r);
    }
    // The records need a patcher of their own to find the hub holder.
    for (BenchOwner *o : tree->owners) object_obex_storeflags(o, gensym("#P"), tree->patcher, 2);
    state.ResumeTiming();
    for (t_param_object *r : made) param_object_loadfn(r);
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(LoadAllNamedCutoff)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace


