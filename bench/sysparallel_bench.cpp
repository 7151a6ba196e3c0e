// A parallel task over N items against the same loop run serially: the
// per-execution cost (one signal per extra worker and one wait) against the
// work it spreads. Items are summed in slices, one slice per worker.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/object.h"
#include "zel/sysparallel.h"

namespace {

struct Work {
  const std::vector<double> *items;
  std::vector<double> partial;  // one per worker, written only by it
};

double sumRange(const std::vector<double> &items, size_t begin, size_t end) {
  double s = 0.0;
  for (size_t i = begin; i < end; ++i) s += std::sqrt(items[i]) * std::sin(items[i]);
  return s;
}

void *sliceWorker(t_sysparallel_worker *w) {
  auto *work = static_cast<Work *>(w->data);
  size_t n = work->items->size();
  size_t count = (size_t)w->task->workercount;
  size_t id = (size_t)w->id;
  work->partial[id] = sumRange(*work->items, n * id / count, n * (id + 1) / count);
  return nullptr;
}

std::vector<double> makeItems(size_t n) {
  std::vector<double> items(n);
  for (size_t i = 0; i < n; ++i) items[i] = (double)(i % 1000) + 0.5;
  return items;
}

void BM_SerialLoop(benchmark::State &state) {
  std::vector<double> items = makeItems((size_t)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(sumRange(items, 0, items.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SerialLoop)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 18)->UseRealTime();

void BM_ParallelTask(benchmark::State &state) {
  obex_init();
  std::vector<double> items = makeItems((size_t)state.range(0));
  const long workers = (long)state.range(1);
  Work work{&items, std::vector<double>((size_t)workers)};
  t_sysparallel_task *task = sysparallel_task_new(&work, zel::asMethod(sliceWorker), workers);
  for (auto _ : state) {
    sysparallel_task_execute(task);
    double s = 0.0;
    for (double p : work.partial) s += p;
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  freeobject(&task->ob);
}
BENCHMARK(BM_ParallelTask)
    ->ArgsProduct({{1 << 10, 1 << 14, 1 << 18}, {1, 2, 4, 8}})
    ->UseRealTime();

}  // namespace
