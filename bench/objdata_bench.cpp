// Two start-up steps of the content stores: reading and grouping an
// object-category table of 3,000 entries in 40 categories, and gathering
// 500 prototype files from one package. Each iteration starts afresh.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "content/stores/stores_internal.h"
#include "content/stores/storetables_testing.h"
#include "kernel/core/obex_internal.h"
#include "kernel/files/fileformat_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "zel/fileformat.h"
#include "zel/objdata.h"
#include "zel/prototype.h"

namespace {

// Builds a throwaway application folder, user folders and one package on disk, then times two
// loaders against it. A function-local World does the building once, before either timed loop, and
// both benchmarks share it. Control runs from the generated files through the path and package
// set-up to objdata_init or prototype_init5. Each benchmark clears its own store when it ends,
// while the folder stays until the World is destroyed at exit.
constexpr int kEntries = 3000;
constexpr int kCategories = 40;
constexpr int kPrototypes = 500;

class World {
 public:
  // The order matters: folders and the table come first, then the environment variables, then the
  // path set-up that depends on them, and the package roots last. Moving a path call above the
  // files it should find would leave the benchmarks with nothing to read.
  World() {
    char pattern[] = "/tmp/zel-objdatabench-XXXXXX";
    root_ = std::filesystem::canonical(mkdtemp(pattern)).string();
    std::filesystem::create_directories(root_ + "/app");
    std::filesystem::create_directories(root_ + "/home");
    // Made before the search path is built: the application folder's
    // "interfaces" is where the table is looked up.
    std::filesystem::create_directories(root_ + "/app/interfaces");
    std::ofstream table(root_ + "/app/interfaces/obj-qlookup.json");
    table << "{";
    for (int i = 0; i < kEntries; ++i) {
      table << (i ? "," : "") << "\"obj" << i << "\":{\"category\":[\"Category" << (i % kCategories) << "\"]";
      // One entry in ten also carries a palette block: i = 0, 10, 20 and so on, 300 of the 3,000.
      if (i % 10 == 0) table << ",\"palette\":{\"category\":[\"Category" << (i % kCategories) << "\"],\"caption\":\"c\"}";
      table << ",\"digest\":\"one line\"}";
    }
    table << "}";
    table.close();
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
    // The application folder is the parent of an executable that exists.
    std::ofstream(root_ + "/app/Zel").close();
    zel::files::platform::setExecutablePathForTest(root_ + "/app/Zel");
    zel::files::path_reset_for_tests();
    obex_init();
    fileformat_init();
    path_initappname();
    path_getappfileref();
    path_init();
    fileformat_add(gensym(".zelproto"), gensym("JSON"), 0, gensym("Zel object prototype"), nullptr);

    for (int i = 0; i < kPrototypes; ++i) {
      // Spreads 500 files over 50 class folders, ten in each: i = 0, 50, ... 450 all land in
      // class0.
      const std::string dir = root_ + "/roots/pack/object-prototypes/class" + std::to_string(i % 50);
      std::filesystem::create_directories(dir);
      std::ofstream(dir + "/proto" + std::to_string(i) + ".zelproto") << R"({"box":{}})";
    }
    std::ofstream(root_ + "/roots/pack/package-info.json")
        << R"({"name":"pack","version":"1.0.0","os":{"linux":{"platform":["x64"]}}})";
    zel::packages::resetForTests();
    zel::packages::setRootsForTests(0, folder(root_ + "/roots"), 0);
    packages_path_build();
  }
  // Package and path state is reset before the folder it was built from is deleted.
  ~World() {
    zel::packages::resetForTests();
    zel::files::path_reset_for_tests();
    std::filesystem::remove_all(root_);
  }

 private:
  // Turns a folder's path into the numeric id that setRootsForTests takes; the name part is not
  // needed and is dropped.
  static short folder(const std::string &text) {
    short id = 0;
    char name[MAX_PATH_CHARS];
    path_frompathname(text.c_str(), &id, name);
    return id;
  }
  std::string root_;
};

World &world() {
  static World w;
  return w;
}

void BM_ObjdataInit(benchmark::State &state) {
  world();
  for (auto _ : state) {
    if (objdata_init() != 0) state.SkipWithError("the table was not read");
  }
  zel::stores::objdataResetForTests();
}
BENCHMARK(BM_ObjdataInit)->Unit(benchmark::kMillisecond);

void BM_PrototypeInit(benchmark::State &state) {
  world();
  for (auto _ : state) {
    // Emptying the store is kept off the clock, so the time covers gathering alone.
    state.PauseTiming();
    zel::stores::prototypeResetForTests();
    state.ResumeTiming();
    prototype_init5();
  }
  // Checks the last pass's result, so it must precede the reset below. File 0 went to class 0 % 50
  // = 0, hence this pair of names.
  if (!prototype_getnamed(gensym("class0"), gensym("proto0"))) state.SkipWithError("nothing gathered");
  zel::stores::prototypeResetForTests();
}
BENCHMARK(BM_PrototypeInit)->Unit(benchmark::kMillisecond);

}  // namespace
