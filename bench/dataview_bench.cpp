// The data view model: index map look-ups and appends at 1,000, 100,000 and
// 1,000,000 rows, sorting 10,000 rows by a textual column through the
// client, and building the type-ahead cache of 10,000 rows. Goals: a
// look-up within 200 ns at every size, the sort within 50 ms, the cache
// within 20 ms. No window is opened.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "dataview/jdataview.h"

namespace {

void start() {
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zel-dataview-bench-XXXXXX",
                          [] { jdataview_initclass(); });
}

void IndexFromData(benchmark::State &state) {
  start();
  const auto n = (size_t)state.range(0);
  std::vector<int> data(n);
  t_indexmap *map = indexmap_new();
  for (int &d : data) indexmap_append(map, &d);
  size_t i = 0;
  for (auto _ : state) {
    t_atom_long at = 0;
    indexmap_indexfromdata(map, &data[i], &at);
    benchmark::DoNotOptimize(at);
    i = (i + 7919) % n;
  }
  freeobject(&map->ob);
}
BENCHMARK(IndexFromData)->Arg(1000)->Arg(100000)->Arg(1000000);

// Appending n rows to an empty map, per row.
void Append(benchmark::State &state) {
  start();
  const auto n = (size_t)state.range(0);
  std::vector<int> data(n);
  for (auto _ : state) {
    t_indexmap *map = indexmap_new();
    for (int &d : data) indexmap_append(map, &d);
    state.PauseTiming();
    freeobject(&map->ob);
    state.ResumeTiming();
  }
  state.SetItemsProcessed((int64_t)(state.iterations() * n));
}
BENCHMARK(Append)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A client whose rows are texts.
struct TextClient {
  t_object ob;
};

t_object *textClient() {
  static t_class *c = [] {
    t_class *k = class_new("dvbenchclient", nullptr, nullptr, sizeof(TextClient), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](TextClient *, t_symbol *, void *row, char *buf, long size) {
                      std::snprintf(buf, (size_t)size, "%s", static_cast<const std::string *>(row)->c_str());
                    }),
                    "getcelltext", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

std::vector<std::string> rowTexts(size_t n) {
  std::vector<std::string> texts;
  unsigned seed = 12345;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    texts.push_back("item " + std::to_string(seed % 100000) + " of the list");
  }
  return texts;
}

t_object *filledView(std::vector<std::string> &texts, t_object *client) {
  t_object *v = jdataview_new();
  jdataview_setclient(v, client);
  jdataview_setsearchcolumn(v, jdataview_addcolumn(v, gensym("name"), nullptr));
  for (auto &t : texts) jdataview_addrow(v, &t);
  return v;
}

void SortTextual(benchmark::State &state) {
  start();
  std::vector<std::string> texts = rowTexts(10000);
  t_object *client = textClient();
  t_object *v = filledView(texts, client);
  int direction = 1;
  for (auto _ : state) {
    jdataview_sort(v, gensym("name"), direction);
    direction = !direction;
  }
  freeobject(v);
  freeobject(client);
}
BENCHMARK(SortTextual)->Unit(benchmark::kMillisecond);

void TypeAheadCache(benchmark::State &state) {
  start();
  std::vector<std::string> texts = rowTexts(10000);
  t_object *client = textClient();
  t_object *v = filledView(texts, client);
  char typed[] = "item 5";
  char none[] = "";
  for (auto _ : state) {
    jdataview_keynavigate(v, none);   // drops the cache
    jdataview_keynavigate(v, typed);  // builds it and searches once
  }
  freeobject(v);
  freeobject(client);
}
BENCHMARK(TypeAheadCache)->Unit(benchmark::kMillisecond);

}  // namespace
