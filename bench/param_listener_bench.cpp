// One parameter value change told by the hub to its clients: listeners of
// the parameter and info providers (the two arguments), 0 to 100 of each.
// Every change of every parameter reaches them all; a listener only sets
// its queue element, so changes before the main thread runs cost no more.
// Goal: at most 2 us at 100 listeners, and no allocation per change.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_param_owner.h"
#include "parameters/param_hub_internal.h"
#include "zel/zel.h"

namespace {

using namespace zel::parameters;

struct World {
  World(long listeners, long providers) {
    zel_bench::startParameters("/tmp/zel-param-listener-bench-XXXXXX");
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    hub = param_hub_cast(parameter_get_hub_for_patcher(patcher, 1));
    owner = static_cast<zel_bench::ParamOwner *>(object_alloc(zel_bench::paramOwnerClass("paramlistenerbenchowner")));
    record = param_object_new(&owner->ob);
    record->longname = gensym("cutoff");
    t_atom a[2];
    atom_setobj(&a[0], patcher);
    atom_setsym(&a[1], gensym("cutoff"));
    for (long i = 0; i < listeners; ++i)
      made.push_back(static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("paramlistener"), 2, a)));
    for (long i = 0; i < providers; ++i)
      made.push_back(static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("paraminfoprovider"), 1, a)));
  }
  ~World() {
    for (t_object *o : made) object_free(o);
    object_free(record);
    object_free(owner);
    object_free(patcher);
  }
  t_object *patcher;
  t_param_hub *hub;
  zel_bench::ParamOwner *owner;
  t_param_object *record;
  std::vector<t_object *> made;
};

void ValueChangeToHubClients(benchmark::State &state) {
  World w(state.range(0), state.range(1));
  param_hub_update_values_for_param(w.hub, w.record);  // anything made once is made before counting
  long before = zel_bench::allocations();
  for (auto _ : state) param_hub_update_values_for_param(w.hub, w.record);
  state.counters["allocs/call"] =
      benchmark::Counter(double(zel_bench::allocations() - before) / double(state.iterations()));
}
BENCHMARK(ValueChangeToHubClients)->Args({0, 0})->Args({10, 10})->Args({50, 50})->Args({100, 0})->Args({100, 100});

}  // namespace
