// Cost of a console line up to the console (formatting and the table call),
// and of a service-table entry that every outlet call makes.
#include <benchmark/benchmark.h>

#include "kernel/core/interface_defaults.h"
#include "zel/interface.h"
#include "zel/post.h"

namespace {

// A console that keeps nothing, so only the posting side is measured.
class SilentConsole : public zel::DefaultZelcoreInterface {
 public:
  void object_poststring(t_object *, long, long, const char *text) override {
    benchmark::DoNotOptimize(text);
  }
};

SilentConsole g_silent;

void BM_PostFormatted(benchmark::State &state) {
  zelcore_set_interface(&g_silent);
  for (auto _ : state) post("outlet %d: %s %f", 3, "freq", 440.0);
  zelcore_set_interface(nullptr);
}
BENCHMARK(BM_PostFormatted);

void BM_PostString(benchmark::State &state) {
  zelcore_set_interface(&g_silent);
  for (auto _ : state) poststring("a plain line");
  zelcore_set_interface(nullptr);
}
BENCHMARK(BM_PostString);

void BM_OutletsDisabledEntry(benchmark::State &state) {
  t_object patcher{};
  for (auto _ : state) benchmark::DoNotOptimize(interface_jpatcher_get_outletsdisabled(&patcher));
}
BENCHMARK(BM_OutletsDisabledEntry);

}  // namespace
