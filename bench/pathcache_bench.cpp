// The search-path file cache on a search path of 10,000 files (50 folders of
// 200): look-ups through the locator's cache step by full name and by name
// without suffix among the patcher types, the cache's own look-up, and the
// cost of building the whole cache again (each folder read and watched).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/search_folders.h"
#include "kernel/core/obex_internal.h"
#include "kernel/files/locatefile_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/fileformat.h"
#include "zel/locatefile.h"
#include "zel/path.h"
#include "zel/pathcache.h"

namespace {

constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 200;

struct SearchPath : zel::bench::SearchFolders {
  SearchPath() : SearchFolders(kFolders, kFilesPerFolder) {
    obex_init();
    sched_init();
    fileformat_init();
    addToSearchPath();
    zel::files::locate::setSlowButCompleteSearching(false);
    path_buildcache();
  }
};

SearchPath &world() {
  static SearchPath w;
  return w;
}

// A patcher in the last folder.
const std::string kLast = "item" + std::to_string(kFolders * kFilesPerFolder - 4);

}  // namespace

// Looks name up again and again through lookup(name, &path, &type).
template <typename Lookup>
void lookupLoop(benchmark::State &state, const std::string &wanted, Lookup lookup) {
  world();
  char name[MAX_PATH_CHARS];
  for (auto _ : state) {
    std::snprintf(name, sizeof name, "%s", wanted.c_str());
    short path = 0;
    t_fourcc type = 0;
    benchmark::DoNotOptimize(lookup(name, &path, &type));
  }
  state.SetItemsProcessed(state.iterations());
}

static void BM_LocateThroughCacheByFullName(benchmark::State &state) {
  lookupLoop(state, kLast + ".zelpat",
             [](char *n, short *p, t_fourcc *t) { return locatefile_extended(n, p, t, nullptr, 0); });
}
BENCHMARK(BM_LocateThroughCacheByFullName);

static void BM_LocateThroughCacheByBaseName(benchmark::State &state) {
  static const t_fourcc types[] = {zel::files::fourcc("JSON"), zel::files::fourcc("TEXT")};
  lookupLoop(state, kLast, [](char *n, short *p, t_fourcc *t) { return locatefile_extended(n, p, t, types, 2); });
}
BENCHMARK(BM_LocateThroughCacheByBaseName);

// The cache alone: one symbol, one probe, one file-information query.
static void BM_CacheLookupHit(benchmark::State &state) {
  lookupLoop(state, kLast + ".zelpat", [](char *n, short *p, t_fourcc *t) {
    return pathcache_fast_locatefile(path_getcache(), n, p, t, nullptr, 0);
  });
}
BENCHMARK(BM_CacheLookupHit);

static void BM_CacheLookupMiss(benchmark::State &state) {
  lookupLoop(state, "nothing-by-this-name.zelpat", [](char *n, short *p, t_fourcc *t) {
    return pathcache_fast_locatefile(path_getcache(), n, p, t, nullptr, 0);
  });
}
BENCHMARK(BM_CacheLookupMiss);

// What path_buildcache does, without its start-up checks.
static void BM_RebuildWholeCache(benchmark::State &state) {
  world();
  for (auto _ : state) {
    t_pathcache_fast *cache = pathcache_fast_new(997);
    for (t_pathlink *l = zel::files::g_path_pathlist_search; l; l = l->pl_next)
      pathcache_fast_addfolder(cache, l->pl_path);
    pathcache_fast_free(cache);
  }
  state.counters["files"] = kFolders * kFilesPerFolder;
}
BENCHMARK(BM_RebuildWholeCache)->Unit(benchmark::kMillisecond);
