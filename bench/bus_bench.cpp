// The bus: a send to 1, 10 and 100 receives on the main thread (per
// delivered message), the queued path to a second scheduler (one shared
// delivery per send, clock included), four threads sending on one bus, and
// value's "bang".
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "objects/message/internals.h"
#include "objects/message/through.h"
#include "zel/zel.h"

namespace {

using zel::message::t_through;

void start() {
  static bool started = [] {
    char dir[] = "/tmp/zel-bus-bench-XXXXXX";
    if (mkdtemp(dir)) {
      setenv("HOME", dir, 1);
      setenv("XDG_DATA_HOME", dir, 1);
    }
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME);
    jpatcher_initclass();
    loadbang_initclass();
    pvar_initclass();
    zel_internals_init();
    return true;
  }();
  (void)started;
}

t_object *make(const char *cls, const char *args) {
  long count = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&count, &atoms, args);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(cls), count, atoms));
  sysmem_freeptr(atoms);
  return x;
}

void BM_SendToReceives(benchmark::State &state) {
  start();
  t_object *s = make("send", "bench_bus");
  std::vector<t_object *> receives;
  for (long i = 0; i < state.range(0); ++i) receives.push_back(make("receive", "bench_bus"));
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
  t_object *patcher = make("receive", "");  // any object can carry "#S"
  object_obex_storeflags(patcher, gensym("#S"), reinterpret_cast<t_object *>(other), 1);
  t_symbol *hashP = gensym("#P");
  hashP->s_thing = patcher;
  t_object *r = make("receive", "bench_queued");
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
    s = make("send", "bench_contended");
    r = make("receive", "bench_contended");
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
  t_object *v = make("value", "bench_value 1 2 3");
  for (auto _ : state) typedmess(v, gensym("bang"), 0, nullptr);
  freeobject(v);
}
BENCHMARK(BM_ValueBang);

}  // namespace
