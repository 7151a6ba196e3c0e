// Cost of appending to an atom array one atom at a time, the way lists are
// built while parsing and collecting, with and without the array's lock.
#include <benchmark/benchmark.h>

#include "kernel/core/obex_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/object.h"

namespace {

// Builds an array of range(0) atoms; timed per atom appended.
void appendAtoms(benchmark::State &state, long flags) {
  obex_init();
  t_atom a;
  atom_setlong(&a, 7);
  for (auto _ : state) {
    t_atomarray *x = atomarray_new(0, nullptr);
    atomarray_flags(x, flags);
    for (long i = 0; i < state.range(0); ++i) atomarray_appendatom(x, &a);
    state.PauseTiming();
    freeobject(reinterpret_cast<t_object *>(x));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AtomarrayAppend(benchmark::State &state) { appendAtoms(state, 0); }
void BM_AtomarrayAppendLocked(benchmark::State &state) { appendAtoms(state, ATOMARRAY_FLAG_USELOCK); }

BENCHMARK(BM_AtomarrayAppend)->Arg(8)->Arg(10000);
BENCHMARK(BM_AtomarrayAppendLocked)->Arg(8)->Arg(10000);

}  // namespace
