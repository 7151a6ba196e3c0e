// The console's posting road: object_post of a 40-byte line from 1 and 4
// threads while another thread drains the global model (ns per line, with
// the allocations per line counted by a malloc wrapper), with the program
// log and with a log that drops lines (the console's own cost); one drain
// pass of 128 rows through the add-rows step; and the anchors: the least
// console (a write to standard error and the log per line) and spdlog's
// asynchronous enqueue. Run with standard error sent to /dev/null: the
// least console writes every line there (the console does not, once its
// classes are registered). The log copy is written by the console's log
// writer thread; with the program log, whose file is flushed at every line,
// posting runs at the pace of that file.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <spdlog/async.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "bench/bench_console.h"
#include "kernel/core/console_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/sys/zellogger_internal.h"
#include "zel/zel.h"

extern "C" void *__libc_malloc(size_t);

namespace {

std::atomic<long> g_mallocs{0};
// The drainer's own allocations (its chunk arrays) are not the posters'.
thread_local bool t_uncounted = false;

}  // namespace

extern "C" void *malloc(size_t size) {
  if (!t_uncounted) g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

namespace {

using zel::console::t_zelwindow;

t_zelwindow *start() {
  static t_zelwindow *model = [] {
    zel_bench::startConsole("/tmp/zel-console-bench-XXXXXX");
    auto *m = reinterpret_cast<t_zelwindow *>(zel::console::zelwindow_global());
    zel::console::zelwindow_setqueuesize(m, 1 << 20);
    return m;
  }();
  return model;
}

// Drains the global model while the posting threads run: the one reader.
class Drainer {
 public:
  explicit Drainer(t_zelwindow *m) : thread_([this, m] {
    t_uncounted = true;
    while (!stop_.load()) {
      // The program drains when its queue element runs, not in a spin.
      if (!m->state->queue.hasRows()) std::this_thread::yield();
      zel::console::zelwindow_qfn(m);
      if (m->state->rows.size() > 100000) zel::console::zelwindow_clear(m);
    }
  }) {}
  ~Drainer() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

Drainer *g_drainer = nullptr;
t_object *g_poster = nullptr;

void BM_Post(benchmark::State &state) {
  t_zelwindow *model = start();
  if (state.thread_index() == 0) {
    if (!g_poster) g_poster = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jpatcher")));
    g_drainer = new Drainer(model);
    g_mallocs.store(0);
  }
  long lines = 0;
  for (auto _ : state) {
    object_post(g_poster, "%s", "forty bytes of console text, give or ta");
    ++lines;
  }
  state.SetItemsProcessed(lines);
  if (state.thread_index() == 0) {
    delete g_drainer;
    g_drainer = nullptr;
    state.counters["allocs/line"] =
        benchmark::Counter((double)g_mallocs.load() / (double)(lines * state.threads()));
  }
}
BENCHMARK(BM_Post)->Threads(1)->Threads(4)->UseRealTime();

// The same with a default log that drops every line.
void BM_PostNullLog(benchmark::State &state) {
  static std::shared_ptr<spdlog::logger> quiet =
      std::make_shared<spdlog::logger>("zel.bench.null", std::make_shared<spdlog::sinks::null_sink_mt>());
  std::weak_ptr<spdlog::logger> previous;
  if (state.thread_index() == 0) previous = zel::logging::exchangeDefaultLogger(quiet);
  BM_Post(state);
  if (state.thread_index() == 0) zel::logging::exchangeDefaultLogger(previous);
}
BENCHMARK(BM_PostNullLog)->Threads(1)->Threads(4)->UseRealTime();

void BM_LeastConsole(benchmark::State &state) {
  start();
  for (auto _ : state) zel::console_postline(nullptr, 0, "forty bytes of console text, give or ta");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeastConsole)->Threads(1)->Threads(4)->UseRealTime();

void BM_SpdlogAsyncEnqueue(benchmark::State &state) {
  static std::shared_ptr<spdlog::logger> async = [] {
    spdlog::init_thread_pool(1 << 16, 1);
    return spdlog::create_async_nb<spdlog::sinks::null_sink_mt>("zel.bench.async");
  }();
  for (auto _ : state) async->info("{}", "forty bytes of console text, give or ta");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpdlogAsyncEnqueue)->Threads(1)->Threads(4)->UseRealTime();

void BM_DrainPass(benchmark::State &state) {
  start();
  t_zelwindow *model = zel::console::zelwindow_new();
  t_object *poster = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jpatcher")));
  std::vector<zel::console::Postrow *> rows(128);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto &r : rows) r = zel::console::postrow_new(poster, 0, 7, "forty bytes of console text, give or ta", 0, nullptr);
    state.ResumeTiming();
    zel::console::zelwindow_addrows(model, rows.data(), (long)rows.size());
    state.PauseTiming();
    zel::console::zelwindow_clear(model);
    state.ResumeTiming();
  }
  freeobject(&model->ob);
  freeobject(poster);
}
BENCHMARK(BM_DrainPass)->Unit(benchmark::kMicrosecond);

}  // namespace
