// Cost of the kernel's random numbers and of fuzzy float comparison.
#include <benchmark/benchmark.h>

#include "zel/fuzzy.h"
#include "zel/random.h"

static void BM_Rerand(benchmark::State &state) {
  // Seeded once before the loop, so only rerand is timed.
  rand_setseed(-1);
  for (auto _ : state) benchmark::DoNotOptimize(rerand());
}
BENCHMARK(BM_Rerand);

static void BM_RandMakeSeed(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(rand_make_seed());
}
BENCHMARK(BM_RandMakeSeed);

static void BM_FuzzyFloatcmp(benchmark::State &state) {
  double a = 1000000.0, b = 1000001.0;
  for (auto _ : state) {
    // Makes the compiler assume that a may have changed, so the comparison is worked out in every
    // pass and not folded into a constant.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(fuzzy_floatcmp(a, b, 1e-5));
  }
}
BENCHMARK(BM_FuzzyFloatcmp);
