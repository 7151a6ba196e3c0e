// An organise pass without force over a project of 2,000 files that are all
// where they belong (it runs on every folder change of a project with
// "autoorganize" on), and as its anchor a plain recursive listing of the
// same tree through the path layer. Goal: within twice the listing, and
// within 100 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/projects/project_internal.h"
#include "kernel/core/obex_internal.h"
#include "zel/filekind.h"
#include "zel/fileformat.h"
#include "zel/path.h"
#include "zel/path_folder.h"

namespace {

// Kinds the benchmark registers: patchers, sound files, and files of no
// known kind ("other"); 2,000 files in all.
constexpr int kFolders = 3;
const int kFilesPerFolder[kFolders] = {700, 700, 600};
const char *const kCategories[kFolders] = {"patchers", "media", "other"};
const char *const kSuffixes[kFolders] = {".zelpat", ".wav", ".bin"};

short folderOf(const std::string &text) {
  short path = 0;
  char name[MAX_PATH_CHARS];
  return path_frompathname(text.c_str(), &path, name) == 0 && !name[0] ? path : 0;
}

struct World {
  std::string root;
  t_object *project = nullptr;
  short folder = 0;
  World() {
    obex_init();
    fileformat_init();
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audiofile"));
    std::string pattern = (std::filesystem::temp_directory_path() / "zelorganizebench-XXXXXX").string();
    root = std::filesystem::canonical(mkdtemp(pattern.data())).string();
    const std::string base = root + "/Bench";
    for (int c = 0; c < kFolders; ++c) {
      const std::string dir = base + "/" + kCategories[c];
      std::filesystem::create_directories(dir);
      for (int i = 0; i < kFilesPerFolder[c]; ++i) std::ofstream(dir + "/f" + std::to_string(i) + kSuffixes[c]) << "{}";
    }
    std::ofstream(base + "/Bench.zelproj") << R"({"name": "Bench", "autoorganize": 0})";
    project_init();
    folder = folderOf(base);
    project = project_new(gensym("Bench"), folder, PROJECT_FLAG_NOFILEDATABASE | PROJECT_FLAG_NOOPENONLOAD);
    if (!project) return;
    // Every file is an item: a pass without force looks at each.
    auto *x = zel::projects::P(project);
    for (int c = 0; c < kFolders; ++c)
      for (int i = 0; i < kFilesPerFolder[c]; ++i) {
        const std::string name = "f" + std::to_string(i) + kSuffixes[c];
        auto *record = zel::projects::initItemRecord(gensym(name.c_str()), nullptr, 1, 1, 0, 0);
        if (zel::projects::addItemRecord(x, record) != 0) delete record;
      }
    x->autoorganize = 1;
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

long listTree(short folder) {
  long n = 0;
  t_folderstate *s = path_openfolder(folder);
  if (!s) return 0;
  char name[MAX_PATH_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(s, &type, name, 0)) {
    ++n;
    short sub = 0;
    if (type == 0x666f6c64 /* fold */ && path_getpath(folder, name, &sub) == 0 && sub) n += listTree(sub);
  }
  path_closefolder(s);
  return n;
}

}  // namespace

static void BM_OrganizeNothingToMove(benchmark::State &state) {
  World &w = world();
  if (!w.project) {
    state.SkipWithError("no project");
    return;
  }
  for (auto _ : state) {
    if (project_organize(w.project, 0) != 0) {
      state.SkipWithError("a file moved");
      break;
    }
  }
}
BENCHMARK(BM_OrganizeNothingToMove)->Unit(benchmark::kMillisecond);

static void BM_ListingTheSameTree(benchmark::State &state) {
  World &w = world();
  for (auto _ : state) benchmark::DoNotOptimize(listTree(w.folder));
}
BENCHMARK(BM_ListingTheSameTree)->Unit(benchmark::kMillisecond);
