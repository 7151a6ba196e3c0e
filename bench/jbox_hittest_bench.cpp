// Hit testing at pointer rate: one box (no allocation, counted) and whole
// patchers of 100, 1,000 and 10,000 boxes in a grid, each asked for a point
// over a box near the front and over empty canvas. A 1 kHz pointer leaves
// 1 ms per event; 1,000 boxes should cost no more than 50 µs.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "bench/bench_alloc_count.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "patcheredit/jbox_hittest.h"
#include "zel/zel.h"

namespace {

// A view with the attributes the hit test reads, unlocked at zoom 1.
struct BenchView {
  t_object ob;
  long locked, presentation, unlockedinteraction, autolockunselected;
  double zoomfactor;
};

t_object *newView() {
  static t_class *c = [] {
    t_class *k = class_new("hittestbenchview", nullptr, nullptr, sizeof(BenchView), nullptr, 0);
    const struct {
      const char *name;
      size_t offset;
    } longs[] = {{"locked", offsetof(BenchView, locked)},
                 {"presentation", offsetof(BenchView, presentation)},
                 {"unlockedinteraction", offsetof(BenchView, unlockedinteraction)},
                 {"autolockunselected", offsetof(BenchView, autolockunselected)}};
    for (const auto &l : longs) class_addattr(k, attr_offset_new(l.name, gensym("long"), 0, nullptr, nullptr, l.offset));
    class_addattr(k, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                     offsetof(BenchView, zoomfactor)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *v = static_cast<BenchView *>(object_alloc(c));
  v->zoomfactor = 1;
  return &v->ob;
}

// Boxes of 60 x 20 on a 100 x 40 grid, 100 to a row.
t_object *patcherWithBoxes(long n) {
  static bool done = [] {
    obex_init();
    jpatcher_initclass();
    return true;
  }();
  (void)done;
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = nullptr;
  for (long i = 0; i < n; ++i) {
    t_dictionary *d = dictionary_new();
    t_atom r[4];
    atom_setfloat(r, (double)(i % 100) * 100);
    atom_setfloat(r + 1, (double)(i / 100) * 40);
    atom_setfloat(r + 2, 60);
    atom_setfloat(r + 3, 20);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    zel::patcher::neighbours::box_new(zel::patcher::asPatcher(p), d);
    freeobject(reinterpret_cast<t_object *>(d));
  }
  return p;
}

void BM_JboxHittest(benchmark::State &state) {
  t_object *p = patcherWithBoxes(1);
  t_object *view = newView();
  t_object *box = jpatcher_get_firstobject(p);
  const long before = zel_bench::allocations();
  for (auto _ : state) {
    long area = 0, index = 0;
    benchmark::DoNotOptimize(jbox_hittest(box, view, 0, &area, &index, 30, 10));
    benchmark::DoNotOptimize(jbox_hittest(box, view, 0, &area, &index, 30, 19.5));
  }
  state.counters["allocations"] = (double)(zel_bench::allocations() - before);
  freeobject(view);
  freeobject(p);
}
BENCHMARK(BM_JboxHittest);

void BM_JpatcherHittest(benchmark::State &state) {
  const long n = state.range(0);
  t_object *p = patcherWithBoxes(n);
  t_object *view = newView();
  // Over the last box made (front-most), and between boxes.
  const double x = (double)((n - 1) % 100) * 100 + 30, y = (double)((n - 1) / 100) * 40 + 10;
  for (auto _ : state) {
    long area = 0, index = 0;
    t_object *hit = nullptr;
    benchmark::DoNotOptimize(jpatcher_hittest(p, view, &area, &hit, &index, x, y));
    benchmark::DoNotOptimize(jpatcher_hittest(p, view, &area, &hit, &index, x + 50, y + 20));
  }
  freeobject(view);
  freeobject(p);
}
BENCHMARK(BM_JpatcherHittest)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
