// The key queries every main-queue pass asks (the stop test), from the main
// thread and from a thread marked as the timer's, against the anchor of one
// X round trip on the same connection. Run under an X server
// (xvfb-run -a build/bench/zel_keystate_bench); without one the queries
// answer from an empty state and the anchor is skipped.

#include <benchmark/benchmark.h>

#include "platform/keystate_internal.h"
#include "zel/zel.h"

namespace {

void BM_CmdPeriodDown(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(CmdPeriodDown());
}
BENCHMARK(BM_CmdPeriodDown);
BENCHMARK(BM_CmdPeriodDown)->Threads(2);

void BM_CurrentOptionKeysDown(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(CurrentOptionKeysDown());
}
BENCHMARK(BM_CurrentOptionKeysDown);
BENCHMARK(BM_CurrentOptionKeysDown)->Threads(2);

void BM_XRoundTrip(benchmark::State &state) {
  if (!zel::platform::x11RoundTrip()) {
    state.SkipWithError("no X server");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(zel::platform::x11RoundTrip());
}
BENCHMARK(BM_XRoundTrip);

}  // namespace
