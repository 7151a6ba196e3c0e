// Locating a file on a project's behalf, as abstractions and media are found
// when a project's patcher loads: a project of 500 items and 3 slots over
// 2,000 files, with 400 more files on the global search path. A name the
// project's path cache holds, a name only the global search path holds, and
// a miss repeated while an item opens (answered from the missed-file
// cache). locatefile_bench is the kernel's own look-up to compare with.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/search_folders.h"
#include "content/projects/project_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/files/locatefile_internal.h"
#include "zel/fileformat.h"
#include "zel/path.h"

namespace {

constexpr int kProjectFolders = 6;  // 250 files each: 1,500 in the project
constexpr int kSlotFolders = 2;     // 250 files each, one slot each
constexpr int kFilesPerFolder = 250;
constexpr int kItems = 500;

short folderOf(const std::string &text) {
  short path = 0;
  char name[MAX_PATH_CHARS];
  return path_frompathname(text.c_str(), &path, name) == 0 && !name[0] ? path : 0;
}

struct World {
  zel::bench::SearchFolders global{20, 20};
  std::string root;
  t_object *project = nullptr;
  World() {
    obex_init();
    fileformat_init();
    global.addToSearchPath();
    zel::files::locate::setSlowButCompleteSearching(true);
    std::string pattern = (std::filesystem::temp_directory_path() / "zelprojbench-XXXXXX").string();
    root = std::filesystem::canonical(mkdtemp(pattern.data())).string();
    static const char *kSuffixes[] = {".zelpat", ".txt", ".wav", ".js"};
    auto fill = [](const std::string &folder, const std::string &stem) {
      std::filesystem::create_directories(folder);
      for (int i = 0; i < kFilesPerFolder; ++i)
        std::ofstream(folder + "/" + stem + std::to_string(i) + kSuffixes[i % 4]) << "{}";
    };
    for (int f = 0; f < kProjectFolders; ++f) fill(root + "/Bench/folder" + std::to_string(f), "p" + std::to_string(f) + "_");
    for (int s = 0; s < kSlotFolders; ++s) fill(root + "/lib" + std::to_string(s), "l" + std::to_string(s) + "_");
    std::ofstream(root + "/Bench/Bench.zelproj") << R"({"name": "Bench", "autoorganize": 0})";
    project_init();
    project = project_new(gensym("Bench"), folderOf(root + "/Bench"), PROJECT_FLAG_NOFILEDATABASE);
    if (!project) return;
    auto *x = zel::projects::P(project);
    for (int s = 0; s < kSlotFolders; ++s)
      zel::projects::searchpathDoadd(x, gensym((root + "/lib" + std::to_string(s)).c_str()), 0, -1, 1, 0, 0,
                                     gensym(""), nullptr, false);
    zel::projects::pathcacheRebuild(x);
    // Items of the first two project folders.
    for (int i = 0; i < kItems; ++i) {
      const int f = i / kFilesPerFolder;
      const std::string name = "p" + std::to_string(f) + "_" + std::to_string(i % kFilesPerFolder) +
                               kSuffixes[(i % kFilesPerFolder) % 4];
      auto *record = zel::projects::initItemRecord(gensym(name.c_str()), nullptr, 1, 1, 0, 0);
      if (zel::projects::addItemRecord(x, record) != 0) delete record;
    }
  }
  ~World() {
    if (project) object_free(project);
    std::filesystem::remove_all(root);
  }
};

World &world() {
  static World w;
  return w;
}

void locate(benchmark::State &state, const char *wanted, bool expectFound) {
  World &w = world();
  if (!w.project) {
    state.SkipWithError("no project");
    return;
  }
  char name[MAX_PATH_CHARS];
  for (auto _ : state) {
    std::strcpy(name, wanted);
    short path = 0;
    t_fourcc type = 0;
    short err = project_object_locatefile(w.project, name, &path, &type, nullptr, 0, 0);
    if ((err == 0) != expectFound) {
      state.SkipWithError("unexpected answer");
      break;
    }
    benchmark::DoNotOptimize(path);
  }
}

}  // namespace

// A file of the last project folder: no item, found in the path cache.
static void BM_ProjectHitInPathCache(benchmark::State &state) { locate(state, "p5_248.zelpat", true); }
BENCHMARK(BM_ProjectHitInPathCache);

// The same name locatefile_bench looks up: only on the global search path.
static void BM_ProjectHitOnGlobalSearchPath(benchmark::State &state) { locate(state, "item396.zelpat", true); }
BENCHMARK(BM_ProjectHitOnGlobalSearchPath);

static void BM_ProjectRepeatedMissWhileOpening(benchmark::State &state) {
  World &w = world();
  if (!w.project) {
    state.SkipWithError("no project");
    return;
  }
  auto *x = zel::projects::P(w.project);
  zel::projects::openingBegin(x);
  const t_fourcc json = 0x4a534f4e;
  char name[MAX_PATH_CHARS];
  short path = 0;
  t_fourcc type = 0;
  for (int i = 0; i < 2; ++i) {
    std::strcpy(name, "nowhere");
    project_object_locatefile(w.project, name, &path, &type, &json, 1, 0);
  }
  for (auto _ : state) {
    std::strcpy(name, "nowhere");
    benchmark::DoNotOptimize(project_object_locatefile(w.project, name, &path, &type, &json, 1, 0));
  }
  zel::projects::openingEnd(x);
}
BENCHMARK(BM_ProjectRepeatedMissWhileOpening);
