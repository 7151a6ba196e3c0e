// Costs of clock firing: setting N clocks with clock_fdelay and one poll
// that fires them all, and setting one clock among clocks already set (the
// sorted insert walks past every clock due at or before it).
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/clock.h"
#include "zel/object.h"

namespace {

struct Count {
  void *header[2] = {nullptr, nullptr};  // never taken for an object
  long fired = 0;
};

void tick(Count *c) { ++c->fired; }

std::vector<t_clock *> makeClocks(long n, Count *count) {
  obex_init();
  sched_init();
  std::vector<t_clock *> clocks;
  for (long i = 0; i < n; ++i) clocks.push_back(clock_new(count, zel::asMethod(tick)));
  return clocks;
}

void freeClocks(const std::vector<t_clock *> &clocks) {
  for (t_clock *c : clocks) freeobject(reinterpret_cast<t_object *>(c));
}

void BM_FdelayThenPollFiresAll(benchmark::State &state) {
  Count count;
  std::vector<t_clock *> clocks = makeClocks(state.range(0), &count);
  long throttle = sched_setpollthrottle(state.range(0) + 1, nullptr);
  for (auto _ : state) {
    for (size_t i = 0; i < clocks.size(); ++i) clock_fdelay(clocks[i], (double)(i % 7));
    sched_takepoll(1, clock_returntime() + 10.0);
  }
  if (count.fired != (long)state.iterations() * state.range(0)) state.SkipWithError("not all fired");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  sched_setpollthrottle(throttle, nullptr);
  freeClocks(clocks);
}
BENCHMARK(BM_FdelayThenPollFiresAll)->RangeMultiplier(8)->Range(1, 4096);

void BM_SetAmongSetClocks(benchmark::State &state) {
  Count count;
  std::vector<t_clock *> others = makeClocks(state.range(0), &count);
  double now = clock_returntime();
  for (size_t i = 0; i < others.size(); ++i) clock_fset(others[i], now + 1e6 + (double)i);
  t_clock *c = clock_new(&count, zel::asMethod(tick));
  for (auto _ : state) {
    clock_fset(c, now + 1e6 + (double)state.range(0) / 2);
    clock_unset(c);
  }
  state.SetItemsProcessed(state.iterations());
  freeobject(reinterpret_cast<t_object *>(c));
  freeClocks(others);
}
BENCHMARK(BM_SetAmongSetClocks)->RangeMultiplier(8)->Range(1, 4096);

}  // namespace
