// What a dictionary of N integer keys made by dictionary_new holds (bytes,
// by the allocator's usable sizes) and the allocator calls its making and
// freeing take: the price of its records' blocks for small and middling
// dictionaries. A program of its own, since counting every allocation
// changes the instruction counts of zel_dictionary_bench.
//
// Bytes held (allocator calls) before -> after the table is made only on
// demand, the table and order take no locks of their own and the entries
// come from blocks of 2, 4, 8 ... entries:
//   0 keys      944 (4) ->    344 (3)
//   1 key     1,376 (8) ->    544 (4)
//   5 keys    3,104 (24) -> 1,096 (9)
//   13 keys   6,560 (56) -> 2,128 (18)
//   16 keys   7,856 (68) -> 3,392 (22)
//   40 keys  20,488 (165) -> 8,944 (48)
//   100 keys 42,648 (406) -> 18,520 (110)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "kernel/core/obex_internal.h"
#include "zel/dictionary.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

void BM_DictionaryBytesHeld(benchmark::State &state) {
  std::vector<t_symbol *> k;
  for (long i = 0; i < state.range(0); ++i) k.push_back(gensym(("bytes_key_" + std::to_string(i)).c_str()));
  obex_init();
  long bytes = 0, calls = 0;
  for (auto _ : state) {
    long before = zel_bench::liveBytes(), callsBefore = zel_bench::allocations();
    t_dictionary *d = dictionary_new();
    for (size_t i = 0; i < k.size(); ++i) dictionary_appendlong(d, k[i], (t_atom_long)i);
    bytes = zel_bench::liveBytes() - before;
    freeobject(reinterpret_cast<t_object *>(d));
    calls = zel_bench::allocations() - callsBefore;
  }
  state.counters["bytes"] = (double)bytes;
  state.counters["allocs"] = (double)calls;
}
BENCHMARK(BM_DictionaryBytesHeld)->Arg(0)->Arg(1)->Arg(4)->Arg(5)->Arg(8)->Arg(13)->Arg(16)->Arg(17)->Arg(40)->Arg(100);

}  // namespace
