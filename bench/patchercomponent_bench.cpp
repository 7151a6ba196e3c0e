// The canvas at scale: filling it through "newobject" notifications with
// 1,000 and 10,000 boxes and as many cords (goal: 10,000 + 10,000 in under
// 1 s, linear), one doUpdateBounds with 10,000 boxes (goal: under 2 ms, it
// runs after every gesture) and one ZoomTo with 10,000 views. Run under
// xvfb-run. On the shared 8-core machine (RelWithDebInfo, under load):
// filling 3.3 ms at 1,000 and 32 ms at 10,000 (linear; a later run with
// 5,000 added: 6.7 / 61 / 126 ms at 1,000 / 5,000 / 10,000, 2.07x from
// 5,000 to 10,000), doUpdateBounds
// 0.48 ms, ZoomTo 11 ms. Boxes arrive in the patcher's order, as when a
// view opens. Freeing every box's view in that order, 10,000 and 30,000:
// 18 ms and 93 ms (the lists of views take constant time per view; what
// grows is JUCE's list of a layer's children, shifted at each removal).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_links_internal.h"
#include "zel/jpatcher_lines.h"
#include "bench/bench_views.h"
#include "zel/zel.h"

namespace {

void world() { zel_bench::startViews(); }

t_object *newBox(t_object *p, double x, double y) { return zel_bench::placeBox(p, "newobj", "", x, y, 40, 20); }

// A patcher of n boxes in a grid and n cords between them; the same one for
// every run of a size.
struct Doc {
  t_object *patcher = nullptr;
  std::vector<t_object *> boxes, cords;
};

Doc &doc(long n) {
  static auto &docs = *new std::map<long, Doc>;
  Doc &d = docs[n];
  if (d.patcher) return d;
  world();
  d.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  for (long i = 0; i < n; ++i) d.boxes.push_back(newBox(d.patcher, (i % 100) * 60.0, (i / 100) * 40.0));
  for (long i = 0; i < n; ++i)
    d.cords.push_back(jpatcher_doconnectobj(d.patcher, d.boxes[(size_t)i], 0, d.boxes[(size_t)((i + 1) % n)], 0));
  return d;
}

std::unique_ptr<PatcherComponent> filled(Doc &d) {
  auto c = std::make_unique<PatcherComponent>(d.patcher, nullptr);
  c->setBounds(0, 0, 800, 600);
  // In the patcher's order, as a view that opens walks them.
  for (t_object *b : zel::patcherview::links::patcher_boxes(d.patcher)) c->boxnotify_newobject(b);
  for (t_object *l : d.cords)
    if (l) c->linenotify_newobject(l);
  return c;
}

void BM_FillThroughNewobject(benchmark::State &state) {
  Doc &d = doc(state.range(0));
  for (auto _ : state) {
    auto c = filled(d);
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillThroughNewobject)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_DoUpdateBounds(benchmark::State &state) {
  Doc &d = doc(state.range(0));
  auto c = filled(d);
  for (auto _ : state) c->doUpdateBounds(true);
}
BENCHMARK(BM_DoUpdateBounds)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ZoomTo(benchmark::State &state) {
  Doc &d = doc(state.range(0));
  auto c = filled(d);
  bool big = false;
  for (auto _ : state) c->ZoomTo((big = !big) ? 2.0 : 1.0);
}
BENCHMARK(BM_ZoomTo)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// A view told of every box's free, in the patcher's order, as when a big
// patcher closes with its view open: the time per box should not grow.
void BM_FreeEveryBoxView(benchmark::State &state) {
  Doc &d = doc(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto c = filled(d);
    state.ResumeTiming();
    for (t_object *b : zel::patcherview::links::patcher_boxes(d.patcher)) c->boxnotify_free(b);
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FreeEveryBoxView)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);
