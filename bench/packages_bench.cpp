// Packages at start-up: the whole rebuild (table, folder maps and the
// packages' share of the search path) over 200 packages of 10 kind folders
// each, and one kind's sub-path list over the same packages.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "kernel/core/obex_internal.h"
#include "kernel/files/fileformat_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "zel/fileformat.h"

namespace {

constexpr int kPackages = 200;
// Each package gets one empty folder of every kind here, so the tree holds 200 * 10 = 2,000 kind
// folders. "help" must stay in the list, as BM_CreateSubpathList asks for it.
constexpr const char *kKinds[] = {"devices", "examples", "externals", "patchers", "help",
                                  "interfaces", "media", "misc", "docs", "extras"};

// Owns a scratch tree on disk and points the process-wide path and package state at it.
class World {
 public:
  World() {
    char pattern[] = "/tmp/zel-packagesbench-XXXXXX";
    // mkdtemp fills in the pattern and creates the folder; canonical then resolves symbolic links,
    // so root_ is a real absolute path.
    root_ = std::filesystem::canonical(mkdtemp(pattern)).string();
    std::filesystem::create_directories(root_ + "/app");
    std::filesystem::create_directories(root_ + "/home");
    // The environment and executable path are set before the init calls below, so whatever those
    // read from them leads into the scratch tree.
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
    zel::files::platform::setExecutablePathForTest(root_ + "/app/Zel");
    zel::files::path_reset_for_tests();
    obex_init();
    fileformat_init();
    path_initappname();
    path_getappfileref();
    path_init();
    // Package 7, for example, becomes roots/package7 with a matching name in its
    // package-info.json. The temporary stream closes at the end of its statement, so each file is
    // complete before packages are scanned.
    for (int i = 0; i < kPackages; ++i) {
      const std::string dir = root_ + "/roots/package" + std::to_string(i);
      for (const char *kind : kKinds) std::filesystem::create_directories(dir + "/" + kind);
      std::ofstream(dir + "/package-info.json")
          << R"({"name":"package)" << i << R"(","version":"1.0.0","os":{"linux":{"platform":["x64"]}}})";
    }
    short roots = 0;
    char name[MAX_PATH_CHARS];
    path_frompathname((root_ + "/roots").c_str(), &roots, name);
    zel::packages::resetForTests();
    zel::packages::setRootsForTests(0, roots, 0);
  }
  ~World() {
    // Package and path state is dropped before the folders it refers to are deleted.
    zel::packages::resetForTests();
    zel::files::path_reset_for_tests();
    std::filesystem::remove_all(root_);
  }

 private:
  std::string root_;
};

World &world() {
  // Built on the first call and shared by both benchmarks, which call it ahead of their loops to
  // keep the set-up untimed.
  static World w;
  return w;
}

void BM_PathBuild(benchmark::State &state) {
  world();
  for (auto _ : state) packages_path_build();
}
BENCHMARK(BM_PathBuild)->Unit(benchmark::kMillisecond);

void BM_CreateSubpathList(benchmark::State &state) {
  world();
  // Builds the table untimed, so this benchmark also works when a filter runs it alone.
  packages_path_build();
  for (auto _ : state) {
    t_linklist *list = packages_createsubpathlist("help", 0);
    benchmark::DoNotOptimize(list);
    // Disposal is inside the loop, so its cost is part of the reported time.
    linklist_chuck(list);
  }
}
BENCHMARK(BM_CreateSubpathList)->Unit(benchmark::kMicrosecond);

}  // namespace
