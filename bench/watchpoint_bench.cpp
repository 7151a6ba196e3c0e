// One "int" through a watched cord while tracing is on (the outlet's
// monitor call, recording the message, the history's append, no printing),
// against the same message through the same cord without a watchpoint (the
// anchor: the unwatched delivery, as the outlet benchmark measures it).
// Figure to beat: at most 150 ns added per message, and no allocation while
// the atom count stays the same ("allocs_per_msg" 0).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/bench_alloc_count.h"
#include "zel/host/wiretap.h"
#include "zel/application.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_script.h"
#include "zel/jpatchline.h"
#include "zel/zel.h"

namespace {

struct World {
  t_object *patcher = nullptr;
  t_object *cord = nullptr;
  void *outlet = nullptr;
};

World &world() {
  static World w = [] {
    static std::string home = [] {
      std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
      return std::string(mkdtemp(pattern.data()));
    }();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    jpatcher_initclass();
    zel_internals_init();
    wiretap_initclass();
    World made;
    gensym("#P")->s_thing = nullptr;
    made.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    t_object *from = newobject_sprintf(made.patcher, "@zelclass newobj @text \"t b\" @patching_rect 20 20 40 20");
    t_object *to = newobject_sprintf(made.patcher, "@zelclass newobj @text \"t b\" @patching_rect 20 120 40 20");
    made.cord = from && to ? jpatcher_doconnectobj(made.patcher, from, 0, to, 0) : nullptr;
    made.outlet = from ? outlet_nth(jbox_get_object(from), 0) : nullptr;
    return made;
  }();
  return w;
}

void setWatch(t_object *cord, t_atom_long id, t_atom_long flags) {
  t_atom_long v[2] = {id, flags};
  object_attr_setlong_array(cord, gensym("wiretap_info"), 2, v);
}

void run(benchmark::State &state, bool watched) {
  World &w = world();
  if (!w.cord || !w.outlet) {
    state.SkipWithError("no cord");
    return;
  }
  setWatch(w.cord, watched ? 1 : 0, watched ? 1 : 0);
  if (watched && !jpatchline_get_wiretap(w.cord)) {
    state.SkipWithError("no watchpoint");
    return;
  }
  msg_debug_settrace(1);
  outlet_int(w.outlet, 0);  // the last message's array exists from here on
  const long before = zel_bench::allocations();
  t_atom_long i = 0;
  for (auto _ : state) outlet_int(w.outlet, ++i);
  const long made = zel_bench::allocations() - before;
  state.counters["allocs_per_msg"] =
      benchmark::Counter((double)made / (double)(state.iterations() ? state.iterations() : 1));
  msg_debug_settrace(0);
  setWatch(w.cord, 0, 0);
}

void BM_IntThroughUnwatchedCord(benchmark::State &state) { run(state, false); }
void BM_IntThroughWatchedCord(benchmark::State &state) { run(state, true); }

BENCHMARK(BM_IntThroughUnwatchedCord);
BENCHMARK(BM_IntThroughWatchedCord);

}  // namespace
