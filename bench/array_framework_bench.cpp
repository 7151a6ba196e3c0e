// Costs of the array family: the input path plus "bang" of a pass-through
// operator (one array inlet, one array outlet) over 10, 1,000 and 100,000
// elements; outlet_array to a plain receiver (the conversion to atoms) and
// to an array receiver (by name); and dictobj_outlet_atoms_prefix_ext of a
// nested dictionary. Each reports allocations per operation after warm-up
// (a malloc that wraps glibc's counts every call of the kernel allocator).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "kernel/core/atomarray_internal.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

namespace {

// Measures the array framework with small classes of its own: bench.pass copies its input array to
// its output, and the sinks accept messages and do nothing, so the time is spent in the framework.
// Each benchmark starts the runtime first, builds its objects, and frees them after the loop.
// Where allocations are counted, sends made before the count begins let buffers reach their
// working size.
struct t_pass {
  t_object ob;
};

// Returns the first outlet's record, still owned by the object's list. The object needs
// arrayobj_setupobject_direct before this, as the result is used without a null check.
t_arrayobj_outlet *outletRecord(t_object *x) {
  t_object *list = nullptr;
  object_obex_lookup(x, gensym("arrayobj_outlets"), &list);
  return static_cast<t_arrayobj_outlet *>(linklist_getindex(reinterpret_cast<t_linklist *>(list), 0));
}

void *passBang(t_pass *x) {
  // One table holds both sides: inputs from slot 0, outputs from ARRAYOBJ_LOCK_OUTBASE.
  t_atomarray *locked[ARRAYOBJ_LOCK_SLOTS] = {};
  arrayobj_lock_direct(&x->ob, locked, 1, 1);
  t_atomarray *in = locked[0], *out = locked[ARRAYOBJ_LOCK_OUTBASE];
  // Appending adds at the end, so the output is emptied first; without this, 10 elements would
  // become 20 on the second "bang" and 30 on the third. The nolock calls fit because both arrays
  // are already locked.
  atomarray_dispose_nolock(out);
  atomarray_appendatoms_nolock(out, in->count, in->atoms);
  // Unlocked before sending, so that receivers do not run while these locks are held.
  arrayobj_unlock(&x->ob, locked);
  t_arrayobj_outlet *r = outletRecord(&x->ob);
  outlet_array(r->outlet, r->name);
  return nullptr;
}

t_class *passClass() {
  static t_class *c = [] {
    t_class *k = class_new("bench.pass", nullptr, nullptr, sizeof(t_pass), nullptr, 0);
    arrayobj_setupclass(k, 1, 1, 0);
    class_addmethod(k, zel_bench::asMethod(passBang), "bang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_object *newPass() {
  auto *x = static_cast<t_object *>(object_alloc(passClass()));
  // The counts of one inlet and one outlet match those given to arrayobj_setupclass and the slots
  // passBang uses.
  arrayobj_setupobject_direct(x, 1, 1);
  return x;
}

struct t_sink {
  t_object ob;
};
void *sinkAnything(t_sink *, t_symbol *, long, t_atom *) { return nullptr; }
t_object *newSink(bool takesArrays) {
  static t_class *plain = nullptr, *arrays = nullptr;
  // A reference to the chosen static, so the assignment below fills the right one and each class
  // is registered once.
  t_class *&c = takesArrays ? arrays : plain;
  if (!c) {
    c = class_new(takesArrays ? "bench.arraysink" : "bench.plainsink", nullptr, nullptr, sizeof(t_sink), nullptr, 0);
    class_addmethod(c, zel_bench::asMethod(sinkAnything), "list", atomtype_gimme, 0);
    class_addmethod(c, zel_bench::asMethod(sinkAnything), "anything", atomtype_gimme, 0);
    // This method is the only difference in behaviour between the sinks, and it is what makes
    // outlet_array pass the name instead of converted atoms.
    if (takesArrays) class_addmethod(c, zel_bench::asMethod(sinkAnything), "array", atomtype_gimme, 0);
    class_register(gensym("nobox"), c);
  }
  return static_cast<t_object *>(object_alloc(c));
}

std::vector<t_atom> numbers(long n) {
  std::vector<t_atom> a((size_t)n);
  for (long i = 0; i < n; ++i) atom_setlong(&a[(size_t)i], i);
  return a;
}

void BM_PassThrough(benchmark::State &state) {
  zel_bench::startRuntime();
  t_object *x = newPass();
  std::vector<t_atom> in = numbers(state.range(0));
  for (int i = 0; i < 3; ++i) arrayobj_setatoms(x, nullptr, (long)in.size(), in.data(), ARRAYOBJ_KIND_LIST);
  long before = zel_bench::allocations();
  for (auto _ : state) arrayobj_setatoms(x, nullptr, (long)in.size(), in.data(), ARRAYOBJ_KIND_LIST);
  // An average over all iterations: 50 allocations in 1,000 iterations show as 0.05, so a small
  // fraction means occasional growth and not a cost per call.
  state.counters["allocs/op"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  freeobject(x);
}
BENCHMARK(BM_PassThrough)->Arg(10)->Arg(1000)->Arg(100000);

void BM_OutletArray(benchmark::State &state) {
  zel_bench::startRuntime();
  std::vector<t_atom> in = numbers(100);
  t_atomarray *array = atomarray_new((long)in.size(), in.data());
  t_symbol *name = nullptr;
  arrayobj_register(reinterpret_cast<t_object *>(array), &name);
  t_object *sink = newSink(state.range(0) != 0);
  void *out = outlet_new(nullptr, nullptr);
  outlet_add(out, sink);
  // One send before counting, so that first-use allocations stay out of the figure.
  outlet_array(out, name);
  long before = zel_bench::allocations();
  for (auto _ : state) outlet_array(out, name);
  state.counters["allocs/op"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  state.SetLabel(state.range(0) ? "array receiver (by name)" : "plain receiver (converted)");
  // The outlet goes first, while the sink it is connected to still exists.
  freeobject(static_cast<t_object *>(out));
  freeobject(sink);
  freeobject(reinterpret_cast<t_object *>(array));
}
BENCHMARK(BM_OutletArray)->Arg(0)->Arg(1);

void BM_DictobjOutletNested(benchmark::State &state) {
  zel_bench::startRuntime();
  t_dictionary *d = dictionary_new();
  t_dictionary *inner = dictionary_new();
  dictionary_appendlong(inner, gensym("n"), 1);
  dictionary_appenddictionary(d, gensym("inner"), reinterpret_cast<t_object *>(inner));
  dictionary_appendsym(d, gensym("s"), gensym("text"));
  t_object *sink = newSink(false);
  void *out = outlet_new(nullptr, nullptr);
  outlet_add(out, sink);
  t_atom a;
  atom_setobj(&a, d);
  // Only d is freed afterwards, since inner was handed to it above.
  for (auto _ : state) dictobj_outlet_atoms_prefix_ext(out, nullptr, 1, &a, 0);
  freeobject(static_cast<t_object *>(out));
  freeobject(sink);
  freeobject(reinterpret_cast<t_object *>(d));
}
BENCHMARK(BM_DictobjOutletNested);

}  // namespace
