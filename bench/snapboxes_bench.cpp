// One drag step's snapping of a moved box to its neighbours: snapBoxes at
// 100, 1,000 and 10,000 boxes, 100 of them close around the moved box, and
// the allocations each call makes. A pointer at 60 Hz leaves 16.7 ms per
// step for everything. Today (15-core machine shared with three other
// builds, load about 9, RelWithDebInfo, median of 3), before -> after the
// box walks were made linear: 100 / 1,000 / 10,000 boxes 17 / 136 / 1,298
// us -> 6.7 / 50 / 464 us, 29 / 35 / 43 -> 14 allocations per call.
// Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <map>

#include "bench/bench_alloc_count.h"
#include "bench/bench_views.h"
#include "objects/message/message_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/zel.h"

namespace {

struct World {
  t_object *patcher = nullptr;
  t_patcherview *view = nullptr;
  t_object *moved = nullptr;
};

// The moved box at (400, 300) with 99 small boxes packed around it, and the
// rest in rows further off, most of them beyond the visible area.
World world(int boxes) {
  static auto &made = *new std::map<int, World>;
  World &w = made[boxes];
  if (w.view) return w;
  zel_bench::startViews(zel::message::trigger_initclass);
  w.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  w.moved = zel_bench::placeBox(w.patcher, "newobj", "t b", 400, 300, 40, 20);
  for (int i = 0; i < 99; ++i)
    zel_bench::placeBox(w.patcher, "newobj", "t b", 385 + (i % 11) * 6.3, 285 + (i / 11) * 5.1, 6, 4);
  for (int i = 100; i < boxes; ++i)
    zel_bench::placeBox(w.patcher, "newobj", "t b", 10 + (i % 100) * 47.0, 600 + (i / 100) * 33.0, 30, 20);
  w.view = zel_bench::unlockedView(w.patcher, 3200, 2000);
  object_attr_setlong(&w.view->ob, gensym("snaptoobjects"), 1);
  return w;
}

SizingPatcherComponentListener *sizingListener(PatcherComponent &canvas) {
  for (auto &l : canvas.getListeners())
    if (auto *s = dynamic_cast<SizingPatcherComponentListener *>(l.get())) return s;
  return nullptr;
}

void BM_SnapBoxes(benchmark::State &state) {
  World w = world((int)state.range(0));
  PatcherComponent &canvas = *w.view->canvas;
  SizingPatcherComponentListener *sizing = sizingListener(canvas);
  if (!sizing || !w.moved) {
    state.SkipWithError("no canvas to snap on");
    return;
  }
  t_atom moved;
  atom_setobj(&moved, w.moved);
  sizing->moveBoxBegin(&canvas, true);
  const long before = zel_bench::allocations();
  for (auto _ : state) sizing->snapBoxes(&canvas, 1, &moved, w.moved, 19);
  const long after = zel_bench::allocations();
  sizing->moveBoxEnd(&canvas);
  state.counters["allocations_per_call"] =
      benchmark::Counter((double)(after - before) / (double)std::max<int64_t>(1, state.iterations()));
  state.counters["boxes"] = (double)state.range(0);
}
BENCHMARK(BM_SnapBoxes)->ArgName("boxes")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
