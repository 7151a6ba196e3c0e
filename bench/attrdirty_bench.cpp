// object_attr_getdirty for every attribute of many objects, as "setdefaults"
// and the changed-attributes transform ask it: 1,000 objects of 30
// attributes each, half of them set (to their listed value or another),
// with a defaults file listing the class in the search path.
// Goal: 1,000 x 30 within 100 ms, no file read after the first call.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "zel/attr_dirty.h"
#include "zel/path.h"

namespace {

constexpr int kAttributes = 30;

struct Wide {
  t_object ob;
  t_atom_long values[kAttributes];
};

t_class *g_wide = nullptr;

std::string attrName(int i) { return "a" + std::to_string(i); }

void setUp() {
  static bool done = [] {
    zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zel-attrdirty-XXXXXX");
    g_wide = class_new("benchwide", zel::asMethod(+[]() -> void * { return object_alloc(g_wide); }), nullptr,
                       sizeof(Wide), nullptr, 0);
    for (int i = 0; i < kAttributes; ++i)
      class_addattr(g_wide, attr_offset_new(attrName(i).c_str(), gensym("long"), 0, nullptr, nullptr,
                                            offsetof(Wide, values) + sizeof(t_atom_long) * i));
    class_register(gensym("nobox"), g_wide);
    // The defaults file, beside nothing else, first in the search path.
    std::string folder = std::string(getenv("HOME")) + "/defaults";
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) return false;
    std::ofstream out(folder + "/transform-defaults.json");
    out << "{\"benchwide\":{";
    for (int i = 0; i < kAttributes; ++i) out << (i ? "," : "") << "\"" << attrName(i) << "\":[0]";
    out << "}}";
    out.close();
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    if (path_frompathname(folder.c_str(), &path, name) == 0) path_addpath(path, 0, 0);
    return true;
  }();
  (void)done;
}

void BM_DirtyEveryAttributeOfManyObjects(benchmark::State &state) {
  setUp();
  const long objects = state.range(0);
  std::vector<t_object *> made;
  std::vector<t_symbol *> names;
  for (int i = 0; i < kAttributes; ++i) names.push_back(gensym(attrName(i).c_str()));
  for (long k = 0; k < objects; ++k) {
    auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("benchwide")));
    for (int i = 0; i < kAttributes; i += 2) object_attr_setlong(x, names[(size_t)i], (k + i) % 3 == 0 ? 0 : 7);
    made.push_back(x);
  }
  long dirty = 0;
  for (auto _ : state) {
    for (t_object *x : made)
      for (t_symbol *n : names) dirty += object_attr_getdirty(x, n);
  }
  benchmark::DoNotOptimize(dirty);
  state.SetItemsProcessed(state.iterations() * objects * kAttributes);
  for (t_object *x : made) freeobject(x);
}
BENCHMARK(BM_DirtyEveryAttributeOfManyObjects)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
