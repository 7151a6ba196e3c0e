// Projects: finding the current project through 8 nested event contexts
// with a patcher in a project (asked on every file look-up during an
// event), and reading a project file of 1,000 items. Goals: the look-up
// within 100 ns, the reading within 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "zel/projects.h"

namespace {

// A project folder "Bench" in a scratch folder, with a file of items items.
std::string projectFolder(int items) {
  char pattern[] = "/tmp/zel-project-bench-XXXXXX";
  // mkdtemp replaces the X's in pattern itself, so the next line reads the real scratch path from
  // it. On failure the caller gets an empty string.
  if (!mkdtemp(pattern)) return "";
  const std::string folder = std::string(pattern) + "/Bench";
  std::filesystem::create_directories(folder);
  std::ofstream out(folder + "/Bench.zelproj");
  out << R"({"name": "Bench", "contents": {"patchers": {)";
  // Every item but the first is preceded by a comma. With no items the loop adds nothing and the
  // file is still whole: {"name": "Bench", "contents": {"patchers": {}}}.
  for (int i = 0; i < items; ++i)
    out << (i ? "," : "") << "\"item " << i << ".zelpat\": {\"kind\": \"patcher\", \"local\": 1}";
  out << "}}}";
  return folder;
}

// Turns an absolute folder path into a path id. A rest left in name means that the text did not
// resolve to a folder, so that case gives 0, as an error does.
short folderId(const std::string &text) {
  short id = 0;
  char name[MAX_PATH_CHARS];
  if (path_frompathname(("Root:" + text).c_str(), &id, name) != 0 || name[0]) return 0;
  return id;
}

void start() {
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zel-project-bench-home-XXXXXX", [] { jpatcher_initclass(); });
  project_init();
}

void BM_EventGetProjectEightContexts(benchmark::State &state) {
  start();
  const std::string folder = projectFolder(0);
  t_object *project = project_new(gensym("Bench"), folderId(folder), PROJECT_FLAG_NOOPENONLOAD);
  const char *text = R"({"patcher": {"boxes": [], "lines": []}})";
  t_object *patcher = jpatcher_load_frombuffer(nullptr, 0, text, (long)std::strlen(text), 0, nullptr);
  if (!project || !patcher) {
    state.SkipWithError("no project or patcher");
    return;
  }
  object_obex_store(patcher, gensym("project"), project);
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, patcher);
  // One context with the patcher and seven without make eight. The patcher sits in the outermost
  // one, beneath all the null ones.
  for (int i = 0; i < 7; ++i) eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, nullptr);
  for (auto _ : state) {
    t_object *top = nullptr;
    benchmark::DoNotOptimize(event_getproject(&top));
  }
  // Balances the eight begins above, so that no context stays open for the next run.
  for (int i = 0; i < 8; ++i) eventcontext_end();
  // Cleared while both objects are alive, so the patcher no longer holds the project's pointer
  // when it is freed.
  object_obex_store(patcher, gensym("project"), nullptr);
  object_free(patcher);
  project_free(project);
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}
BENCHMARK(BM_EventGetProjectEightContexts);

void BM_ReadProjectOfThousandItems(benchmark::State &state) {
  start();
  const std::string folder = projectFolder(1000);
  // Resolved once, outside the timed loop.
  const short id = folderId(folder);
  for (auto _ : state) {
    t_object *project = project_new(gensym("Bench"), id, PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NOFILEDATABASE);
    if (!project) {
      state.SkipWithError("the project did not load");
      break;
    }
    // Only project_new is timed; freeing the project is left out.
    state.PauseTiming();
    project_free(project);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  // folder is the "Bench" folder inside the scratch folder, so its parent is what has to go.
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}
BENCHMARK(BM_ReadProjectOfThousandItems)->Unit(benchmark::kMillisecond);

}  // namespace
