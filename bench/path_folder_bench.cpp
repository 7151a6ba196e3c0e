// Listing a folder: reading, sorting and handing out every item, as the
// search-path builder and the file cache do for each folder they visit;
// building a path list from a tree of 3,000 or 24,000 folders (the path
// table holds 32,768 in all).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zel/path.h"
#include "zel/path_folder.h"
#include "zel/sysmem.h"

namespace {

// A folder of `count` files with mixed-case names, made once per size.
std::string folderOf(int count) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
  std::string root = mkdtemp(pattern.data());
  for (int i = 0; i < count; ++i) {
    std::string name = (i % 2 ? "File" : "file") + std::to_string((i * 7919) % count) + ".txt";
    std::ofstream(root + "/" + name) << "x";
  }
  return root;
}

}  // namespace

static void BM_ListFolder(benchmark::State &state) {
  const int count = (int)state.range(0);
  std::string root = folderOf(count);
  short path = 0;
  char name[MAX_PATH_CHARS];
  if (path_frompathname(root.c_str(), &path, name) != 0) {
    state.SkipWithError("no path id for the folder");
    return;
  }
  for (auto _ : state) {
    t_folderstate *x = path_openfolder(path);
    t_fourcc type = 0;
    int n = 0;
    while (path_foldernextfile(x, &type, name, 0)) ++n;
    path_closefolder(x);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * count);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ListFolder)->Arg(32)->Arg(1000);

// Building a path list from a folder of `count` sub-folders (half of them
// one level deeper): the time per folder should not grow with the count.
static void BM_BuildFolderTree(benchmark::State &state) {
  const int count = (int)state.range(0);
  std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  for (int i = 0; i < count / 2; ++i)
    std::filesystem::create_directories(root + "/f" + std::to_string(i) + "/g");
  short path = 0;
  char name[MAX_PATH_CHARS];
  if (path_frompathname(root.c_str(), &path, name) != 0) {
    state.SkipWithError("no path id for the folder");
    return;
  }
  for (auto _ : state) {
    t_pathlink *list = nullptr;
    path_build(&list, path, 1);
    state.PauseTiming();
    while (list) {
      t_pathlink *next = list->pl_next;
      sysmem_freeptr(list);
      list = next;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_BuildFolderTree)->Arg(3000)->Arg(24000)->Iterations(1)->Unit(benchmark::kMillisecond);
