// The application look-and-feel's hot drawing: 1,000 popup-menu items and
// 1,000 list rows drawn into an image, against JUCE's LookAndFeel_V4
// drawing the same menu items and rows of plain text (the anchor; the goal
// is at most 1.5 times its time). Theme colours are looked up at each
// item, as the program does. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include "app/ZelLookAndFeel.h"
#include "bench/bench_support.h"
#include "uikit/rowpainters.h"

namespace {

constexpr int kItems = 1000;

void start() {
  // Never destroyed: at exit JUCE's list of objects deleted at shutdown may
  // already be gone when a static initialiser's destructor walks it.
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  zel_bench::startKernel(0x21, "/tmp/zel-lafbench-XXXXXX");
}

template <typename LookAndFeel>
void drawMenuItems(benchmark::State &state) {
  start();
  LookAndFeel laf;
  juce::Image image(juce::Image::ARGB, 240, 20, true);
  juce::Graphics g(image);
  for (auto _ : state)
    for (int i = 0; i < kItems; ++i)
      laf.drawPopupMenuItem(g, {0, 0, 240, 20}, false, true, i % 7 == 0, i % 3 == 0, i % 11 == 0, "Open Recent",
                            i % 2 ? "Ctrl+O" : "", nullptr, nullptr);
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_MenuItems_Zel(benchmark::State &state) { drawMenuItems<ZelLookAndFeel>(state); }
void BM_MenuItems_V4(benchmark::State &state) { drawMenuItems<juce::LookAndFeel_V4>(state); }
BENCHMARK(BM_MenuItems_Zel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuItems_V4)->Unit(benchmark::kMillisecond);

// 1,000 rows on alternate backgrounds, each drawn by drawRow.
template <typename DrawRow>
void drawRows(benchmark::State &state, DrawRow drawRow) {
  start();
  juce::Image image(juce::Image::ARGB, 300, 22, true);
  juce::Graphics g(image);
  const juce::Font font(14.f);
  for (auto _ : state)
    for (int i = 0; i < kItems; ++i) {
      g.setColour(i % 2 ? juce::Colours::white : juce::Colours::lightgrey);
      drawRow(g, font);
    }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_RowItems_Zel(benchmark::State &state) {
  drawRows(state, [](juce::Graphics &g, const juce::Font &font) {
    zel::uikit::paintRowItem(g, 300, 22, false, false, font, juce::Image(), nullptr, "patcher.zelpat",
                                 "Documents", true);
  });
}
BENCHMARK(BM_RowItems_Zel)->Unit(benchmark::kMillisecond);

// The anchor for rows: a fill and the same texts as JUCE's list rows draw them.
void BM_RowItems_V4(benchmark::State &state) {
  drawRows(state, [](juce::Graphics &g, const juce::Font &font) {
    g.fillRect(0, 0, 300, 22);
    g.setColour(juce::Colours::black);
    g.setFont(font.boldened());
    g.drawText("patcher.zelpat", 36, 0, 264, 22, juce::Justification::centredLeft, true);
    g.setFont(font);
    g.drawText(" - Documents", 140, 0, 160, 22, juce::Justification::centredLeft, false);
  });
}
BENCHMARK(BM_RowItems_V4)->Unit(benchmark::kMillisecond);

}  // namespace
