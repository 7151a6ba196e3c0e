// print through the least console: 100,000 lines posted from a timer-like
// thread; the posting thread writes its own line and never waits for the
// main thread. Standard error goes to /dev/null while it runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/bench_support.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

namespace {

void start() { zel_bench::startRuntimeInHome("/tmp/zel-print-bench-XXXXXX"); }

void BM_PrintLinesFromAnotherThread(benchmark::State &state) {
  start();
  t_object *p = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("print"), 0, nullptr));
  FILE *saved = std::freopen("/dev/null", "w", stderr);
  constexpr int kLines = 100000;
  for (auto _ : state) {
    std::thread timer([p] {
      t_atom a;
      for (int i = 0; i < kLines; ++i) {
        atom_setlong(&a, i);
        typedmess(p, gensym("int"), 1, &a);
      }
    });
    timer.join();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  (void)saved;
  freeobject(p);
}
BENCHMARK(BM_PrintLinesFromAnotherThread)->Unit(benchmark::kMillisecond);

}  // namespace
