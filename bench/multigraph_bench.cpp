// One scheduler pass over a layered graph, node by node through acquire and
// release, on one thread and through the parallel iterator on several: the
// cost the scheduler adds to each node.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "zel/multigraph.h"
#include "zel/object.h"

namespace {

// Layers of `width` nodes, each node fed by two nodes of the layer before.
t_multigraph *layered(long layers, long width) {
  obex_init();
  t_multigraph *g = multigraph_new(nullptr, 0);
  std::vector<t_multinode *> previous, current;
  for (long l = 0; l < layers; ++l) {
    current.clear();
    for (long i = 0; i < width; ++i) {
      t_multinode *n = multinode_new(1, 1, nullptr, ownflag_reference);
      multigraph_add(g, n);
      if (!previous.empty()) {
        multigraph_connect(g, previous[(size_t)i], 0, n, 0, nullptr, 0);
        multigraph_connect(g, previous[(size_t)((i + 1) % width)], 0, n, 0, nullptr, 0);
      }
      current.push_back(n);
    }
    previous = current;
  }
  return g;
}

void BM_SchedulerPassOneThread(benchmark::State &state) {
  t_multigraph *g = layered(state.range(0), 16);
  t_multigraph_scheduler *s = multigraph_scheduler_new(g);
  for (auto _ : state) {
    // A single thread must release before acquiring again, or it waits.
    while (t_multinode *n = multigraph_scheduler_acquire(s)) multigraph_scheduler_release(s, n);
    multigraph_scheduler_complete(s);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 16);
  freeobject(reinterpret_cast<t_object *>(s));
  freeobject(&g->ob);
}
BENCHMARK(BM_SchedulerPassOneThread)->Arg(8)->Arg(64);

void touch(t_sysparallel_worker *, t_multinode *n, void *) { benchmark::DoNotOptimize(n->data); }

void BM_ParallelIteratorPass(benchmark::State &state) {
  t_multigraph *g = layered(state.range(0), 16);
  t_multigraph_scheduler *s = multigraph_scheduler_new(g);
  t_multigraph_parallel_iterator *it =
      multigraph_parallel_iterator_new(s, nullptr, touch, (long)state.range(1), 0);
  for (auto _ : state) {
    multigraph_parallel_iterator_execute(it);
    multigraph_scheduler_complete(s);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 16);
  multigraph_parallel_iterator_free(it);
  freeobject(reinterpret_cast<t_object *>(s));
  freeobject(&g->ob);
}
BENCHMARK(BM_ParallelIteratorPass)->ArgsProduct({{8, 64}, {1, 4}})->UseRealTime();

}  // namespace
