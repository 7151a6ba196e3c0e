// Refiltering 100,000 console rows as on a keystroke in the search field:
// a plain text, a pattern between slashes, the kind filter and an object
// list; and the search rows' combination (a class, a patcher and an object
// row) over rows posted by three objects in two patchers, as on every menu
// choice of a row. Rows are measured once (the first pass), as in the program. Run
// under xvfb-run (the model measures with JUCE fonts).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_console.h"
#include "tools/console/EventViewerModel.h"
#include "zel/zel.h"

namespace {

using zel::console::t_zelwindow;
using zel::console::ZelWindowEventViewerModel;

t_zelwindow *rows100k() {
  // Kept to the end of the run: JUCE shut down among the statics at exit
  // would free its shut-down list twice.
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  static t_zelwindow *model = [] {
    zel_bench::startConsole("/tmp/zel-filter-bench-XXXXXX");
    t_zelwindow *m = zel::console::zelwindow_new();
    for (int i = 0; i < 100000; ++i) {
      const std::string text = "row " + std::to_string(i) + " of the console, kind " + std::to_string(i % 4);
      m->state->rows.push_back(zel::console::postrow_new(nullptr, i % 4, 1, text.c_str(), 0, nullptr));
    }
    return m;
  }();
  return model;
}

// Alternates two filters so that every iteration rebuilds.
void refilter(benchmark::State &state, const char *a, const char *b) {
  ZelWindowEventViewerModel model(rows100k(), nullptr);
  model.setDestinationWidth(500);
  model.updateData();
  bool flip = false;
  for (auto _ : state) {
    model.setTextFilter((flip = !flip) ? a : b);
    benchmark::DoNotOptimize(model.rows.size());
  }
}

void BM_FilterPlain(benchmark::State &state) { refilter(state, "row 5", "row 7"); }
BENCHMARK(BM_FilterPlain)->Unit(benchmark::kMillisecond);

void BM_FilterPattern(benchmark::State &state) { refilter(state, "/^row 5/", "/kind [12]$/"); }
BENCHMARK(BM_FilterPattern)->Unit(benchmark::kMillisecond);

void BM_FilterKind(benchmark::State &state) {
  ZelWindowEventViewerModel model(rows100k(), nullptr);
  model.setDestinationWidth(500);
  model.updateData();
  for (auto _ : state) {
    model.kindFilter = model.kindFilter == 1 ? -1 : 1;
    model.updateData();
  }
}
BENCHMARK(BM_FilterKind)->Unit(benchmark::kMillisecond);

void BM_FilterObjectList(benchmark::State &state) {
  ZelWindowEventViewerModel model(rows100k(), nullptr);
  model.setDestinationWidth(500);
  model.updateData();
  model.objectList.push_back(reinterpret_cast<t_object *>(&model));
  for (auto _ : state) model.updateData();
}
BENCHMARK(BM_FilterObjectList)->Unit(benchmark::kMillisecond);

// Three posting objects of two classes, in two patchers ("#P").
struct Poster {
  t_object ob;
};

t_zelwindow *postedRows100k(std::vector<t_object *> &posters, std::vector<t_object *> &patchers) {
  rows100k();
  static std::vector<t_object *> objects, holders;
  static t_zelwindow *model = [] {
    t_class *kinds[2] = {class_new("benchposter", nullptr, nullptr, sizeof(Poster), nullptr, 0),
                         class_new("benchother", nullptr, nullptr, sizeof(Poster), nullptr, 0)};
    for (t_class *k : kinds) class_register(gensym("nobox"), k);
    for (int i = 0; i < 2; ++i) holders.push_back(static_cast<t_object *>(object_alloc(kinds[1])));
    for (int i = 0; i < 3; ++i) {
      auto *o = static_cast<t_object *>(object_alloc(kinds[i == 2 ? 1 : 0]));
      object_obex_store(o, gensym("#P"), holders[i % 2]);
      objects.push_back(o);
    }
    t_zelwindow *m = zel::console::zelwindow_new();
    for (int i = 0; i < 100000; ++i) {
      const std::string text = "row " + std::to_string(i) + " of a posting object";
      m->state->rows.push_back(zel::console::postrow_new(objects[i % 3], 0, 1, text.c_str(), 0, nullptr));
    }
    return m;
  }();
  posters = objects;
  patchers = holders;
  return model;
}

// What "searchchanged" does with one Class, one Patcher and one Object row:
// the lists emptied, one entry each, every stored row refiltered.
void BM_SearchRowsClassPatcherObject(benchmark::State &state) {
  std::vector<t_object *> posters, patchers;
  ZelWindowEventViewerModel model(postedRows100k(posters, patchers), nullptr);
  model.setDestinationWidth(500);
  model.updateData();
  for (auto _ : state) {
    model.classList.clear();
    model.patcherList.clear();
    model.objectList.clear();
    model.classList.push_back(gensym("benchposter"));
    model.patcherList.push_back(patchers[0]);
    model.objectList.push_back(posters[0]);
    model.updateData();
    benchmark::DoNotOptimize(model.rows.size());
  }
}
BENCHMARK(BM_SearchRowsClassPatcherObject)->Unit(benchmark::kMillisecond);

}  // namespace
