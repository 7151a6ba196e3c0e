// 128 rows arriving in a shown console with 0, 10,000 and 100,000 earlier
// rows: the incremental add, the last row's measure, the list's content
// update, the scroll to the end and the repaint of the visible rows. The
// arrivals are taken out again between passes so every pass sees the same
// number of earlier rows. Run under xvfb-run (JUCE fonts and a window).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_console.h"
#include "tools/console/EventViewerComponent.h"
#include "tools/console/EventViewerModel.h"
#include "zel/zel.h"

namespace {

using zel::console::EventViewerComponent;
using zel::console::Postrow;
using zel::console::t_zelwindow;
using zel::console::ZelWindowEventViewerModel;

constexpr int kArrivals = 128;

void startOnce() {
  // Kept to the end of the run: JUCE shut down among the statics at exit
  // would free its shut-down list twice.
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  zel_bench::startConsole("/tmp/zel-view-bench-XXXXXX");
}

Postrow *newRow(int i) {
  const std::string text = "row " + std::to_string(i) + " of the console, a line of ordinary length";
  return zel::console::postrow_new(nullptr, i % 4 == 1 ? 1 : 0, 1, text.c_str(), 0, nullptr);
}

void BM_RowsArriveInAShownConsole(benchmark::State &state) {
  startOnce();
  t_zelwindow *console = zel::console::zelwindow_new();
  auto &all = console->state->rows;
  const int earlier = (int)state.range(0);
  for (int i = 0; i < earlier; ++i) all.push_back(newRow(i));
  std::vector<Postrow *> arrivals;
  for (int i = 0; i < kArrivals; ++i) arrivals.push_back(newRow(earlier + i));
  {
  ZelWindowEventViewerModel model(console, nullptr);
  model.updateData();
  EventViewerComponent view(&model);
  view.setBounds(100, 100, 575, 480);
  view.addToDesktop(0);
  view.setVisible(true);
  juce::Image canvas(juce::Image::ARGB, 575, 480, true);
  for (auto _ : state) {
    all.insert(all.end(), arrivals.begin(), arrivals.end());
    model.addIncrementally();
    view.refresh();
    auto &list = view.getListBox();
    list.scrollToEnsureRowIsOnscreen(view.getNumRows() - 1);
    juce::Graphics g(canvas);
    view.paintEntireComponent(g, false);
    state.PauseTiming();
    all.resize(all.size() - kArrivals);
    model.rows.resize(model.rows.size() - kArrivals);
    model.lineCounts.resize(model.rows.size());
    model.examined = (int32_t)all.size();
    state.ResumeTiming();
  }
  view.removeFromDesktop();
  }
  for (Postrow *r : arrivals) zel::console::postrow_free(r);
  freeobject(&console->ob);
}
BENCHMARK(BM_RowsArriveInAShownConsole)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
