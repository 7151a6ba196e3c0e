// The sectioned list box: mapping every visible row to its section, and one
// paint of a 1,000-pixel list, at 10, 1,000 and 10,000 sections of 10 rows
// scrolled to the middle. The mapping should not grow with the section
// count; a paint should fit a 16.7 ms frame. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "uikit/HierarchicalListBox.h"

namespace {

// Never destroyed: at exit JUCE's list of objects deleted at shutdown may
// already be gone when a static initialiser's destructor walks it.
juce::ScopedJuceInitialiser_GUI &gui() {
  static auto *instance = new juce::ScopedJuceInitialiser_GUI;
  return *instance;
}

// The kernel gives the interface font's name.
void start() {
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zel-hierarchicallistbox-bench-XXXXXX");
  gui();
}

struct Sections : HierarchicalListBoxModel {
  std::vector<int> handles;
  int getNumSections() override { return (int)handles.size(); }
  void *getSectionAtIndex(int i) override { return &handles[(size_t)i]; }
  bool isSectionOpen(void *) override { return true; }
  bool isSectionHeaderVisible(void *) override { return true; }
  int getNumRowsForSection(void *) override { return 10; }
  juce::String getSectionHeaderName(void *) override { return "Section"; }
  void getSectionItem(void *, int, juce::Image &, juce::Image *, juce::String &text, juce::String &detail) override {
    text = "Item";
    detail = "detail";
  }
};

struct Started {
  Started() { start(); }
};

struct Fixture : Started {
  Sections model;
  HierarchicalListBox list{"bench", &model};
  explicit Fixture(int sections) {
    model.handles.resize((size_t)sections);
    list.setBounds(0, 0, 400, 1000);
    list.updateContent();
    list.setVerticalPosition(0.5);
  }
  int firstVisibleRow() const { return list.getRowContainingPosition(0, 0); }
};

void BM_MapVisibleRows(benchmark::State &state) {
  Fixture f((int)state.range(0));
  const int first = f.firstVisibleRow();
  const int count = f.list.getNumRowsOnScreen() + 1;
  for (auto _ : state) {
    for (int row = first; row < first + count; ++row) {
      void *s = nullptr;
      int r = 0;
      bool header = false;
      f.list.rowToSectionAndRow(row, &s, r, header);
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MapVisibleRows)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_PaintList(benchmark::State &state) {
  Fixture f((int)state.range(0));
  juce::Image image(juce::Image::ARGB, 400, 1000, true);
  for (auto _ : state) {
    juce::Graphics g(image);
    f.list.paintEntireComponent(g, false);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PaintList)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
