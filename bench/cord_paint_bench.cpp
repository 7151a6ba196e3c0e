// Painting the cords of a 1,000-cord canvas again when none of them changed:
// the cord layer painted whole into an image (every cord view's paint), the
// whole canvas with its 1,200 boxes, and a 200 x 200 dirty area of it (JUCE
// paints only the cord views whose bounds meet the clip). Cords run one row
// down, straight (reach 0) or 300 units across (reach 10); "kept" 0 paints
// every cord afresh, 1 draws what each cord view kept.
// Goal: 1,000 unchanged cords painted in at most 5 ms. Anchor: 73 ms to
// stroke every long diagonal again. Today (15-core machine shared with three
// other builds, load 11 to 22, RelWithDebInfo, median of 3), cord layer,
// kept as 32 x 32 tiles -> as runs of pixels: reach 0 2.7 -> 2.0 ms, reach 10
// 15.0 -> 7.1 ms (5.9 ms at load 11); whole canvas 12.1 -> 13.6 and 24.8 ->
// 18.1 ms; dirty area 0.27 -> 0.26 and 1.18 -> 0.48 ms. Drawn row by row
// across the cord layer (load 7 to 11, median of 3, before -> after,
// interleaved): reach 10 8.7 / 9.7 -> 4.9 / 3.4 ms, the 5 ms reached; reach 0
// 3.1 / 2.6 -> 3.0 / 2.3 ms; dirty area, reach 10, 0.57 / 0.55 -> 0.47 /
// 0.55 ms.
// Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "bench/bench_views.h"
#include "objects/message/message_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_testing.h"
#include "zel/jpatcher_lines.h"
#include "zel/zel.h"

namespace {

constexpr int kColumns = 100;
constexpr int kCords = 1000;

// Boxes in rows of kColumns, 30 units apart across and 60 down, each box's
// outlet joined to the inlet of the box a row below and reach columns to the
// right (0: short vertical cords; 10: diagonals 300 units across): kCords
// cords.
t_patcherview *canvasView(int reach) {
  static auto &made = *new std::map<int, t_patcherview *>;
  t_patcherview *&view = made[reach];
  if (view) return view;
  zel_bench::startViews(zel::message::trigger_initclass);
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  std::vector<t_object *> boxes;
  for (int i = 0; i < kCords + 2 * kColumns; ++i)
    boxes.push_back(zel_bench::placeBox(p, "newobj", "t b", 10 + (i % kColumns) * 30, 10 + (i / kColumns) * 60, 24, 20));
  for (int i = 0; i < kCords; ++i)
    if (!jpatcher_doconnectobj(p, boxes[(size_t)i], 0, boxes[(size_t)(i + kColumns + reach)], 0)) return nullptr;
  view = zel_bench::unlockedView(p, 3100, 760);
  return view;
}

int countCordViews(juce::Component &layer) {
  int n = 0;
  for (auto *c : layer.getChildren())
    if (c->getProperties().contains("PatchlineComponent") && c->isVisible()) ++n;
  return n;
}

// Arguments: the cords' reach, and whether the cord views keep their paint.
void paintInto(juce::Component &c, benchmark::State &state, juce::Rectangle<int> clip) {
  PatchlineViewsTesting::setPaintCacheEnabled(state.range(1) != 0);
  juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
  // One paint before timing, so that what is timed is a repaint.
  {
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
  }
  for (auto _ : state) {
    juce::Graphics g(image);
    g.reduceClipRegion(clip);
    c.paintEntireComponent(g, false);
  }
  PatchlineViewsTesting::setPaintCacheEnabled(true);
}

void cases(benchmark::internal::Benchmark *b) {
  b->ArgNames({"reach", "kept"});
  for (int reach : {0, 10})
    for (int kept : {0, 1}) b->Args({reach, kept});
  b->Unit(benchmark::kMillisecond);
}

void BM_RepaintCordLayer(benchmark::State &state) {
  t_patcherview *v = canvasView((int)state.range(0));
  juce::Component *layer = v ? v->canvas->getCordLayer() : nullptr;
  if (!layer || countCordViews(*layer) != kCords) {
    state.SkipWithError("the cords could not be made");
    return;
  }
  paintInto(*layer, state, layer->getLocalBounds());
  state.counters["cords"] = kCords;
}
BENCHMARK(BM_RepaintCordLayer)->Apply(cases);

void BM_RepaintCanvas(benchmark::State &state) {
  t_patcherview *v = canvasView((int)state.range(0));
  if (!v) {
    state.SkipWithError("the cords could not be made");
    return;
  }
  paintInto(*v->canvas, state, v->canvas->getLocalBounds());
}
BENCHMARK(BM_RepaintCanvas)->Apply(cases);

void BM_RepaintDirtyArea(benchmark::State &state) {
  t_patcherview *v = canvasView((int)state.range(0));
  if (!v) {
    state.SkipWithError("the cords could not be made");
    return;
  }
  paintInto(*v->canvas, state, {1000, 100, 200, 200});
}
BENCHMARK(BM_RepaintDirtyArea)->Apply(cases);

}  // namespace
