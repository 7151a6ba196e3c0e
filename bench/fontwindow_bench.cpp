// The font window: its first show (the component lists every family and
// makes one typeface per family for the shown names and the fixed-width
// list) and a later show of the window already made. Anchor: listing the
// families alone. Run under xvfb-run (JUCE fonts and a window).
//
// BM_ListTypefaceNames, the process's first listing, builds JUCE's
// typeface list, which every first typeface needs (the console's at
// start-up). Goal: no font file opened for it but the few fontconfig does
// not describe. Before, every file in the font folders was opened with
// FreeType: 33 to 46 ms (165 fonts, the 15-core machine at a load of 4 to
// 12); from fontconfig's cache, 7.2 to 10.3 ms.
#include <benchmark/benchmark.h>

#include "bench/bench_console.h"
#include "tools/font/FontPanelComponent.h"
#include "tools/font/jucefontpanel.h"
#include "zel/jwind.h"
#include "zel/zel.h"

namespace {

void startOnce() {
  // Kept to the end of the run: JUCE shut down among the statics at exit
  // would free its shut-down list twice.
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  static bool started = [] {
    zel_bench::startConsole("/tmp/zel-fontwindow-bench-XXXXXX");
    jwind_initclass();
    return true;
  }();
  (void)started;
}

void BM_ListTypefaceNames(benchmark::State &state) {
  startOnce();
  for (auto _ : state) benchmark::DoNotOptimize(juce::Font::findAllTypefaceNames().size());
}
// The first listing of the process builds the list; later ones read it.
BENCHMARK(BM_ListTypefaceNames)->Iterations(1)->Unit(benchmark::kMillisecond);

// Only the first pass of the process makes the window; the later passes
// build the component again over warm typefaces.
void BM_FirstShow(benchmark::State &state) {
  startOnce();
  for (auto _ : state) {
    auto *c = new zel::font::FontPanelComponent();
    c->setTopLeftPosition(100, 100);
    c->addToDesktop(0);
    c->setVisible(true);
    benchmark::DoNotOptimize(c->isShowing());
    state.PauseTiming();
    delete c;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstShow)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaterShow(benchmark::State &state) {
  startOnce();
  zel::font::jucefontpanel_show(1);
  for (auto _ : state) {
    state.PauseTiming();
    zel::font::jucefontpanel_show(0);
    state.ResumeTiming();
    zel::font::jucefontpanel_show(1);
    benchmark::DoNotOptimize(zel::font::jucefontpanel_isvisible());
  }
  zel::font::jucefontpanel_show(0);
}
BENCHMARK(BM_LaterShow)->Unit(benchmark::kMillisecond);

}  // namespace
