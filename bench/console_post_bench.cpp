// The console's posting road: object_post of a 40-byte line from 1 and 4
// threads while another thread drains the global model (ns per line, with
// the allocations per line counted by a malloc wrapper), and one drain pass
// of 128 rows through the add-rows step. Run with standard error sent to
// /dev/null: every line is also copied there, as the least console did.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "kernel/core/interfaces.h"
#include "tools/console/zelwindow.h"
#include "zel/zel.h"

namespace zelapp {
extern zelapp_zelcore_interface zelcore;
}

extern "C" void *__libc_malloc(size_t);

namespace {

std::atomic<long> g_mallocs{0};

}  // namespace

extern "C" void *malloc(size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

namespace {

using zel::console::t_zelwindow;

t_zelwindow *start() {
  static t_zelwindow *model = [] {
    char dir[] = "/tmp/zel-console-bench-XXXXXX";
    if (mkdtemp(dir)) {
      setenv("HOME", dir, 1);
      setenv("XDG_DATA_HOME", dir, 1);
    }
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME);
    zelcore_set_interface(&zelapp::zelcore);
    zel::console::zelwindow_initclass();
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
    while (!stop_.load()) {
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
