// Costs of the text family: string.length and string.index over a 1 MB
// UTF-8 text (character positions are found by walking lead bytes, so both
// are linear in the text), a "string" box set from a message and sending
// its name, and the steady state of an operator's input path plus "bang"
// (string.concat), which reports allocations per operation after warm-up
// (a malloc that wraps glibc's counts every call of the kernel allocator).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

namespace {

struct t_sink {
  t_object ob;
};
void *sinkAnything(t_sink *, t_symbol *, long, t_atom *) { return nullptr; }
void *sinkInt(t_sink *, t_atom_long) { return nullptr; }
t_object *newSink() {
  static t_class *c = [] {
    t_class *k = class_new("bench.textsink", nullptr, nullptr, sizeof(t_sink), nullptr, 0);
    class_addmethod(k, zel_bench::asMethod(sinkAnything), "string", atomtype_gimme, 0);
    class_addmethod(k, zel_bench::asMethod(sinkAnything), "anything", atomtype_gimme, 0);
    class_addmethod(k, zel_bench::asMethod(sinkInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// About 1 MB: ASCII letters and two-byte characters.
const std::string &megabyte() {
  static const std::string text = [] {
    std::string t;
    while (t.size() < (1u << 20)) t += "abc\xC3\xA9\xC3\xB8xyz ";
    return t;
  }();
  return text;
}

// The operator's left input, set directly (no rendering of a 1 MB symbol).
void setLeftInput(t_object *x, const std::string &text) {
  t_object *list = nullptr;
  object_obex_lookup(x, gensym("stringobj_inlets"), &list);
  auto *r = static_cast<t_stringobj_inlet *>(linklist_getindex(reinterpret_cast<t_linklist *>(list), 0));
  string_replace(r->string, text.c_str());
}

void BM_LengthOfAMegabyte(benchmark::State &state) {
  zel_bench::startRuntime();
  t_object *x = zel_bench::makeBox("string.length");
  t_object *sink = newSink();
  outlet_add(outlet_nth(x, 0), sink);
  setLeftInput(x, megabyte());
  for (auto _ : state) object_method(x, gensym("bang"));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)megabyte().size());
  freeobject(x);
  freeobject(sink);
}
BENCHMARK(BM_LengthOfAMegabyte);

void BM_IndexInAMegabyte(benchmark::State &state) {
  zel_bench::startRuntime();
  t_atom at;
  atom_setlong(&at, 300000);
  t_object *x = zel_bench::makeBox("string.index", 1, &at);
  t_object *sink = newSink();
  outlet_add(outlet_nth(x, 0), sink);
  outlet_add(outlet_nth(x, 1), sink);
  setLeftInput(x, megabyte());
  for (auto _ : state) object_method(x, gensym("bang"));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)megabyte().size());
  freeobject(x);
  freeobject(sink);
}
BENCHMARK(BM_IndexInAMegabyte);

void BM_StringBoxSetAndSend(benchmark::State &state) {
  zel_bench::startRuntime();
  t_object *x = zel_bench::makeBox("string");
  t_object *sink = newSink();
  outlet_add(outlet_nth(x, 0), sink);
  t_atom a[2];
  atom_setsym(&a[0], gensym("hello"));
  atom_setlong(&a[1], 42);
  for (int i = 0; i < 100; ++i) object_method_typed(x, gensym("list"), 2, a, nullptr);
  long before = zel_bench::allocations();
  for (auto _ : state) object_method_typed(x, gensym("list"), 2, a, nullptr);
  state.counters["allocs_per_op"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  freeobject(x);
  freeobject(sink);
}
BENCHMARK(BM_StringBoxSetAndSend);

void BM_OperatorSteadyState(benchmark::State &state) {
  zel_bench::startRuntime();
  t_atom right;
  atom_setsym(&right, gensym("tail"));
  t_object *x = zel_bench::makeBox("string.concat", 1, &right);
  t_object *sink = newSink();
  outlet_add(outlet_nth(x, 0), sink);
  t_atom in;
  atom_setsym(&in, gensym("a short text"));
  for (int i = 0; i < 100; ++i) object_method_typed(x, gensym("list"), 1, &in, nullptr);
  long before = zel_bench::allocations();
  for (auto _ : state) object_method_typed(x, gensym("list"), 1, &in, nullptr);
  state.counters["allocs_per_op"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  freeobject(x);
  freeobject(sink);
}
BENCHMARK(BM_OperatorSteadyState);

}  // namespace
