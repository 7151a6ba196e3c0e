// Copy and paste through the clipboard (run under an X server): the
// fragment and the JSON text of 100, 1,000 and 10,000 boxes with their
// cords, the paste of the same and its undo and redo (goal: linear in the
// boxes), and the clipboard's data types asked first and again with
// unchanged change counters (goal: the cached answer within 1 us).
//
// Paste + undo + redo, CPU time, 15-core machine shared with other builds:
//   before (each removed box walked the cord list by index):
//     100: 71 ms, 1,000: 1,683 ms (x24 for x10 boxes)
//   after (one walk of the cords for all removed boxes; cords indexed like
//   the boxes, so unlinking one and stepping to the next are one step):
//     100: 55 ms, 1,000: 619 ms, 10,000: 6,520 ms (x11, x10.5)
// Copy of the fragment / to the clipboard stayed linear throughout:
//   100: 12 / 23 ms, 1,000: 111 / 216 ms, 10,000: 1,188 / 1,730 ms.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_editing.h"
#include "kernel/core/object_method_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "patcheredit/clipboard.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "zel/systemclip.h"
#include "zel/zel.h"

namespace {

void setUp() {
  static juce::ScopedJuceInitialiser_GUI *gui = nullptr;
  static bool done = [] {
    gui = new juce::ScopedJuceInitialiser_GUI;
    zel_bench::startEditingWithCells("/tmp/zel-clipbench-XXXXXX", "ccell");
    return true;
  }();
  (void)done;
}

// n boxes in a grid, each fed by the one before.
t_object *patcherOf(long n) {
  std::string boxes, lines;
  for (long i = 0; i < n; ++i) {
    const double x = 10 + (double)(i % 100) * 70, y = 10 + (double)(i / 100) * 40;
    boxes += (i ? "," : "") + std::string(R"({"box":{"zelclass":"newobj","text":"ccell","id":"b-)") +
             std::to_string(i) + R"(","patching_rect":[)" + std::to_string(x) + "," + std::to_string(y) +
             ",50,20]}}";
    if (i)
      lines += (i > 1 ? "," : "") + std::string(R"({"patchline":{"source":["b-)") + std::to_string(i - 1) +
               R"(",0],"destination":["b-)" + std::to_string(i) + R"(",0]}})";
  }
  const std::string json = R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
  gensym("#P")->s_thing = nullptr;
  return jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
}

void BM_CopyFragment(benchmark::State &state) {
  setUp();
  t_object *p = patcherOf(state.range(0));
  std::vector<t_atom> boxes = zel_bench::allBoxes(p);
  for (auto _ : state) {
    t_dictionary *d = nullptr;
    jpatchercontroller_copytodictionary(jpatcher_get_controller(p), (long)boxes.size(), boxes.data(), &d);
    state.PauseTiming();
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    state.ResumeTiming();
  }
  freeobject(p);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CopyFragment)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_CopyToClipboard(benchmark::State &state) {
  setUp();
  t_object *p = patcherOf(state.range(0));
  std::vector<t_atom> boxes = zel_bench::allBoxes(p);
  for (auto _ : state) jpatchercontroller_copyboxes(jpatcher_get_controller(p), (long)boxes.size(), boxes.data(), 0);
  freeobject(p);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CopyToClipboard)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One paste, its undo and its redo per iteration.
void BM_PasteUndoRedo(benchmark::State &state) {
  setUp();
  t_object *source = patcherOf(state.range(0));
  std::vector<t_atom> boxes = zel_bench::allBoxes(source);
  jpatchercontroller_copyboxes(jpatcher_get_controller(source), (long)boxes.size(), boxes.data(), 0);
  t_object *p = patcherOf(0);
  t_object *c = jpatcher_get_controller(p);
  for (auto _ : state) {
    jpatchercontroller_paste(c);
    jpatchercontroller_undo(c);
    jpatchercontroller_redo(c);
    state.PauseTiming();
    jpatchercontroller_undo(c);
    state.ResumeTiming();
  }
  freeobject(p);
  freeobject(source);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteUndoRedo)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_DatatypesFirst(benchmark::State &state) {
  setUp();
  systemclip_puttext_open("{\"boxes\" : []}", 14);
  for (auto _ : state) {
    zel::patcheredit::clipboardResetCaches();
    benchmark::DoNotOptimize(zel::patcheredit::clipboardDatatypes());
  }
}
BENCHMARK(BM_DatatypesFirst)->Unit(benchmark::kMicrosecond);

void BM_DatatypesCached(benchmark::State &state) {
  setUp();
  systemclip_puttext_open("{\"boxes\" : []}", 14);
  zel::patcheredit::clipboardDatatypes();
  for (auto _ : state) benchmark::DoNotOptimize(zel::patcheredit::clipboardDatatypes());
}
BENCHMARK(BM_DatatypesCached)->Unit(benchmark::kMicrosecond);

}  // namespace
