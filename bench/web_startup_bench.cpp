// What the browser engine adds to the program's start-up: opening the engine
// module, the display check and making the web context (the browser class's
// share of start-up; a web process starts only with the first page). The
// start happens once per process, so the first call is timed once; a later
// call, which touches nothing, is timed as usual. Without a display the
// benchmark reports that and measures nothing.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>

#include "bench/bench_support.h"
#include "web/cef_startup.h"

namespace {

void start() {
  // Kept to the end, as the other benchmarks keep theirs.
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  static const bool stopsFirst = std::atexit([] { zel_cef_shutdown(); }) == 0;
  (void)stopsFirst;
  zel_bench::startKernel(0x21, "/tmp/zel-web-bench-XXXXXX", nullptr, false);
}

void BM_WebFirstStartup(benchmark::State &state) {
  start();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool available = zel_cef_isavailable();
    const auto t1 = std::chrono::steady_clock::now();
    const int started = available ? zel_cef_startup() : -1;
    const auto t2 = std::chrono::steady_clock::now();
    if (!available || started != 0) {
      state.SkipWithError("no browser engine here (module missing or no display)");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    state.counters["load_and_display_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["web_context_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
}
BENCHMARK(BM_WebFirstStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WebStartupAgain(benchmark::State &state) {
  start();
  if (!zel_cef_isavailable() || zel_cef_startup() != 0) {
    state.SkipWithError("no browser engine here");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(zel_cef_startup());
}
BENCHMARK(BM_WebStartupAgain);

}  // namespace
