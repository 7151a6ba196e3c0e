// What the canvas does on every pointer motion: finding the cord under the
// pointer among 1,000 and 10,000 cords, one marquee step over 5,000 boxes and
// 5,000 cords, and lighting the inlet ahead of a cord being drawn among 1,000
// boxes. X11 delivers motion up to every 8 ms. The marquee step here is the
// selection alone: canvas_drag_paint_bench times a motion with its repaint
// against the goal of 1.5 ms (anchor: the peer's 1.8 ms). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "bench/bench_views.h"
#include "objects/message/message_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_links_internal.h"
#include "zel/jpatcher_lines.h"
#include "zel/zel.h"

namespace {

constexpr int kColumns = 100;

// A patcher with boxes in rows of kColumns, 30 units apart across and 60
// down, each box's outlet joined to the inlet of the box below it until
// there are that many cords; shown unlocked in a large view.
struct Grid {
  t_object *patcher = nullptr;
  t_patcherview *view = nullptr;
};

Grid grid(int boxes, int cords) {
  static auto &made = *new std::map<std::pair<int, int>, Grid>;
  Grid &g = made[{boxes, cords}];
  if (g.view) return g;
  zel_bench::startViews(zel::message::trigger_initclass);
  g.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  std::vector<t_object *> made_boxes;
  for (int i = 0; i < boxes; ++i)
    made_boxes.push_back(
        zel_bench::placeBox(g.patcher, "newobj", "t b", 10 + (i % kColumns) * 30, 10 + (i / kColumns) * 60, 24, 20));
  for (int i = 0; i < cords && i + kColumns < boxes; ++i)
    if (!jpatcher_doconnectobj(g.patcher, made_boxes[i], 0, made_boxes[i + kColumns], 0)) return g;
  g.view = zel_bench::unlockedView(g.patcher, 3200, 2000);
  return g;
}

// Points where a pointer might be: between the rows, where the cords run.
std::vector<juce::Point<int>> pointerPath(PatcherComponent &canvas) {
  std::vector<juce::Point<int>> points;
  for (int i = 0; i < 64; ++i)
    points.push_back(canvas.getZoomController().canvasToContent(20 + (i * 47) % 2900, 40 + (i * 31) % 1500));
  return points;
}

void BM_CordUnderPointer(benchmark::State &state) {
  const int cords = (int)state.range(0);
  Grid g = grid(cords + kColumns, cords);
  if (!g.view) {
    state.SkipWithError("the cords could not be made");
    return;
  }
  PatcherComponent &canvas = *g.view->canvas;
  const auto points = pointerPath(canvas);
  size_t i = 0;
  int segment = -1;
  for (auto _ : state) benchmark::DoNotOptimize(canvas.getPatchLineAt(points[i++ & 63], &segment));
  state.counters["cords"] = cords;
}
BENCHMARK(BM_CordUnderPointer)->ArgName("cords")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MarqueeStep(benchmark::State &state) {
  Grid g = grid(5000, 5000);
  if (!g.view) {
    state.SkipWithError("the cords could not be made");
    return;
  }
  PatcherComponent &canvas = *g.view->canvas;
  // A band over about a tenth of the boxes, growing and shrinking as a drag does.
  int step = 0;
  for (auto _ : state) {
    const int w = 300 + (step++ % 16) * 10;
    const juce::Rectangle<int> band(0, 0, w, 600);
    canvas.selectWithin(true, true, &band, false);
  }
  const juce::Rectangle<int> none(0, 0, 0, 0);
  canvas.selectWithin(true, true, &none, false);
}
BENCHMARK(BM_MarqueeStep)->Unit(benchmark::kMillisecond);

void BM_InletAheadOfACord(benchmark::State &state) {
  Grid g = grid(1000, 0);
  PatcherComponent &canvas = *g.view->canvas;
  const auto boxes = zel::patcherview::links::patcher_boxes(g.patcher);
  if (boxes.empty() || !canvas.startConnecting(boxes.front(), 0, true)) {
    state.SkipWithError("no cord to draw");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    const double x = 20 + (double)((i * 47) % 2900), y = 40 + (double)((i * 31) % 1500);
    ++i;
    canvas.updateHighlightedInletOrOutlet(x, y);
  }
  canvas.abandonPendingLine(true);
}
BENCHMARK(BM_InletAheadOfACord)->Unit(benchmark::kMicrosecond);

}  // namespace
