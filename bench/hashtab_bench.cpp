// Costs of hash-table reads and writes: the look-up of a stored key (the
// path of every dictionary read and method look-up), a miss, and a store
// that replaces a value.
//
// A first store into an empty slot (BM_HashtabStoreIntoEmptySlots, as the
// method tables made at start-up store), before -> after the slot list took
// its first entry before it is published (no lock, the element inside the
// list) and kept its mutex in its own block, and the table its slot array;
// callgrind, hashtab_storeflags:
//   about 865 -> 635 Ir a store; 8.5-10.6 -> 6.0-8.4 us for the 40 stores and
//   the free (medians of five, two runs at loads of 5 to 8)
// At start-up (bench/kernel_startup's driver, the whole process under
// callgrind) the method tables' 707 stores take 0.83 M -> 0.64 M Ir (1,180 ->
// 905 a store, most into slots already holding a key), the process 8.45 M ->
// 8.21 M; child_cpu_ms 16.1-16.7 -> 15.9-16.8 ms, medians of nine at a load
// of 5 (the same within the noise).
// A replacing store: 185 -> 175 Ir, 16-20 -> 16-26 ns over five runs in
// turn (a slot's second key now has its element in a block of its own; the
// spread is the machine's).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

std::vector<t_symbol *> keys(long n) {
  std::vector<t_symbol *> out;
  for (long i = 0; i < n; ++i) out.push_back(gensym(("bench_key_" + std::to_string(i)).c_str()));
  return out;
}

t_hashtab *filled(const std::vector<t_symbol *> &k, long slots) {
  obex_init();
  t_hashtab *x = hashtab_new(slots);
  hashtab_flags(x, ownflag_data);
  for (size_t i = 0; i < k.size(); ++i) hashtab_storelong(x, k[i], (t_atom_long)i);
  return x;
}

void release(t_hashtab *x) { freeobject(reinterpret_cast<t_object *>(x)); }

// Looks the keys up in turn for as long as the benchmark runs.
void lookUpInTurn(benchmark::State &state, t_hashtab *x, const std::vector<t_symbol *> &k) {
  size_t i = 0;
  t_object *value = nullptr;
  for (auto _ : state) {
    hashtab_lookup(x, k[i], &value);
    benchmark::DoNotOptimize(value);
    if (++i == k.size()) i = 0;
  }
}

void BM_HashtabLookupHit(benchmark::State &state) {
  auto k = keys(state.range(0));
  t_hashtab *x = filled(k, state.range(1));
  lookUpInTurn(state, x, k);
  release(x);
}
BENCHMARK(BM_HashtabLookupHit)->Args({50, 0})->Args({1000, 0})->Args({1000, 1001});

void BM_HashtabLookupMiss(benchmark::State &state) {
  auto k = keys(100);
  t_hashtab *x = filled(k, 0);
  t_symbol *absent = gensym("bench_key_absent");
  t_object *value = nullptr;
  for (auto _ : state) benchmark::DoNotOptimize(hashtab_lookup(x, absent, &value));
  release(x);
}
BENCHMARK(BM_HashtabLookupMiss);

void BM_HashtabReadOnlyLookup(benchmark::State &state) {
  auto k = keys(100);
  t_hashtab *x = filled(k, 0);
  hashtab_readonly(x, 1);
  lookUpInTurn(state, x, k);
  release(x);
}
BENCHMARK(BM_HashtabReadOnlyLookup);

void BM_HashtabStoreReplace(benchmark::State &state) {
  auto k = keys(100);
  t_hashtab *x = filled(k, 0);
  hashtab_flags(x, ownflag_data | ownflag_silent);
  size_t i = 0;
  for (auto _ : state) {
    hashtab_storelong(x, k[i], (t_atom_long)i);
    if (++i == k.size()) i = 0;
  }
  release(x);
}
BENCHMARK(BM_HashtabStoreReplace);

void BM_HashtabStoreNewAndDelete(benchmark::State &state) {
  auto k = keys(100);
  t_hashtab *x = filled({}, 0);
  for (auto _ : state) {
    for (t_symbol *s : k) hashtab_storelong(x, s, 1);
    for (t_symbol *s : k) hashtab_delete(x, s);
  }
  state.SetItemsProcessed(state.iterations() * 100);
  release(x);
}
BENCHMARK(BM_HashtabStoreNewAndDelete);

// The first store into each slot of a new table, as the method tables made
// at start-up do: 40 keys into 59 slots (most land alone in theirs), then
// the table freed.
void BM_HashtabStoreIntoEmptySlots(benchmark::State &state) {
  auto k = keys(40);
  obex_init();
  for (auto _ : state) {
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, ownflag_data);
    for (t_symbol *s : k) hashtab_storelong(x, s, 1);
    release(x);
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_HashtabStoreIntoEmptySlots);

}  // namespace
