// Costs of the array operators: the simple-mode sort of 100,000 mixed atoms
// against std::stable_sort of the same atoms with the same comparison; the
// callback sort of 1,000 elements per comparison sent and answered; map and
// filter per element; rotate, reverse and slice of 100,000 elements, each
// with the allocations per "bang" after warm-up (a malloc that wraps
// glibc's counts every call of the kernel allocator).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/message/internals.h"
#include "zel/zel.h"

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

namespace {
std::atomic<long> g_allocations{0};
}

extern "C" void *malloc(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
extern "C" void *realloc(void *p, size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

namespace {

template <typename F>
method asFn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void start() {
  static bool started = [] {
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME);
    jpatcher_initclass();
    zel_internals_init();
    return true;
  }();
  (void)started;
}

t_object *make(const char *name, const char *args = "") {
  long argc = 0;
  t_atom *argv = nullptr;
  atom_setparse(&argc, &argv, args);
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(name), argc, argv));
  sysmem_freeptr(argv);
  return x;
}

// 0..n-1 as numbers, with every third a symbol: the mixed atoms.
std::vector<t_atom> mixed(long n) {
  std::vector<t_atom> a((size_t)n);
  unsigned v = 12345;
  for (long i = 0; i < n; ++i) {
    v = v * 1103515245u + 12345u;
    long r = (long)(v >> 8) % 100000;
    if (i % 3 == 0) {
      char text[16];
      std::snprintf(text, sizeof text, "s%ld", r);
      atom_setsym(&a[(size_t)i], gensym(text));
    } else if (i % 3 == 1) {
      atom_setlong(&a[(size_t)i], r);
    } else {
      atom_setfloat(&a[(size_t)i], r + 0.5);
    }
  }
  return a;
}

void setInput(t_object *x, std::vector<t_atom> &in) {
  // The left inlet's input path: stores and bangs once, which warms the
  // output up too (a message carries at most 32,767 atoms).
  arrayobj_setatoms(x, nullptr, (long)in.size(), in.data(), ARRAYOBJ_KIND_LIST);
}

// The simple sort's comparison (ascending): symbols first, by their text,
// then numbers by value.
bool before(const t_atom &a, const t_atom &b) {
  bool na = a.a_type != atomtype_sym, nb = b.a_type != atomtype_sym;
  auto value = [](const t_atom &t) { return t.a_type == atomtype_long ? (double)t.a_w.w_long : t.a_w.w_float; };
  if (na) return nb && value(a) < value(b);
  if (nb) return true;
  return std::strcmp(a.a_w.w_sym->s_name, b.a_w.w_sym->s_name) < 0;
}

void BM_SimpleSort(benchmark::State &state) {
  start();
  t_object *x = make("array.sort", "@simple 1");
  std::vector<t_atom> in = mixed(100000);
  setInput(x, in);
  for (auto _ : state) object_method(x, gensym("bang"));
  state.SetItemsProcessed(state.iterations() * (long)in.size());
  freeobject(x);
}
BENCHMARK(BM_SimpleSort)->Unit(benchmark::kMillisecond);

void BM_StableSortAnchor(benchmark::State &state) {
  std::vector<t_atom> in = mixed(100000);
  for (auto _ : state) {
    std::vector<t_atom> copy = in;
    std::stable_sort(copy.begin(), copy.end(), before);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * (long)in.size());
}
BENCHMARK(BM_StableSortAnchor)->Unit(benchmark::kMillisecond);

// A patch that answers at once: it keeps the value of the right callback
// outlet and answers when the left one sends.
struct t_answerer {
  t_object ob;
  t_object *target;
  double kept;
  long mode;  // 0: compare for a sort, 1: the value for map, 2: odd for filter
  long sent;
  void *reply;
};

void answer(t_answerer *x, double v) {
  ++x->sent;
  t_atom a;
  if (x->mode == 0)
    atom_setlong(&a, v > x->kept ? 1 : 0);
  else if (x->mode == 1)
    atom_setfloat(&a, v * 2);
  else
    atom_setlong(&a, ((long)v) & 1);
  // Sort and filter answer through "in1", map through its right inlet.
  if (x->mode == 1)
    outlet_float(x->reply, a.a_w.w_float);
  else
    typedmess(x->target, gensym("in1"), 1, &a);
}

void *answererInt(t_answerer *x, t_atom_long v) {
  answer(x, (double)v);
  return nullptr;
}
void *answererFloat(t_answerer *x, double v) {
  answer(x, v);
  return nullptr;
}
void *keeperInt(t_answerer *x, t_atom_long v) {
  x->kept = (double)v;
  return nullptr;
}

t_class *answererClass(bool keeper) {
  static t_class *answers = nullptr, *keeps = nullptr;
  t_class *&c = keeper ? keeps : answers;
  if (!c) {
    c = class_new(keeper ? "bench.keeper" : "bench.answerer", nullptr, nullptr, sizeof(t_answerer), nullptr, 0);
    class_addmethod(c, keeper ? asFn(keeperInt) : asFn(answererInt), "int", atomtype_long, 0);
    class_addmethod(c, asFn(answererFloat), "float", atomtype_float, 0);
    class_register(gensym("nobox"), c);
  }
  return c;
}

t_answerer *newAnswerer(t_object *target, long mode, bool keeper) {
  auto *x = static_cast<t_answerer *>(object_alloc(answererClass(keeper)));
  x->target = target;
  x->mode = mode;
  x->kept = 0;
  x->sent = 0;
  x->reply = nullptr;
  return x;
}

std::vector<t_atom> numbers(long n) {
  std::vector<t_atom> a((size_t)n);
  unsigned v = 777;
  for (long i = 0; i < n; ++i) {
    v = v * 1103515245u + 12345u;
    atom_setlong(&a[(size_t)i], (long)(v >> 8) % 10000);
  }
  return a;
}

void BM_CallbackSortPerComparison(benchmark::State &state) {
  start();
  t_object *x = make("array.sort");
  t_answerer *left = newAnswerer(x, 0, false);
  t_answerer *right = newAnswerer(x, 0, true);
  outlet_add(outlet_nth(x, 1), left);
  outlet_add(outlet_nth(x, 2), right);
  std::vector<t_atom> in = numbers(1000);
  setInput(x, in);
  left->sent = 0;
  for (auto _ : state) object_method(x, gensym("bang"));
  state.SetItemsProcessed(left->sent);
  state.SetLabel("items = comparisons sent and answered");
  freeobject(x);
  freeobject(&left->ob);
  freeobject(&right->ob);
}
BENCHMARK(BM_CallbackSortPerComparison)->Unit(benchmark::kMicrosecond);

// map and filter: the value outlet feeds a patch that answers into inlet 1.
void BM_PerElement(benchmark::State &state) {
  start();
  bool map = state.range(0) == 1;
  t_object *x = make(map ? "array.map" : "array.filter");
  t_answerer *patch = newAnswerer(x, map ? 1 : 2, false);
  patch->reply = outlet_new(patch, nullptr);
  outlet_add(patch->reply, inlet_nth(x, 1));
  outlet_add(outlet_nth(x, 1), patch);
  std::vector<t_atom> in = numbers(1000);
  setInput(x, in);
  patch->sent = 0;
  for (auto _ : state) object_method(x, gensym("bang"));
  state.SetItemsProcessed(patch->sent);
  state.SetLabel(map ? "array.map, items = elements" : "array.filter, items = elements");
  freeobject(x);
  freeobject(&patch->ob);
}
BENCHMARK(BM_PerElement)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Reorder(benchmark::State &state) {
  start();
  static const char *const names[][2] = {{"array.rotate", "3"}, {"array.reverse", ""}, {"array.slice", "10 -10"}};
  const char *const *which = names[state.range(0)];
  t_object *x = make(which[0], which[1]);
  std::vector<t_atom> in = numbers(100000);
  setInput(x, in);
  for (int i = 0; i < 3; ++i) object_method(x, gensym("bang"));
  long before = g_allocations.load();
  for (auto _ : state) object_method(x, gensym("bang"));
  state.counters["allocs/op"] =
      benchmark::Counter((double)(g_allocations.load() - before) / (double)state.iterations());
  state.SetItemsProcessed(state.iterations() * (long)in.size());
  state.SetLabel(which[0]);
  freeobject(x);
}
BENCHMARK(BM_Reorder)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
