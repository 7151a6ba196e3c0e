// Boxes made one by one through the patcher's "newobject" from box
// dictionaries, joined by as many cords through "connect", then the patcher
// freed: N = 2,500 ... 20,000, so the growth per doubling shows. The
// counters split each run into making, connecting and freeing. The load of
// the same size from a document is BM_LoadBoxesAndCords in
// patcher_cords_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "patcher/jpatcher_internal.h"
#include "zel/zel.h"

namespace {

struct Cell {
  t_object ob;
};

void *cellNew(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Cell *>(object_alloc(class_findbyname(gensym("box"), gensym("benchnewcell"))));
  intout(x);
  return x;
}

void setUp() {
  zel_bench::startKernel(
      ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zelbench-XXXXXX",
      [] {
        jpatcher_initclass();
        loadbang_initclass();
        t_class *c =
            class_new("benchnewcell", zel::asMethod(cellNew), nullptr, sizeof(Cell), nullptr, atomtype_gimme, 0);
        class_addmethod(c, zel::asMethod(+[](Cell *, t_atom_long) {}), "int", atomtype_long, 0);
        class_register(gensym("box"), c);
      },
      false);
}

t_object *emptyPatcher() {
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, "", 0, 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  return p;
}

// The dictionary of box i on a grid, as the document reader would hand it.
t_dictionary *boxDictionary(long i) {
  t_dictionary *box = dictionary_new();
  dictionary_appendsym(box, gensym("zelclass"), gensym("newobj"));
  dictionary_appendsym(box, gensym("text"), gensym("benchnewcell"));
  t_atom r[4];
  atom_setfloat(r, 30.0 * (double)(i % 100));
  atom_setfloat(r + 1, 40.0 * (double)(i / 100));
  atom_setfloat(r + 2, 40);
  atom_setfloat(r + 3, 22);
  dictionary_appendatoms(box, gensym("patching_rect"), 4, r);
  t_dictionary *entry = dictionary_new();
  dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
  return entry;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_NewobjectConnectFree(benchmark::State &state) {
  setUp();
  const long n = (long)state.range(0);
  double make = 0, connect = 0, free = 0;
  std::vector<t_dictionary *> entries((size_t)n);
  std::vector<t_object *> boxes((size_t)n);
  for (auto _ : state) {
    state.PauseTiming();
    for (long i = 0; i < n; ++i) entries[(size_t)i] = boxDictionary(i);
    t_object *p = emptyPatcher();
    state.ResumeTiming();

    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) {
      t_atom a, rv;
      atom_setobj(&a, entries[(size_t)i]);
      atom_setobj(&rv, nullptr);
      object_method_typed(p, gensym("newobject"), 1, &a, &rv);
      boxes[(size_t)i] = static_cast<t_object *>(atom_getobj(&rv));
    }
    make += msSince(start);

    // Each box to the next, and the first to the last: n cords.
    start = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) {
      t_atom ends[4], rv;
      atom_setobj(ends, boxes[(size_t)(i < n - 1 ? i : 0)]);
      atom_setlong(ends + 1, 0);
      atom_setobj(ends + 2, boxes[(size_t)(i < n - 1 ? i + 1 : n - 1)]);
      atom_setlong(ends + 3, 0);
      object_method_typed(p, gensym("connect"), 4, ends, &rv);
    }
    connect += msSince(start);

    state.PauseTiming();
    const bool whole = (long)linklist_getsize(zel::patcher::asPatcher(p)->boxes) == n && (long)linklist_getsize(zel::patcher::asPatcher(p)->lines) == n;
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    freeobject(p);
    free += msSince(start);

    state.PauseTiming();
    for (t_dictionary *d : entries) freeobject(reinterpret_cast<t_object *>(d));
    if (!whole) {
      state.SkipWithError("the boxes or cords were not all made");
      break;
    }
    state.ResumeTiming();
  }
  const double runs = (double)state.iterations();
  if (runs > 0) {
    state.counters["make_ms"] = make / runs;
    state.counters["connect_ms"] = connect / runs;
    state.counters["free_ms"] = free / runs;
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NewobjectConnectFree)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
