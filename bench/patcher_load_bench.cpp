// Patchers from documents: a document of 1,000 or 10,000 object boxes
// without cords loaded through the kernel loader and freed again (timed
// apart, freeing up to 300,000 boxes), 1,000 or 8,000 subpatchers, beside
// reading the same JSON text alone; a new box id after pasting 10,000
// boxes; a box found by its id with a warm cache and an id that no box has.
// Goal: a load grows linearly with its boxes, so that 10,000 boxes are
// drawn within 0.8 s of launch (bench/open_big_patchers.py). Anchor: the
// peer draws 10,000 boxes in 2.38 s. Today (median of 5, load average
// about 10 on 15 cores): BM_LoadBoxes 1,000 / 10,000 boxes 3.1 / 30.8 ms,
// the text read alone 0.27 / 2.8 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/files/locatefile_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "zel/zel.h"

namespace {

struct BenchBox {
  t_object ob;
};

void *benchBoxNew(t_symbol *, long, t_atom *) {
  return object_alloc(class_findbyname(gensym("box"), gensym("benchbox")));
}

void setUp() {
  static bool done = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
    std::string home = mkdtemp(pattern.data());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    zel_core_init(6);
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    t_class *c = class_new("benchbox", zel::asMethod(benchBoxNew), nullptr, sizeof(BenchBox), nullptr,
                           atomtype_gimme, 0);
    class_register(gensym("box"), c);
    return true;
  }();
  (void)done;
}

std::string documentOf(long boxes) {
  std::string text = R"({"patcher":{"boxes":[)";
  for (long i = 1; i <= boxes; ++i)
    text += std::string(i > 1 ? "," : "") + R"({"box":{"zelclass":"newobj","text":"benchbox","id":"obj-)" +
            std::to_string(i) + R"(","patching_rect":[)" + std::to_string(i % 500) + "," +
            std::to_string(i / 500) + R"(,60,22]}})";
  return text + "]}}";
}

t_object *load(const std::string &text) {
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, text.c_str(), (long)text.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  return p;
}

// Times the load of the document alone, its patcher freed outside the clock.
void timeLoads(benchmark::State &state, const std::string &text) {
  for (auto _ : state) {
    t_object *p = load(text);
    benchmark::DoNotOptimize(p);
    state.PauseTiming();
    freeobject(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadBoxes(benchmark::State &state) {
  setUp();
  timeLoads(state, documentOf(state.range(0)));
}
BENCHMARK(BM_LoadBoxes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FreeBoxes(benchmark::State &state) {
  setUp();
  const std::string text = documentOf(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    t_object *p = load(text);
    state.ResumeTiming();
    freeobject(p);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Closing big patchers: the time per box should not grow with the count.
BENCHMARK(BM_FreeBoxes)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A document of many empty subpatchers: every patcher enters the loadbang
// queue and listens to the global defaults, so 8,000 should take no more
// than about 8 times what 1,000 take.
std::string subpatchersOf(long count) {
  std::string text = R"({"patcher":{"boxes":[)";
  for (long i = 1; i <= count; ++i)
    text += std::string(i > 1 ? "," : "") + R"({"box":{"zelclass":"newobj","text":"p s","id":"obj-)" +
            std::to_string(i) + R"(","patcher":{"boxes":[]}}})";
  return text + "]}}";
}

void BM_LoadSubpatchers(benchmark::State &state) {
  setUp();
  timeLoads(state, subpatchersOf(state.range(0)));
}
BENCHMARK(BM_LoadSubpatchers)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Abstractions that use the next level twice: 2^levels - 1 files each
// load; the time per file should not grow with the levels.
void BM_LoadDoublingAbstractions(benchmark::State &state) {
  setUp();
  const long levels = state.range(0);
  std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data());
  const std::string prefix = "twice" + std::to_string(levels) + "_";
  for (long i = 0; i < levels; ++i) {
    const std::string next = i + 1 < levels ? prefix + std::to_string(i + 1) : "benchbox";
    std::ofstream(folder + "/" + prefix + std::to_string(i) + ".zelpat")
        << R"({"patcher":{"boxes":[{"box":{"id":"obj-1","zelclass":"newobj","text":")" << next
        << R"("}},{"box":{"id":"obj-2","zelclass":"newobj","text":")" << next << R"("}}]}})";
  }
  short path = 0;
  char name[MAX_PATH_CHARS];
  if (path_frompathname(folder.c_str(), &path, name) != 0 || path_addpath(path, 0, 0) != 0) {
    state.SkipWithError("the abstractions' folder is not on the search path");
    return;
  }
  zel::files::locate::setSlowButCompleteSearching(true);
  for (auto _ : state) {
    auto *p = static_cast<t_object *>(nameload((prefix + "0").c_str(), 0, nullptr, 0));
    if (!p) state.SkipWithError("the top abstraction did not load");
    benchmark::DoNotOptimize(p);
    state.PauseTiming();
    if (p) freeobject(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * ((1L << levels) - 1));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadDoublingAbstractions)->Arg(9)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(1);

// The JSON reading alone, for comparison with the whole load.
void BM_ReadDocumentOnly(benchmark::State &state) {
  setUp();
  const std::string text = documentOf(state.range(0));
  for (auto _ : state) {
    t_jsonreader *reader = jsonreader_new();
    t_atom result;
    atom_setobj(&result, nullptr);
    jsonreader_parse(reader, text.c_str(), &result);
    freeobject(reinterpret_cast<t_object *>(reader));
    state.PauseTiming();
    freeobject(static_cast<t_object *>(atom_getobj(&result)));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadDocumentOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

struct Pasted {
  t_object *patcher = nullptr;
  Pasted() {
    setUp();
    patcher = load("");
    std::string text = documentOf(10000);
    t_jsonreader *reader = jsonreader_new();
    t_atom result;
    atom_setobj(&result, nullptr);
    jsonreader_parse(reader, text.c_str(), &result);
    freeobject(reinterpret_cast<t_object *>(reader));
    auto *doc = reinterpret_cast<t_dictionary *>(atom_getobj(&result));
    t_object *inner = nullptr;
    dictionary_getdictionary(doc, gensym("patcher"), &inner);
    jpatcher_pastefromdictionary(patcher, reinterpret_cast<t_dictionary *>(inner));
    gensym("#P")->s_thing = nullptr;
    freeobject(reinterpret_cast<t_object *>(doc));
  }
};

Pasted &pasted() {
  static Pasted p;
  return p;
}

void BM_NewIdAfterPasting10000(benchmark::State &state) {
  t_object *p = pasted().patcher;
  for (auto _ : state) benchmark::DoNotOptimize(jpatcher_newobjid(p));
}
BENCHMARK(BM_NewIdAfterPasting10000);

void BM_BoxFromIdWarm(benchmark::State &state) {
  t_object *p = pasted().patcher;
  std::vector<t_symbol *> ids;
  for (long i = 1; i <= 10000; ++i) ids.push_back(gensym(("obj-" + std::to_string(i)).c_str()));
  for (t_symbol *id : ids) jpatcher_getboxfromid(p, id);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(jpatcher_getboxfromid(p, ids[i]));
    if (++i == ids.size()) i = 0;
  }
}
BENCHMARK(BM_BoxFromIdWarm);

void BM_BoxFromIdMiss(benchmark::State &state) {
  t_object *p = pasted().patcher;
  t_symbol *none = gensym("obj-none");
  for (auto _ : state) benchmark::DoNotOptimize(jpatcher_getboxfromid(p, none));
}
BENCHMARK(BM_BoxFromIdMiss)->Unit(benchmark::kMicrosecond);

}  // namespace
