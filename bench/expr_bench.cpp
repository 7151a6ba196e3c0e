// Costs of the expression language: ex_eval of an integer formula, of a
// float formula with three library calls and of one table read (ns per
// evaluation, allocations per evaluation); compiling a 20-token text; and
// a hop through a chain of 100 "expr $i1 + 0" boxes beside a hop through
// 100 "+ 0" boxes. Allocations are counted by a malloc that wraps glibc's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "objects/message/expr_internal.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

namespace {

using namespace zel::expr;

// Each benchmark starts the kernel, prepares a compiled formula or a chain of boxes, and hands one
// unit of work to a shared measuring function. That function runs the work once untimed, then
// times it and counts allocations. Input values are written straight into the expression's slots,
// so no message passing is part of the evaluation figures.
constexpr int kChain = 100;

void start() {
  zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-expr-bench-XXXXXX");
}

template <typename F>
void measure(benchmark::State &state, double units, const char *unit, F run) {
  // This untimed run keeps first-time work and its allocations out of the figures.
  run();
  const long before = zel_bench::allocations();
  for (auto _ : state) run();
  state.counters["allocs/iter"] = (double)(zel_bench::allocations() - before) / (double)state.iterations();
  // A rate inverted gives seconds per unit: a run of 5 us with 100 units is shown as 50n.
  state.counters[std::string("ns/") + unit] = benchmark::Counter((double)state.iterations() * units,
                                                                 benchmark::Counter::kIsRate |
                                                                     benchmark::Counter::kInvert);
}

t_expr *compiled(const char *text) {
  t_expr *x = expr_alloc();
  // Aborts rather than let a formula that failed to compile be timed.
  if (!x || ex_new(x, text) != 0) std::abort();
  return x;
}

// Takes over the expression and frees it after the run, so callers must not use it again.
void evaluate(benchmark::State &state, t_expr *x) {
  ExValue r;
  measure(state, 1, "eval", [&] {
    ex_eval(x, x->tokens, &r);
    benchmark::DoNotOptimize(r);
  });
  freeobject(&x->ob);
}

void EvalIntegerFormula(benchmark::State &state) {
  start();
  t_expr *x = compiled("$i1 * 10 + $i2");
  // Slot 0 feeds $i1 and slot 1 feeds $i2, so the formula gives 7 * 10 + 3 = 73.
  x->slots[0].v.i = 7;
  x->slots[1].v.i = 3;
  evaluate(state, x);
}
BENCHMARK(EvalIntegerFormula);

void EvalFloatFormula(benchmark::State &state) {
  start();
  t_expr *x = compiled("sin($f1) * cos($f2) + sqrt($f3)");
  x->slots[0].v.f = 0.3;
  x->slots[1].v.f = 1.2;
  x->slots[2].v.f = 2.0;
  evaluate(state, x);
}
BENCHMARK(EvalFloatFormula);

// A "tabledata" table of 128 entries bound to "benchtable".
struct Table {
  t_object ob;
  t_atom_long *data;
};
std::vector<t_atom_long> g_entries(128, 5);
// Hands out the address of the data pointer, not the pointer itself, so a reader dereferences
// twice to reach the entries.
void tableHandle(Table *t, t_atom_long ***hp) { *hp = &t->data; }
void tableSize(Table *, t_atom_long *sp) { *sp = (t_atom_long)g_entries.size(); }

void EvalTableRead(benchmark::State &state) {
  start();
  // The library may call this function several times while it settles the iteration count, so the
  // class is registered only once.
  static t_class *c = [] {
    t_class *k = class_new("tabledata", nullptr, nullptr, sizeof(Table), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(tableHandle)), "gettabhandle",
                    atomtype_cant, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(tableSize)), "getsize",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *t = static_cast<Table *>(object_alloc(c));
  t->data = g_entries.data();
  gensym("benchtable")->s_thing = &t->ob;
  t_expr *x = compiled("benchtable[$i1]");
  // Index 77 lies inside the table's range of 0 to 127.
  x->slots[0].v.i = 77;
  evaluate(state, x);
  // The symbol is cleared before the table is freed, so it never points to a freed object.
  gensym("benchtable")->s_thing = nullptr;
  freeobject(&t->ob);
}
BENCHMARK(EvalTableRead);

void CompileTwentyTokens(benchmark::State &state) {
  start();
  // 20 tokens: max ( $i1 , 3 ) * ( $f2 + 2.5 ) - fact ( 4 ) / - 2
  const char *text = "max($i1, 3) * ($f2 + 2.5) - fact(4) / -2";
  t_expr *x = expr_alloc();
  measure(state, 1, "compile", [&] {
    // The same object is compiled again on each run, so the slot types left by the run before are
    // reset first.
    for (ExValue &s : x->slots) s.type = kEnd;
    ex_new(x, text);
  });
  freeobject(&x->ob);
}
BENCHMARK(CompileTwentyTokens);

void chain(benchmark::State &state, const char *name, const char *args) {
  start();
  std::vector<t_object *> nodes;
  for (int i = 0; i < kChain; ++i) nodes.push_back(zel_bench::makeBox(name, args));
  void *head = intout(nullptr);
  outlet_add(head, nodes[0]);
  // Makes 99 connections, which with the one from the head gives 100 hops. The last box's outlet
  // stays unconnected.
  for (int i = 0; i + 1 < kChain; ++i) outlet_add(outlet_nth(nodes[i], 0), nodes[i + 1]);
  // Both kinds of box add 0, so the value 1 passes down the chain unchanged and the two chains
  // differ only in the cost of a box.
  measure(state, kChain, "hop", [&] { outlet_int(head, 1); });
  freeobject(static_cast<t_object *>(head));
  for (t_object *n : nodes) freeobject(n);
}

void ExprChain(benchmark::State &state) { chain(state, "expr", "$i1 + 0"); }
BENCHMARK(ExprChain);

void PlusChain(benchmark::State &state) { chain(state, "+", "0"); }
BENCHMARK(PlusChain);

}  // namespace
