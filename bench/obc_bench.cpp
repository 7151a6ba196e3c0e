// The objects-by-category list's filter: "performfilter" with a text test
// over an object table of 3,000 objects in 40 categories, followed by the
// list's reload (a window that filters objects runs it on every keystroke).
// Anchor: the sectioned list's own reload at 1,000 sections
// (hierarchicallistbox_bench). Goal: within 20 ms. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_views.h"
#include "browser/views/objectlists.h"
#include "zel/jpatcher_script.h"
#include "zel/objdata.h"
#include "zel/path.h"

namespace {

// The table: object k in categories k mod 40 and (k * 7) mod 40.
bool writeTable() {
  char dir[] = "/tmp/zel-obc-bench-XXXXXX";
  if (!mkdtemp(dir)) return false;
  std::filesystem::create_directories(std::string(dir) + "/interfaces");
  std::ofstream out(std::string(dir) + "/interfaces/obj-qlookup.json");
  out << "{";
  for (int k = 0; k < 3000; ++k) {
    char entry[256];
    std::snprintf(entry, sizeof entry,
                  "%s\"obj%04d\":{\"category\":[\"Category %02d\",\"Category %02d\"],\"digest\":\"Does thing %d\"}",
                  k ? "," : "", k, k % 40, (k * 7) % 40, k);
    out << entry;
  }
  out << "}";
  out.close();
  path_addnamed(1, dir, 1);
  return objdata_init() == 0;
}

long holding(void *data, t_symbol *name, t_symbol *, long, t_symbol *) {
  return std::strstr(name->s_name, static_cast<const char *>(data)) != nullptr;
}

void BM_FilterAndReload(benchmark::State &state) {
  zel_bench::startViews([] { obc_initclass(); });
  static const bool table = writeTable();
  if (!table) {
    state.SkipWithError("the object table could not be read");
    return;
  }
  gensym("#P")->s_thing = nullptr;
  auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  t_object *box = newobject_sprintf(patcher, "@zelclass obc @patching_rect 0 0 400 1000");
  if (!box) {
    state.SkipWithError("no obc box");
    return;
  }
  auto *x = reinterpret_cast<t_obc *>(box);
  auto *component = new ObjectsByCategoryComponent(x);
  component->setBounds(0, 0, 400, 1000);
  *x->component = component;
  // Typing: each pass narrows to a different text, as keystrokes do.
  const char *texts[] = {"obj1", "obj2", "0", "obj"};
  size_t i = 0;
  for (auto _ : state) {
    object_method(box, gensym("performfilter"), reinterpret_cast<void *>(&holding),
                  const_cast<char *>(texts[i++ % 4]), (void *)0, (void *)0, (void *)nullptr);
    benchmark::DoNotOptimize(component->list().getNumRows());
  }
  long categories = 0;
  object_method(box, gensym("getcategories"), &categories, (void *)nullptr);
  state.counters["categories"] = (double)categories;
  *x->component = nullptr;
  delete component;
  freeobject(patcher);
}
BENCHMARK(BM_FilterAndReload)->Unit(benchmark::kMillisecond);

}  // namespace
