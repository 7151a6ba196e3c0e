// One control change through the mapping of parameters to tables with 0, 1
// and 8 parameters mapped to that control, and one key press. The anchor is
// MIDI 1.0's wire rate, 3125 bytes a second: about 1042 three-byte messages
// a second on one port, so an event costs under a microsecond of a port's
// millisecond. Goals: at most 1 us an event with nothing mapped, at most
// 5 us with 8 mapped, and no allocation after the first event (the name is
// made in a fixed buffer and looked up as a symbol). The mapped parameters
// have no records here, so what is measured is the dispatch, the look-up
// and the value mapping up to the parameter's setter.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_alloc_count.h"
#include "bench/bench_param_owner.h"
#include "parameters/mapping/parameter_map.h"
#include "zel/dictionary.h"
#include "zel/zel.h"

namespace {

struct World {
  explicit World(long mapped) {
    zel_bench::startParameters("/tmp/zel-parameter-map-bench-XXXXXX");
    parameter_map_init();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    parameter_map_initpatcher(patcher);
    for (long i = 0; i < mapped; ++i) {
      t_dictionary *d = dictionary_new();
      dictionary_appendsym(d, gensym("srctype"), gensym("midi"));
      dictionary_appendsym(d, gensym("srcname"), gensym("7.ctrl.0.chan.midi"));
      dictionary_appendsym(d, gensym("dstname"), gensym(("param" + std::to_string(i)).c_str()));
      dictionary_appendfloat(d, gensym("max"), 127);
      parameter_map_docreate_direct(patcher, d);
      object_free(d);
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("srctype"), gensym("key"));
    dictionary_appendsym(d, gensym("srcname"), gensym("0.modifiers.38.code.key"));
    dictionary_appendsym(d, gensym("dstname"), gensym("param0"));
    parameter_map_docreate_direct(patcher, d);
    object_free(d);
  }
  ~World() { object_free(patcher); }
  t_object *patcher;
};

void ControlChange(benchmark::State &state) {
  World w(state.range(0));
  t_midi_eventnotification e{3, 7, 64, 0, nullptr, 0};
  parameter_map_global_midievent(&e);  // the name's symbol is made once
  long before = zel_bench::allocations();
  for (auto _ : state) {
    e.data2 = (unsigned char)((e.data2 + 1) & 0x7F);
    parameter_map_global_midievent(&e);
  }
  state.counters["allocs/event"] =
      benchmark::Counter(double(zel_bench::allocations() - before) / double(state.iterations()));
}
BENCHMARK(ControlChange)->Arg(0)->Arg(1)->Arg(8);

void KeyPress(benchmark::State &state) {
  World w(1);
  t_object *notifier = gensym("##eventnotifier##")->s_thing;
  t_parameter_map_keyevent k{'a', 38, 0, 0};
  object_notify(notifier, gensym("key"), &k);
  long before = zel_bench::allocations();
  for (auto _ : state) object_notify(notifier, gensym("key"), &k);
  state.counters["allocs/event"] =
      benchmark::Counter(double(zel_bench::allocations() - before) / double(state.iterations()));
}
BENCHMARK(KeyPress);

}  // namespace
