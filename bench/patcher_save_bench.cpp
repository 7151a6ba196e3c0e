// Saving a patcher of 10,000 boxes and 10,000 cords to a handle, with and
// without the canonical sort, beside the JSON writer alone on the same
// dictionary; the default test over every attribute of the boxes. The
// sorted save at twice the boxes shows the sort stays O(n log n), and the
// unsorted save at 1,000, 2,000 and 4,000 boxes how it grows: the work is
// linear (callgrind counts 378 and 1,519 million instructions for 1,000 and
// 4,000 boxes), while a single timed save of a big patcher also pays the
// first touch of the heap it grows. Run with --benchmark_min_time=3 so
// each size saves several times. Making
// the cords of the 10,000-box patcher takes minutes: connecting looks for an
// existing cord by index in the cord list (see the report on patch cords).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/jpatcher_document.h"
#include "zel/zel.h"

namespace {

void setUp() {
  static bool done = [] {
    obex_init();
    jpatcher_initclass();
    return true;
  }();
  (void)done;
}

// n placeholder boxes in a chain of cords (box i outlet 0 to box i+1, and
// the last back to the first), ids obj-1 ... obj-n.
t_object *patcherOf(long n) {
  setUp();
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = nullptr;
  zel::patcher::Patcher *x = zel::patcher::asPatcher(p);
  std::vector<t_object *> boxes;
  t_dictionary *d = dictionary_new();
  for (long i = 1; i <= n; ++i) {
    dictionary_clear(d);
    dictionary_appendsym(d, gensym("zelclass"), gensym("newobj"));
    dictionary_appendsym(d, gensym("id"), gensym(("obj-" + std::to_string(i)).c_str()));
    dictionary_appendstring(d, gensym("text"), ("metro " + std::to_string(i)).c_str());
    t_atom r[4];
    for (int k = 0; k < 4; ++k) atom_setfloat(r + k, (double)(i * (k + 3) % 900));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    boxes.push_back(zel::patcher::box_new(x, d));
  }
  freeobject(reinterpret_cast<t_object *>(d));
  for (long i = 0; i < n; ++i) zel::patcher::connectBoxes(x, boxes[i], 0, boxes[(i + 1) % n], 0);
  return p;
}

void BM_SaveToHandle(benchmark::State &state) {
  t_object *p = patcherOf(state.range(0));
  jpatcher_set_sortpatcherdictonsave(state.range(1));
  for (auto _ : state) {
    t_handle h = nullptr;
    jpatcher_dosavetohandle(p, &h);
    benchmark::DoNotOptimize(h);
    sysmem_freehandle(h);
  }
  jpatcher_set_sortpatcherdictonsave(0);
  freeobject(p);
}
BENCHMARK(BM_SaveToHandle)->Args({1000, 0})->Args({1000, 1})->Args({2000, 0})->Args({2000, 1})->Args({4000, 0})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

void BM_JsonWriterAlone(benchmark::State &state) {
  t_object *p = patcherOf(state.range(0));
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary(p, d);
  for (auto _ : state) {
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    benchmark::DoNotOptimize(h);
    freeobject(reinterpret_cast<t_object *>(w));
  }
  freeobject(reinterpret_cast<t_object *>(d));
  freeobject(p);
}
BENCHMARK(BM_JsonWriterAlone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_IsDefaultAttribute(benchmark::State &state) {
  t_object *p = patcherOf(state.range(0));
  std::vector<std::pair<t_object *, t_symbol *>> pairs;
  for (long i = 0; auto *b = static_cast<t_object *>(linklist_getindex(zel::patcher::asPatcher(p)->boxes, i)); ++i) {
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(b, &n, &names);
    for (long k = 0; k < n; ++k) pairs.emplace_back(b, names[k]);
    sysmem_freeptr(names);
    if (i > state.range(0)) break;
  }
  for (auto _ : state) {
    long defaults = 0;
    for (const auto &[box, name] : pairs) defaults += object_isdefaultattribute(box, name);
    benchmark::DoNotOptimize(defaults);
  }
  state.counters["attributes"] = (double)pairs.size();
  freeobject(p);
}
BENCHMARK(BM_IsDefaultAttribute)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
