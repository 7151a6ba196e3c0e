// Costs of the text family: string.length and string.index over a 1 MB
// UTF-8 text (character positions are found by walking lead bytes, so both
// are linear in the text), a "string" box set from a message and sending
// its name, and the steady state of an operator's input path plus "bang"
// (string.concat), which reports allocations per operation after warm-up
// (a malloc that wraps glibc's counts every call of the kernel allocator).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "objects/message/internals.h"
#include "zel/zel.h"

// Drives string boxes through their own messages and times the work, with a sink object whose
// handlers do nothing taking what leaves the outlets. start() brings the kernel up before a box or
// the sink is made, since both depend on its classes and symbols. The two megabyte benchmarks
// write their text straight into the inlet record and then send "bang", while the other two send a
// "list" so that storing the input is timed too. Those two also read the counter that the replaced
// allocator functions below advance, once before and once after the timed loop.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

namespace {
// Constant-initialized, so it is ready for allocations made before main. Relaxed adds are enough
// because only the total matters, not its order against other memory.
std::atomic<long> g_allocations{0};
}

// Defined in the executable, this takes the place of malloc for the whole process. It must forward
// to __libc_malloc, as a call to malloc would recurse without end. free is not replaced, so blocks
// go back to the glibc heap they came from.
extern "C" void *malloc(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
// Counts one per call, even when the block shrinks or stays where it is.
extern "C" void *realloc(void *p, size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

namespace {

// The cast drops the signature, so the argument types given to class_addmethod must match the
// function's real parameters.
template <typename F>
method asFn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void start() {
  // The static's initializer runs once, however often the library calls the benchmarks again. The
  // environment variable is set first so that it is in place during kernel start-up.
  static bool started = [] {
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME);
    jpatcher_initclass();
    zel_internals_init();
    return true;
  }();
  (void)started;
}

t_object *make(const char *name, long argc = 0, t_atom *argv = nullptr) {
  return static_cast<t_object *>(object_new_typed(gensym("box"), gensym(name), argc, argv));
}

struct t_sink {
  t_object ob;
};
void *sinkAnything(t_sink *, t_symbol *, long, t_atom *) { return nullptr; }
void *sinkInt(t_sink *, t_atom_long) { return nullptr; }
t_object *newSink() {
  // The class is built once and shared; every call of newSink returns a new object that the caller
  // frees.
  static t_class *c = [] {
    t_class *k = class_new("bench.textsink", nullptr, nullptr, sizeof(t_sink), nullptr, 0);
    class_addmethod(k, asFn(sinkAnything), "string", atomtype_gimme, 0);
    class_addmethod(k, asFn(sinkAnything), "anything", atomtype_gimme, 0);
    class_addmethod(k, asFn(sinkInt), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// About 1 MB: ASCII letters and two-byte characters.
const std::string &megabyte() {
  static const std::string text = [] {
    // One round adds 11 bytes but 9 characters. The loop stops after 95,326 rounds, at 1,048,586
    // bytes and 857,934 characters, so byte and character positions drift apart.
    std::string t;
    while (t.size() < (1u << 20)) t += "abc\xC3\xA9\xC3\xB8xyz ";
    return t;
  }();
  return text;
}

// The operator's left input, set directly (no rendering of a 1 MB symbol).
void setLeftInput(t_object *x, const std::string &text) {
  // x must be an operator that keeps its inlet list under this name; entry 0 is taken as the left
  // inlet without a check.
  t_object *list = nullptr;
  object_obex_lookup(x, gensym("stringobj_inlets"), &list);
  auto *r = static_cast<t_stringobj_inlet *>(linklist_getindex(reinterpret_cast<t_linklist *>(list), 0));
  string_replace(r->string, text.c_str());
}

void BM_LengthOfAMegabyte(benchmark::State &state) {
  start();
  t_object *x = make("string.length");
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
  start();
  t_atom at;
  // Counted from zero, character 300000 starts at byte 366,666: 33,333 rounds of the text give
  // 299,997 characters in 366,663 bytes, then "abc" comes before it.
  atom_setlong(&at, 300000);
  t_object *x = make("string.index", 1, &at);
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
  start();
  t_object *x = make("string");
  t_object *sink = newSink();
  outlet_add(outlet_nth(x, 0), sink);
  t_atom a[2];
  atom_setsym(&a[0], gensym("hello"));
  atom_setlong(&a[1], 42);
  // These untimed rounds let buffers reach their working size, so first-use allocations stay out
  // of the count.
  for (int i = 0; i < 100; ++i) object_method_typed(x, gensym("list"), 2, a, nullptr);
  long before = g_allocations.load();
  for (auto _ : state) object_method_typed(x, gensym("list"), 2, a, nullptr);
  // The counter covers the whole process; dividing by the iterations makes a one-off allocation
  // fade. For example, 2,000 calls over 1,000 iterations report 2.
  state.counters["allocs_per_op"] =
      benchmark::Counter((double)(g_allocations.load() - before) / (double)state.iterations());
  freeobject(x);
  freeobject(sink);
}
BENCHMARK(BM_StringBoxSetAndSend);

void BM_OperatorSteadyState(benchmark::State &state) {
  start();
  t_atom right;
  atom_setsym(&right, gensym("tail"));
  t_object *x = make("string.concat", 1, &right);
  t_object *sink = newSink();
  outlet_add(outlet_nth(x, 0), sink);
  t_atom in;
  atom_setsym(&in, gensym("a short text"));
  for (int i = 0; i < 100; ++i) object_method_typed(x, gensym("list"), 1, &in, nullptr);
  long before = g_allocations.load();
  for (auto _ : state) object_method_typed(x, gensym("list"), 1, &in, nullptr);
  state.counters["allocs_per_op"] =
      benchmark::Counter((double)(g_allocations.load() - before) / (double)state.iterations());
  freeobject(x);
  freeobject(sink);
}
BENCHMARK(BM_OperatorSteadyState);

}  // namespace
