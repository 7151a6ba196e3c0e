// The view object at scale: making a view (no window) of a patcher with
// 1,000, 5,000 and 10,000 boxes and as many cords, which fills its canvas
// (goal: linear, 10,000 + 10,000 within 1 s; on the busy 8-core machine
// 4 to 14 / 62 / 123 ms, 2x from 5,000 to 10,000, the small size varying
// most between runs); and painting the content component
// at 1920 x 1080 into an image with the tiled grid at 100 % and 110 %,
// against drawing every grid line (goal: within a 16.7 ms frame, the tile
// at least 5 times faster). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/jpatcher_lines.h"
#include "bench/bench_views.h"
#include "zel/zel.h"

namespace {

void world() { zel_bench::startViews(); }

t_object *newBox(t_object *p, double x, double y) { return zel_bench::placeBox(p, "newobj", "", x, y, 40, 20); }

t_object *patcherOf(long n) {
  static auto &made = *new std::map<long, t_object *>;
  if (t_object *p = made[n]) return p;
  world();
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  std::vector<t_object *> boxes;
  for (long i = 0; i < n; ++i) boxes.push_back(newBox(p, (i % 100) * 60.0, (i / 100) * 40.0));
  for (long i = 0; i < n; ++i) jpatcher_doconnectobj(p, boxes[(size_t)i], 0, boxes[(size_t)((i + 1) % n)], 0);
  made[n] = p;
  return p;
}

t_patcherview *viewOf(t_object *p) { return zel_bench::newView(p); }

void BM_ViewCreateAndFill(benchmark::State &state) {
  t_object *p = patcherOf(state.range(0));
  for (auto _ : state) {
    t_patcherview *v = viewOf(p);
    benchmark::DoNotOptimize(v);
    state.PauseTiming();
    freeobject(&v->ob);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewCreateAndFill)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// An unlocked, empty view at 1920 x 1080 with grid lines of 15 at the zoom.
t_patcherview *gridView(double zoom) {
  static auto &views = *new std::map<int, t_patcherview *>;
  const int key = (int)(zoom * 100);
  if (t_patcherview *v = views[key]) return v;
  world();
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  jpatcher_set_gridsize(p, 15, 15);
  t_patcherview *v = viewOf(p);
  object_attr_setlong(&v->ob, gensym("locked"), 0);
  object_attr_setlong(&v->ob, gensym("grid"), 1);
  v->canvas->setBounds(0, 0, 1920, 1080);
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), zoom);
  v->canvas->getContentComponent()->setSize(4000, 3000);
  views[key] = v;
  return v;
}

void BM_PaintContentTiled(benchmark::State &state) {
  t_patcherview *v = gridView(state.range(0) / 100.0);
  auto *content = v->canvas->getContentComponent();
  juce::Image image(juce::Image::ARGB, 1920, 1080, true);
  for (auto _ : state) {
    juce::Graphics g(image);
    content->paint(g);
  }
}
BENCHMARK(BM_PaintContentTiled)->Arg(100)->Arg(110)->Unit(benchmark::kMillisecond);

// The same grid drawn line by line, as painting without a tile would.
void BM_PaintEveryLine(benchmark::State &state) {
  const double cell = 15 * state.range(0) / 100.0;
  juce::Image image(juce::Image::ARGB, 1920, 1080, true);
  const juce::Colour bg = juce::Colours::white, line = bg.contrasting(0.1f);
  for (auto _ : state) {
    juce::Graphics g(image);
    g.fillAll(bg);
    g.setColour(line);
    for (double x = 0; x < 1920; x += cell) g.drawLine((float)x, 0, (float)x, 1080, 1.0f);
    for (double y = 0; y < 1080; y += cell) g.drawLine(0, (float)y, 1920, (float)y, 1.0f);
  }
}
BENCHMARK(BM_PaintEveryLine)->Arg(100)->Arg(110)->Unit(benchmark::kMillisecond);

}  // namespace
