// Costs of the linked list's common operations: appending, reading by index
// and by value, and walking with the lock released around each callback.
//
// With the lighter list records (168 bytes, one element inside, a mutex in
// the list's block), medians of five at loads of 5 to 8: append and clear of
// 16 values 870-985 -> 857-980 ns, of 1,024 values 43-63 -> 52-61 us; the
// walks and reads unchanged within the noise.
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/linklist.h"
#include "zel/object.h"

namespace {

std::vector<int> g_values(4096);

t_linklist *filled(long n, long locktype) {
  obex_init();
  t_linklist *x = linklist_new_locktype(locktype);
  linklist_flags(x, ownflag_data);
  for (long i = 0; i < n; ++i) linklist_append(x, &g_values[(size_t)i]);
  return x;
}

void release(t_linklist *x) { freeobject(reinterpret_cast<t_object *>(x)); }

void *add(int *value, long *sum) {
  *sum += *value;
  return nullptr;
}

void BM_LinklistAppendClear(benchmark::State &state) {
  t_linklist *x = filled(0, 0);
  for (auto _ : state) {
    for (long i = 0; i < state.range(0); ++i) linklist_append(x, &g_values[(size_t)i]);
    linklist_clear(x);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  release(x);
}
BENCHMARK(BM_LinklistAppendClear)->Arg(16)->Arg(1024);

void BM_LinklistGetIndex(benchmark::State &state) {
  t_linklist *x = filled(state.range(0), 0);
  long i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(linklist_getindex(x, i));
    i = (i + 1) % state.range(0);
  }
  release(x);
}
BENCHMARK(BM_LinklistGetIndex)->Arg(8)->Arg(256);

// The cache makes a repeated look-up of one value constant-time.
void BM_LinklistFindSameValue(benchmark::State &state) {
  t_linklist *x = filled(state.range(0), 0);
  void *last = &g_values[(size_t)state.range(0) - 1];
  for (auto _ : state) benchmark::DoNotOptimize(linklist_objptr2nodeptr(x, last));
  release(x);
}
BENCHMARK(BM_LinklistFindSameValue)->Arg(8)->Arg(256);

void BM_LinklistFunall(benchmark::State &state) {
  t_linklist *x = filled(state.range(0), state.range(1));
  long sum = 0;
  for (auto _ : state) linklist_funall(x, zel::asMethod(add), &sum);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  release(x);
}
BENCHMARK(BM_LinklistFunall)->Args({64, 0})->Args({64, 1})->Args({64, 2})->Args({1024, 0});

}  // namespace
