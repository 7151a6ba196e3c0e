// Costs of the built-in message objects, connected straight with
// outlet_add: a chain of 100 "+ 0" and of 100 "t i" (per hop), unpack of 8
// floats into pack of 8 (per list), and route and sel with 1, 8 and 32
// arguments matching the last one. Each reports nanoseconds and, where the
// kernel lets us count them, user-space instructions, plus allocations per
// message after warm-up (a malloc that wraps glibc's counts every call of
// the kernel allocator).
//
// unpack into pack (UnpackPack8/pack:1): goal at most 384 instructions per
// list of 8 (48 per value); anchor: the peer's 192. Today 789
// (bench/ir_per_hop.sh, RelWithDebInfo, GCC 12), split by function there;
// the history is in outlet_bench.cpp's header and the README's Messaging
// notes.
//
// Typed hop (goal: at most 6 ns; anchor: the peer's 4.0 ns, measured
// 2027-01-01): once the objects sent with the host's inline senders
// (zel::outlet::sendInt and its kin) instead of outlet_int, a hop of the
// "+ 0" chain became a jump into the next object, and a hop of "t i" one
// call (load 30):
//   "+ 0" chain hop   4.1 -> 3.1 ns
//   "t i" chain hop  13.3 -> 6.2 ns
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_instructions.h"
#include "bench/bench_support.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

namespace {

constexpr int kChain = 100;

using zel_bench::Instructions;

void start() { zel_bench::startRuntimeInHome("/tmp/zel-message-bench-XXXXXX"); }

// With ZEL_BENCH_ITERATIONS set, a benchmark runs exactly that many
// iterations, so that two callgrind runs give the instructions per message.
void fixedIterations(benchmark::internal::Benchmark *b) {
  if (const char *n = std::getenv("ZEL_BENCH_ITERATIONS")) b->Iterations(std::atoll(n));
}

// Runs the loop; reports per unit (hop or message) after one warm-up call.
template <typename F>
void measure(benchmark::State &state, double unitsPerMessage, const char *unit, F send) {
  send();
  Instructions counter;
  long before = zel_bench::allocations();
  long long instrBefore = counter.read();
  for (auto _ : state) send();
  long long instrAfter = counter.read();
  long allocations = zel_bench::allocations() - before;
  double units = (double)state.iterations() * unitsPerMessage;
  state.counters["allocs/msg"] = (double)allocations / (double)state.iterations();
  state.counters[std::string("ns/") + unit] =
      benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (instrBefore >= 0 && instrAfter >= 0)
    state.counters[std::string("instr/") + unit] = (double)(instrAfter - instrBefore) / units;
}

// A chain of kChain objects of one box, each outlet 0 feeding the next.
void chain(benchmark::State &state, const char *name, const char *args) {
  start();
  std::vector<t_object *> nodes;
  for (int i = 0; i < kChain; ++i) nodes.push_back(zel_bench::makeBox(name, args));
  void *head = intout(nullptr);
  outlet_add(head, nodes[0]);
  for (int i = 0; i + 1 < kChain; ++i) outlet_add(outlet_nth(nodes[i], 0), nodes[i + 1]);
  measure(state, kChain, "hop", [&] { outlet_int(head, 1); });
  freeobject(static_cast<t_object *>(head));
  for (t_object *n : nodes) freeobject(n);
}

void PlusChain(benchmark::State &state) { chain(state, "+", "0"); }
BENCHMARK(PlusChain);

void TriggerChain(benchmark::State &state) { chain(state, "t", "i"); }
BENCHMARK(TriggerChain);

// A receiver that only counts what arrives.
struct Sink {
  t_object ob;
  long seen;
};
void *sinkFloat(Sink *x, double) {
  ++x->seen;
  return nullptr;
}
void *sinkList(Sink *x, t_symbol *, long count, t_atom *) {
  x->seen += count;
  return nullptr;
}
t_object *sink() {
  static t_class *c = [] {
    t_class *k = class_new("messagebench_sink", nullptr, nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(sinkFloat)), "float", atomtype_float, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(sinkList)), "list", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// unpack of 8 floats: into 8 counting receivers (range 0), or into the 8
// inlets of a pack whose list goes to one receiver (range 1).
void UnpackPack8(benchmark::State &state) {
  start();
  bool withPack = state.range(0) != 0;
  t_object *unpack = zel_bench::makeBox("unpack", "f f f f f f f f");
  t_object *pack = zel_bench::makeBox("pack", "f f f f f f f f");
  t_object *out = sink();
  std::vector<t_object *> sinks;
  for (int k = 0; k < 8; ++k) {
    if (withPack) {
      outlet_add(outlet_nth(unpack, k), k == 0 ? static_cast<void *>(pack) : inlet_nth(pack, k));
    } else {
      sinks.push_back(sink());
      outlet_add(outlet_nth(unpack, k), sinks.back());
    }
  }
  outlet_add(outlet_nth(pack, 0), out);
  void *head = outlet_new(nullptr, nullptr);
  outlet_add(head, unpack);
  t_atom list[8];
  for (int k = 0; k < 8; ++k) atom_setfloat(&list[k], k + 0.5);
  measure(state, 1, "list", [&] { outlet_list(head, nullptr, 8, list); });
  freeobject(static_cast<t_object *>(head));
  for (t_object *s : sinks) freeobject(s);
  freeobject(out);
  freeobject(pack);
  freeobject(unpack);
}
BENCHMARK(UnpackPack8)->Arg(0)->Arg(1)->ArgName("pack")->Apply(fixedIterations);

// route or select with n integer arguments, given the last one.
void matchLast(benchmark::State &state, const char *name) {
  start();
  long n = (long)state.range(0);
  std::string args;
  for (long i = 0; i < n; ++i) args += std::to_string(i) + " ";
  t_object *x = zel_bench::makeBox(name, args);
  void *head = intout(nullptr);
  outlet_add(head, x);
  measure(state, 1, "msg", [&] { outlet_int(head, n - 1); });
  freeobject(static_cast<t_object *>(head));
  freeobject(x);
}

void Route(benchmark::State &state) { matchLast(state, "route"); }
BENCHMARK(Route)->Arg(1)->Arg(8)->Arg(32)->ArgName("args");

void Sel(benchmark::State &state) { matchLast(state, "select"); }
BENCHMARK(Sel)->Arg(1)->Arg(8)->Arg(32)->ArgName("args");

}  // namespace
