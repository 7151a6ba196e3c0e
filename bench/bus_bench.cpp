// The bus: a send to 1, 10 and 100 receives on the main thread (per
// delivered message), the queued path to a second scheduler (one shared
// delivery per send, clock included), four threads sending on one bus, and
// value's "bang".
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "objects/message/internals.h"
#include "objects/message/through.h"
#include "zel/zel.h"

namespace {

using zel::message::t_through;

void start() { zel_bench::startRuntimeInHome("/tmp/zel-bus-bench-XXXXXX"); }

void BM_SendToReceives(benchmark::State &state) {
  start();
  t_object *s = zel_bench::makeBox("send", "bench_bus");
  std::vector<t_object *> receives;
  for (long i = 0; i < state.range(0); ++i) receives.push_back(zel_bench::makeBox("receive", "bench_bus"));
  for (auto _ : state) typedmess(s, gensym("bang"), 0, nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  for (t_object *r : receives) freeobject(r);
  freeobject(s);
}
BENCHMARK(BM_SendToReceives)->Arg(1)->Arg(10)->Arg(100);

// Sends from a worker thread queued for receives of another scheduler, then that
// scheduler's run that delivers it.
void BM_QueuedToAnotherScheduler(benchmark::State &state) {
  start();
  t_scheduler *other = scheduler_new();
  t_object *patcher = zel_bench::makeBox("receive", "");  // any object can carry "#S"
  object_obex_storeflags(patcher, gensym("#S"), reinterpret_cast<t_object *>(other), 1);
  t_symbol *hashP = gensym("#P");
  hashP->s_thing = patcher;
  t_object *r = zel_bench::makeBox("receive", "bench_queued");
  hashP->s_thing = nullptr;
  t_through *bus = zel::message::through_find(gensym("bench_queued"));
  t_scheduler *sender = scheduler_new();
  constexpr int kSends = 10000;
  for (auto _ : state) {
    std::thread worker([&] {
      for (int i = 0; i < kSends; ++i)
        zel::message::through_scheduler_sendit(bus, sender, nullptr, 0, gensym("bang"), 0, nullptr);
    });
    worker.join();
    scheduler_run(other, 1e15);
  }
  state.SetItemsProcessed(state.iterations() * kSends);
  freeobject(r);
  freeobject(patcher);
  freeobject(reinterpret_cast<t_object *>(sender));
  freeobject(reinterpret_cast<t_object *>(other));
}
BENCHMARK(BM_QueuedToAnotherScheduler)->Unit(benchmark::kMillisecond);

void BM_FourThreadsOneBus(benchmark::State &state) {
  start();
  static t_object *s = nullptr, *r = nullptr;
  if (state.thread_index() == 0) {
    s = zel_bench::makeBox("send", "bench_contended");
    r = zel_bench::makeBox("receive", "bench_contended");
  }
  t_through *bus = zel::message::through_find(gensym("bench_contended"));
  for (auto _ : state)
    zel::message::through_scheduler_sendit(bus, scheduler_get(), nullptr, 0, gensym("bang"), 0, nullptr);
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    freeobject(r);
    freeobject(s);
  }
}
BENCHMARK(BM_FourThreadsOneBus)->Threads(4);

void BM_ValueBang(benchmark::State &state) {
  start();
  t_object *v = zel_bench::makeBox("value", "bench_value 1 2 3");
  for (auto _ : state) typedmess(v, gensym("bang"), 0, nullptr);
  freeobject(v);
}
BENCHMARK(BM_ValueBang);

}  // namespace
