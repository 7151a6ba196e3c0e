// Patcher costs: box-id look-up (10,000 boxes, every id looked up in one
// pass, then one at a time; the id index learns each box as it links, so
// both cost one index look-up each), beside a plain hashtab_lookup of the
// same keys; and an empty patcher made and freed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/zel.h"

namespace {

constexpr long kBoxes = 10000;

void setUp() {
  static bool done = [] {
    obex_init();
    jpatcher_initclass();
    return true;
  }();
  (void)done;
}

// An empty patcher with kBoxes boxes "obj-1" ... (no objects), and their ids.
t_object *patcherWithBoxes(std::vector<t_symbol *> &ids) {
  setUp();
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = nullptr;
  t_dictionary *d = dictionary_new();
  for (long i = 1; i <= kBoxes; ++i) {
    t_symbol *id = gensym(("obj-" + std::to_string(i)).c_str());
    dictionary_appendsym(d, gensym("id"), id);
    zel::patcher::box_new(zel::patcher::asPatcher(p), d);
    ids.push_back(id);
  }
  freeobject(reinterpret_cast<t_object *>(d));
  return p;
}

void BM_BoxIdFirstPass(benchmark::State &state) {
  std::vector<t_symbol *> ids;
  t_object *p = patcherWithBoxes(ids);
  for (auto _ : state) {
    for (t_symbol *id : ids) benchmark::DoNotOptimize(jpatcher_getboxfromid(p, id));
  }
  state.SetItemsProcessed(state.iterations() * kBoxes);
  freeobject(p);
}
BENCHMARK(BM_BoxIdFirstPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BoxIdSecondPass(benchmark::State &state) {
  std::vector<t_symbol *> ids;
  t_object *p = patcherWithBoxes(ids);
  for (t_symbol *id : ids) jpatcher_getboxfromid(p, id);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(jpatcher_getboxfromid(p, ids[i]));
    if (++i == ids.size()) i = 0;
  }
  freeobject(p);
}
BENCHMARK(BM_BoxIdSecondPass);

void BM_HashtabLookupSameKeys(benchmark::State &state) {
  std::vector<t_symbol *> ids;
  t_object *p = patcherWithBoxes(ids);
  t_hashtab *table = hashtab_new(0);
  hashtab_flags(table, ownflag_reference);
  for (t_symbol *id : ids) hashtab_storeflags(table, id, p, ownflag_reference);
  size_t i = 0;
  t_object *value = nullptr;
  for (auto _ : state) {
    hashtab_lookup(table, ids[i], &value);
    benchmark::DoNotOptimize(value);
    if (++i == ids.size()) i = 0;
  }
  freeobject(reinterpret_cast<t_object *>(table));
  freeobject(p);
}
BENCHMARK(BM_HashtabLookupSameKeys);

void BM_EmptyPatcherMadeAndFreed(benchmark::State &state) {
  setUp();
  for (auto _ : state) {
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    freeobject(p);
  }
}
BENCHMARK(BM_EmptyPatcherMadeAndFreed)->Unit(benchmark::kMicrosecond);

}  // namespace
