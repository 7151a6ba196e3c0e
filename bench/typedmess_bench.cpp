// Costs of message dispatch: typedmess with 0 to 7 arguments of mixed kinds
// (integers, floats, symbols) in a class of few methods (scanned) and one of
// many (hashed), a direct call through a cached function against a call by
// selector, and making and freeing an object through its typed constructor.
// With ZEL_BENCH_ITERATIONS set, every benchmark runs exactly that many
// iterations (bench/ir_per_hop.sh counts instructions per call with it).
//
// Instructions per call before and after the commonest selectors got fixed
// places and other selectors a small table by pointer beside each class:
//   typedmess, no argument, 8 methods   232.2 -> 210.3
//   typedmess, 3 arguments, 8 methods   400.1 -> 349.0
//   typedmess, 7 arguments, 8 methods   582.0 -> 489.4
//   typedmess, 3 arguments, 40 (hashed) 426.3 -> 435.4
//   object_method by selector, 8        332.2 -> 238.2
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;

void fixedIterations(benchmark::internal::Benchmark *b) {
  if (const char *n = std::getenv("ZEL_BENCH_ITERATIONS")) b->Iterations(std::atoll(n));
}

// Methods with more records than this are hashed once registered.
constexpr int kFewMethods = 8;
constexpr int kManyMethods = 40;
constexpr int kMaxArguments = 7;

struct Receiver {
  t_object ob;
  t_atom_long seen;
};

template <typename... A>
void *take(Receiver *x, A...) {
  ++x->seen;
  return x;
}

using L = t_atom_long;
using S = t_symbol *;

// The method for n arguments: any mix up to four, integer-class beyond.
method takerFor(int n) {
  switch (n) {
    case 0: return asMethod(take<>);
    case 1: return asMethod(take<L>);
    case 2: return asMethod(take<L, double>);
    case 3: return asMethod(take<L, double, S>);
    case 4: return asMethod(take<L, double, S, double>);
    case 5: return asMethod(take<L, S, L, S, L>);
    case 6: return asMethod(take<L, S, L, S, L, S>);
    default: return asMethod(take<L, S, L, S, L, S, L>);
  }
}

std::vector<int> typesFor(int n) {
  static const int mixed[] = {atomtype_long, atomtype_float, atomtype_sym, atomtype_float};
  std::vector<int> types;
  for (int i = 0; i < n; ++i)
    types.push_back(n <= 4 ? mixed[i] : (i % 2 ? atomtype_sym : atomtype_long));
  return types;
}

std::vector<t_atom> atomsFor(int n) {
  std::vector<t_atom> atoms((size_t)n);
  std::vector<int> types = typesFor(n);
  for (int i = 0; i < n; ++i) {
    if (types[i] == atomtype_long) atom_setlong(&atoms[i], i);
    if (types[i] == atomtype_float) atom_setfloat(&atoms[i], i + 0.5);
    if (types[i] == atomtype_sym) atom_setsym(&atoms[i], gensym("word"));
  }
  return atoms;
}

void addTyped(t_class *c, const char *name, int n) {
  std::vector<int> t = typesFor(n);
  t.resize(kMaxArguments, 0);
  class_addmethod(c, takerFor(n), name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], 0);
}

t_class *receiverClass(int methods) {
  obex_init();
  std::string name = "bench_receiver_" + std::to_string(methods);
  if (t_class *c = class_findbyname(gensym("nobox"), gensym(name.c_str()))) return c;
  t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(Receiver), nullptr, 0);
  for (int i = 0; i <= kMaxArguments; ++i) addTyped(c, ("m" + std::to_string(i)).c_str(), i);
  for (int i = kMaxArguments + 1; i < methods; ++i) class_addmethod(c, takerFor(0), ("pad" + std::to_string(i)).c_str(), 0);
  class_addmethod(c, asMethod(take<L>), "poke", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  return c;
}

void BM_Typedmess(benchmark::State &state) {
  int n = (int)state.range(0);
  t_class *c = receiverClass((int)state.range(1));
  auto *x = static_cast<t_object *>(object_alloc(c));
  t_symbol *selector = gensym(("m" + std::to_string(n)).c_str());
  std::vector<t_atom> atoms = atomsFor(n);
  for (auto _ : state) benchmark::DoNotOptimize(typedmess(x, selector, n, atoms.data()));
  freeobject(x);
}
BENCHMARK(BM_Typedmess)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {kFewMethods, kManyMethods}})->ArgNames({"args", "methods"})->Apply(fixedIterations);

void BM_ObjectMethodBySelector(benchmark::State &state) {
  auto *x = static_cast<t_object *>(object_alloc(receiverClass((int)state.range(0))));
  t_symbol *poke = gensym("poke");
  for (auto _ : state) benchmark::DoNotOptimize(object_method(x, poke, (void *)1));
  freeobject(x);
}
BENCHMARK(BM_ObjectMethodBySelector)->Arg(kFewMethods)->Arg(kManyMethods)->ArgName("methods")->Apply(fixedIterations);

void BM_ObjectMethodCached(benchmark::State &state) {
  auto *x = static_cast<t_object *>(object_alloc(receiverClass((int)state.range(0))));
  t_symbol *poke = gensym("poke");
  method f = object_method_direct_getmethod(x, poke);
  void *target = object_method_direct_getobject(x, poke);
  for (auto _ : state) benchmark::DoNotOptimize(zel::invoke(f, target, (void *)1));
  freeobject(x);
}
BENCHMARK(BM_ObjectMethodCached)->Arg(kFewMethods)->Arg(kManyMethods)->ArgName("methods")->Apply(fixedIterations);

struct Made {
  t_object ob;
  t_atom_long n;
  double f;
};

t_class *madeClass();

void *makeMade(t_atom_long n, double f) {
  auto *x = static_cast<Made *>(object_alloc(madeClass()));
  if (x) {
    x->n = n;
    x->f = f;
  }
  return x;
}

t_class *madeClass() {
  static t_class *c = [] {
    obex_init();
    t_class *k = class_new("bench_made", asMethod(makeMade), nullptr, sizeof(Made), nullptr, atomtype_long,
                           atomtype_deffloat, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void BM_ObjectNewTypedAndFree(benchmark::State &state) {
  madeClass();
  t_atom atoms[2];
  atom_setlong(&atoms[0], 3);
  atom_setfloat(&atoms[1], 0.5);
  t_symbol *nobox = gensym("nobox"), *name = gensym("bench_made");
  for (auto _ : state) {
    void *x = object_new_typed(nobox, name, 2, atoms);
    benchmark::DoNotOptimize(x);
    freeobject(static_cast<t_object *>(x));
  }
}
BENCHMARK(BM_ObjectNewTypedAndFree)->Apply(fixedIterations);

}  // namespace
