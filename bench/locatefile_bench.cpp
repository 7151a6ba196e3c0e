// Locating a file by name on a search path of a few hundred files, as
// abstractions and scripts are found when a patcher loads: by its full
// name, and by its name without suffix among the patcher types, through the
// walk of slow but complete searching (the cache is in pathcache_bench).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/search_folders.h"
#include "kernel/core/obex_internal.h"
#include "kernel/files/locatefile_internal.h"
#include "zel/fileformat.h"
#include "zel/class.h"
#include "zel/locatefile.h"
#include "zel/path.h"

namespace {

// 20 folders of 20 files each (a mix of patchers, texts and media).
constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 20;

struct SearchPath : zel::bench::SearchFolders {
  SearchPath() : SearchFolders(kFolders, kFilesPerFolder) {
    obex_init();
    fileformat_init();
    addToSearchPath();
    zel::files::locate::setSlowButCompleteSearching(true);
  }
};

SearchPath &world() {
  static SearchPath w;
  return w;
}

// The last patcher of the last folder: every folder is looked in first.
const std::string kLast = "item" + std::to_string(kFolders * kFilesPerFolder - 4);

}  // namespace

static void BM_LocateByFullName(benchmark::State &state) {
  world();
  const std::string wanted = kLast + ".zelpat";
  char name[MAX_PATH_CHARS];
  for (auto _ : state) {
    std::strcpy(name, wanted.c_str());
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) state.SkipWithError("not found");
    benchmark::DoNotOptimize(path);
  }
}
BENCHMARK(BM_LocateByFullName);

static void BM_LocateWithoutSuffix(benchmark::State &state) {
  world();
  t_fourcc types[16];
  short count = 0;
  typelist_make(types, 1, &count);
  char name[MAX_PATH_CHARS];
  for (auto _ : state) {
    std::strcpy(name, kLast.c_str());
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, types, count) != 0) state.SkipWithError("not found");
    benchmark::DoNotOptimize(path);
  }
}
BENCHMARK(BM_LocateWithoutSuffix);

static void BM_LocateMissing(benchmark::State &state) {
  world();
  const t_fourcc json = 0x4a534f4e;
  char name[MAX_PATH_CHARS];
  for (auto _ : state) {
    std::strcpy(name, "nowhere");
    short path = 0;
    t_fourcc type = 0;
    benchmark::DoNotOptimize(locatefile_extended(name, &path, &type, &json, 1));
  }
}
BENCHMARK(BM_LocateMissing);
