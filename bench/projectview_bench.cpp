// The project window's tree rebuilt for a project of 2,000 items with a
// filter text, as on every keystroke in the filter, against the anchor of
// a JUCE TreeView filled with 2,000 plain items. Goal: within 30 ms, and
// within twice the plain fill. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/bench_support.h"
#include "content/projects/project_internal.h"
#include "content/projects/projectview.h"

namespace {

constexpr int kItems = 2000;

juce::ScopedJuceInitialiser_GUI &gui() {
  // Never deleted, so JUCE stays up until the process ends and its shutdown does not run among the
  // static destructors.
  static auto *instance = new juce::ScopedJuceInitialiser_GUI;
  return *instance;
}

t_object *project() {
  // Built on the first call and shared by both benchmarks, so the kernel start and project_init
  // run once in the process.
  static t_object *p = [] {
    zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zel-projectview-bench-XXXXXX");
    gui();
    project_init();
    t_object *x = project_new(gensym("Bench"), zel::projects::kNoFolder, PROJECT_FLAG_NOOPENONLOAD);
    const char *kinds[] = {"patcher", "audiofile", "json", "javascript"};
    for (int i = 0; i < kItems; ++i) {
      char name[64];
      // Each fourth item is a patcher and the rest are ".dat" files whose kind comes from the
      // table: item 5 is "Item Number 0005.dat" of kind "audiofile".
      std::snprintf(name, sizeof name, "Item Number %04d.%s", i, i % 4 == 0 ? "zelpat" : "dat");
      auto *s = zel::projects::initItemRecord(gensym(name), kinds[i % 4], 1, 1, 0, 0);
      // A non-zero answer means the project did not take the record, which is then still ours to
      // delete.
      if (zel::projects::addItemRecord(zel::projects::P(x), s) != 0) delete s;
    }
    return x;
  }();
  return p;
}

void ProjectTreeFiltered(benchmark::State &state) {
  t_object *x = project();
  // Declared before the view, which holds its address, and so destroyed after it.
  t_projectview box{};
  // Apart from case, this text occurs in the names numbered 1000 to 1999, half of the items: the
  // padding makes the others start with 0.
  box.filtertext = gensym("number 1");
  ProjectViewComponent view(&box, nullptr, x);
  view.setSize(300, 600);
  for (auto _ : state) {
    view.rebuild();
    benchmark::DoNotOptimize(view.rowCount);
  }
  state.counters["rows"] = static_cast<double>(view.rowCount);
}
BENCHMARK(ProjectTreeFiltered)->Unit(benchmark::kMillisecond);

struct PlainItem : juce::TreeViewItem {
  explicit PlainItem(juce::String t) : text(std::move(t)) {}
  bool mightContainSubItems() override { return getNumSubItems() > 0; }
  void paintItem(juce::Graphics &g, int w, int h) override { g.drawText(text, 0, 0, w, h, juce::Justification::left); }
  juce::String text;
};

void PlainTreeFill(benchmark::State &state) {
  // Called for its side effect: JUCE must be running before the TreeView is made, also when this
  // benchmark runs alone.
  project();
  juce::TreeView tree;
  tree.setSize(300, 600);
  PlainItem root("root");
  tree.setRootItem(&root);
  tree.setRootItemVisible(false);
  for (auto _ : state) {
    // Deletes the last pass's header with its 2,000 children, so that cost is part of the measured
    // time.
    root.clearSubItems();
    auto *header = new PlainItem("header");
    for (int i = 0; i < kItems; ++i) header->addSubItem(new PlainItem(juce::String::formatted("Item Number %04d", i)));
    // Attached only once it is full, so the tree is told of one change and not of 2,000.
    root.addSubItem(header);
    tree.getViewport()->repaint();
    benchmark::DoNotOptimize(root.getNumSubItems());
  }
  // The tree does not own its root item, and root is destroyed before tree, so the pointer has to
  // be cleared first.
  tree.setRootItem(nullptr);
}
BENCHMARK(PlainTreeFill)->Unit(benchmark::kMillisecond);

}  // namespace
