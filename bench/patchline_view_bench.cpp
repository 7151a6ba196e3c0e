// Cord views and nested canvases: PatchlineComponent::hitTest for a
// straight, a three-segment and a curved cord at zoom 1 and 2 (JUCE asks it
// whenever it looks for the component under the pointer), and
// "getvisiblecanvasrect" through 1 and 3 levels of nested canvases (the
// snapping code reads it on every drag step). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "bench/bench_views.h"
#include "zel/zel.h"

namespace {

void world() { zel_bench::startViews(); }

t_object *newBox(t_object *p, double x, double y, double w = 40, double h = 20) {
  return zel_bench::placeBox(p, "newobj", "", x, y, w, h);
}

t_object *newPatcher() {
  world();
  return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
}

t_patcherview *viewOf(t_object *p) { return zel_bench::unlockedView(p, 1200, 900); }

enum Shape { straight = 0, segmented = 1, curved = 2 };

// One cord of the shape in a view of its own, at the zoom.
PatchlineComponent *cordView(Shape shape, double zoom) {
  static auto &made = *new std::map<int, PatchlineComponent *>;
  const int key = shape * 1000 + (int)(zoom * 100);
  if (PatchlineComponent *c = made[key]) return c;
  t_object *p = newPatcher();
  t_object *a = newBox(p, 100, 40);
  t_object *b = shape == straight ? newBox(p, 100, 400) : newBox(p, 400, 400);
  t_object *cord = jpatcher_doconnectobj(p, a, 0, b, 0);
  if (shape == segmented) {
    jpatchline_insertsegment(cord, -1, 100, 200);
    jpatchline_insertsegment(cord, -1, 400, 200);
  }
  t_patcherview *v = viewOf(p);
  object_attr_setfloat(&v->ob, gensym("zoomfactor"), zoom);
  PatchlineComponent *c = v->canvas->lineComponentFromLine(cord);
  made[key] = c;
  return c;
}

void BM_CordHitTest(benchmark::State &state) {
  PatchlineComponent *c = cordView((Shape)state.range(0), state.range(1) / 100.0);
  if (!c || c->getWidth() <= 0 || c->getHeight() <= 0) {
    state.SkipWithError("no cord view");
    return;
  }
  // Points spread over the view's bounds: most miss, some hit.
  std::vector<juce::Point<int>> points;
  for (int i = 0; i < 64; ++i) points.push_back({(i * 37) % c->getWidth(), (i * 53) % c->getHeight()});
  size_t i = 0;
  for (auto _ : state) {
    const auto &pt = points[i++ & 63];
    benchmark::DoNotOptimize(c->hitTest(pt.x, pt.y));
  }
}
BENCHMARK(BM_CordHitTest)
    ->ArgNames({"shape", "zoom%"})
    ->Args({straight, 100})
    ->Args({straight, 200})
    ->Args({segmented, 100})
    ->Args({segmented, 200})
    ->Args({curved, 100})
    ->Args({curved, 200})
    ->Unit(benchmark::kNanosecond);

// The innermost of a chain of views, each shown in a box of the next.
t_patcherview *nestedView(int levels) {
  static auto &made = *new std::map<int, t_patcherview *>;
  if (t_patcherview *v = made[levels]) return v;
  t_patcherview *inner = viewOf(newPatcher());
  t_patcherview *current = inner;
  for (int i = 1; i < levels; ++i) {
    t_object *p = newPatcher();
    t_object *holder = newBox(p, 50, 50, 600, 400);
    t_patcherview *outer = viewOf(p);
    object_method(&outer->ob, gensym("setcontainedcomponentnotransform"), holder, current->canvas);
    current->canvas->setBounds(0, 0, 600, 400);
    current = outer;
  }
  made[levels] = inner;
  return inner;
}

void BM_VisibleCanvasRect(benchmark::State &state) {
  t_patcherview *v = nestedView((int)state.range(0));
  t_rect r{0, 0, 0, 0};
  for (auto _ : state) {
    object_method(&v->ob, gensym("getvisiblecanvasrect"), &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_VisibleCanvasRect)->ArgName("levels")->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
