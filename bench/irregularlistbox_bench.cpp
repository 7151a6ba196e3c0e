// The variable-height list box: one layout (updateContent) and one scroll
// step of a line at 1,000, 100,000 and 1,000,000 rows of 1 to 4 lines,
// against JUCE's fixed-height ListBox, which finds a row in constant time.
// Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <memory>

#include "dataview/IrregularListBox.h"

namespace {

// Never destroyed: at exit JUCE's list of objects deleted at shutdown may
// already be gone when a static initialiser's destructor walks it.
juce::ScopedJuceInitialiser_GUI &gui() {
  static auto *instance = new juce::ScopedJuceInitialiser_GUI;
  return *instance;
}

struct Mixed : juce::IrregularListBoxModel {
  int rows = 0;
  int getNumRows() override { return rows; }
  int getLinesForRow(int row) override { return 1 + (row * 7) % 4; }
  void paintListBoxItem(int, juce::Graphics &, int, int, bool) override {}
};

struct Fixed : juce::ListBoxModel {
  int rows = 0;
  int getNumRows() override { return rows; }
  void paintListBoxItem(int, juce::Graphics &, int, int, bool) override {}
};

void BM_IrregularLayout(benchmark::State &state) {
  gui();
  Mixed model;
  model.rows = (int)state.range(0);
  juce::IrregularListBox list("bench", &model);
  list.setBounds(0, 0, 400, 600);
  for (auto _ : state) list.updateContent();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IrregularLayout)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_IrregularScrollStep(benchmark::State &state) {
  gui();
  Mixed model;
  model.rows = (int)state.range(0);
  juce::IrregularListBox list("bench", &model);
  list.setBounds(0, 0, 400, 600);
  list.updateContent();
  auto *vp = list.getViewport();
  int y = 0;
  for (auto _ : state) {
    y = (y + 22) % 100000;
    vp->setViewPosition(0, y);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IrregularScrollStep)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_JuceListBoxScrollStep(benchmark::State &state) {
  gui();
  Fixed model;
  model.rows = (int)state.range(0);
  juce::ListBox list("bench", &model);
  list.setRowHeight(22);
  list.setBounds(0, 0, 400, 600);
  list.updateContent();
  auto *vp = list.getViewport();
  int y = 0;
  for (auto _ : state) {
    y = (y + 22) % 100000;
    vp->setViewPosition(0, y);
  }
}
BENCHMARK(BM_JuceListBoxScrollStep)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
