// Opening a project file of 100,000 items: each item read is looked up among
// those filed before it, by name and by lower-case name, so the look-up's
// cost decides whether the open is linear. "Big" names files that are not on
// disk (the look-ups alone); "Disk" has every file in its "data" folder,
// which adds the path cache, the file kinds and a watcher per item.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zel/projects.h"
#include "zel/zel.h"

namespace {

constexpr long kItems = 100000;

std::string g_home;

void startKernel() {
  static const bool started = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
    g_home = mkdtemp(pattern.data());
    // 200,000 files: gone with the program.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(g_home, ignored);
    });
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    zel_core_init(6);
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    project_init();
    filekind_add(gensym("textfile"), gensym(".txt"), gensym("TEXT"));
    return true;
  }();
  (void)started;
}

// The project folder name with "<name>.zelproj", and the items' files when
// asked, once.
short projectFolder(const char *name, bool files) {
  startKernel();
  const std::filesystem::path folder = std::filesystem::path(g_home) / name;
  if (!std::filesystem::exists(folder)) {
    std::filesystem::create_directories(folder / "data");
    std::string text = std::string(R"({"name": ")") + name + R"(", "contents": {"data": {)";
    for (long i = 0; i < kItems; ++i) {
      const std::string item = "Item" + std::to_string(i) + ".txt";
      if (files) std::ofstream(folder / "data" / item) << "x";
      text += std::string(i ? "," : "") + "\"" + item + "\": {\"kind\": \"textfile\", \"local\": 1}";
    }
    std::ofstream(folder / (std::string(name) + ".zelproj")) << text + "}}}";
  }
  short id = 0;
  char rest[MAX_PATH_CHARS];
  path_frompathname(folder.string().c_str(), &id, rest);
  return id;
}

long filedItems(t_object *x) {
  t_dictionary *contents = project_serialize_contents(x, 0);
  t_object *data = nullptr;
  long n = 0;
  if (contents && dictionary_getdictionary(contents, gensym("data"), &data) == KERR_NONE && data)
    n = static_cast<long>(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(data)));
  if (contents) object_free(contents);
  return n;
}

void open(benchmark::State &state, const char *name, bool files) {
  const short folder = projectFolder(name, files);
  long filed = 0;
  for (auto _ : state) {
    t_object *x = project_new(gensym(name), folder, 0);
    benchmark::DoNotOptimize(x);
    state.PauseTiming();
    filed = x ? filedItems(x) : -1;
    if (x) object_free(x);
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(filed);
}

void BM_ProjectOpenManyItems(benchmark::State &state) { open(state, "Big", false); }
BENCHMARK(BM_ProjectOpenManyItems)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProjectOpenManyItemsOnDisk(benchmark::State &state) { open(state, "Disk", true); }
BENCHMARK(BM_ProjectOpenManyItemsOnDisk)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
