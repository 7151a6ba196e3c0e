// Cost of a guarded block against the bare system allocator.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "zel/sysmem.h"

// Times sysmem pointers and std::malloc over the same three sizes, and a handle that grows by
// small appends.
static void BM_SysmemNewFree(benchmark::State &state) {
  const auto size = state.range(0);
  for (auto _ : state) {
    void *p = sysmem_newptr(size);
    benchmark::DoNotOptimize(p);
    sysmem_freeptr(p);
  }
}
BENCHMARK(BM_SysmemNewFree)->Arg(16)->Arg(256)->Arg(4096);

static void BM_MallocFree(benchmark::State &state) {
  const auto size = state.range(0);
  for (auto _ : state) {
    void *p = std::malloc((size_t)size);
    // Letting the pointer escape stops the compiler from removing the unused malloc and free pair.
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(256)->Arg(4096);

static void BM_HandleAppendText(benchmark::State &state) {
  for (auto _ : state) {
    t_handle h = sysmem_newhandle(0);
    // A hundred appends of five characters build 500 characters of text.
    for (int i = 0; i < 100; ++i) sysmem_appendtextptrtohand("word ", h);
    benchmark::DoNotOptimize(*h);
    sysmem_freehandle(h);
  }
}
BENCHMARK(BM_HandleAppendText);
