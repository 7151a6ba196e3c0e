// The loader's object path: a patcher text of 10,000 boxes, each object made
// by its class name (the class already loaded), and 10,000 objects made one
// by one through newload; opening a collective of 1,000 entries as a
// volume (directory read, temporary folder, closing again).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/pathobject_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/zel.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kEntries = 1000;

struct BenchBox {
  t_object ob;
};

void *benchBoxNew(t_symbol *, long, t_atom *) {
  return object_alloc(class_findbyname(gensym("box"), gensym("benchbox")));
}

struct World {
  std::string root;
  short folder = 0;
  std::string patcherText;
  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    obex_init();
    sched_init();
    fileformat_init();
    path_initappname();
    path_getappfileref();
    path_init();
    xpcoll_init();
    jpatcher_initclass();
    loadbang_initclass();
    t_class *c = class_new("benchbox", zel::asMethod(benchBoxNew), nullptr, sizeof(BenchBox), nullptr,
                           atomtype_gimme, 0);
    class_register(gensym("box"), c);
    char name[MAX_PATH_CHARS];
    path_frompathname(root.c_str(), &folder, name);
    patcherText = R"({"patcher":{"boxes":[)";
    for (int i = 0; i < kObjects; ++i)
      patcherText += std::string(i ? "," : "") + R"({"box":{"zelclass":"newobj","text":"benchbox )" +
                     std::to_string(i) + R"("}})";
    patcherText += "]}}";
    writeCollective();
  }
  void writeCollective() const {
    t_xpcoll *x = nullptr;
    if (xpcoll_beginwrite("bench.zlf", folder, &x) != 0) return;
    const std::string body(200, 'x');
    t_handle h = sysmem_newhandle((t_ptr_size)body.size());
    std::memcpy(*h, body.data(), body.size());
    for (int i = 0; i < kEntries; ++i)
      xpcoll_addhandle(x, h, ("entry" + std::to_string(i) + ".txt").c_str(), zel::files::fourcc("TEXT"), 0, 0, 0, 0);
    sysmem_freehandle(h);
    xpcoll_endwrite(x);
    xpcoll_free(x);
  }
  ~World() { std::filesystem::remove_all(root); }
};

World &world() {
  static World w;
  return w;
}

}  // namespace

static void BM_PatcherOf10000BoxesByClassName(benchmark::State &state) {
  World &w = world();
  for (auto _ : state) {
    t_object *p = lowload_jpatcher_frombuffer(w.patcherText.c_str(), (long)w.patcherText.size());
    if (!p || jpatcher_get_count(p) != kObjects) {
      state.SkipWithError("the patcher did not load");
      break;
    }
    freeobject(p);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PatcherOf10000BoxesByClassName)->Unit(benchmark::kMillisecond);

static void BM_NewloadByClassName(benchmark::State &state) {
  world();
  t_symbol *name = gensym("benchbox");
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) {
      auto *x = static_cast<t_object *>(newload(name, 0, nullptr));
      if (!x) {
        state.SkipWithError("no object");
        return;
      }
      freeobject(x);
    }
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_NewloadByClassName)->Unit(benchmark::kMillisecond);

static void BM_OpenCollectiveOf1000Entries(benchmark::State &state) {
  World &w = world();
  for (auto _ : state) {
    t_xpcoll *x = xpcoll_open("bench.zlf", w.folder, zel::files::fourcc("zl@c"), 0, 0, nullptr);
    if (!x) {
      state.SkipWithError("the collective did not open");
      break;
    }
    xpcoll_free(x);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_OpenCollectiveOf1000Entries)->Unit(benchmark::kMillisecond);
