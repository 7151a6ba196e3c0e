// Costs of the dict box: "get" and "set" of the key path a::b::c[3] sent to
// a box (the message dispatch, the path walk, the lock and the output),
// next to the kernel's own read of the same path; turning a dictionary of
// 1,000 keys into its atom form; and converting a 100-entry dictionary text
// into JSON.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_support.h"
#include "objects/message/internals.h"
#include "zel/zel.h"

namespace {

void start() { zel_bench::startRuntimeInHome("/tmp/zel-dict-bench-XXXXXX"); }

// A dict box holding a::b::c = 0 1 2 3 4, with nothing connected.
t_object *pathBox() {
  start();
  t_atom name;
  atom_setsym(&name, gensym("bench_dict_path"));
  auto *x = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("dict"), 1, &name));
  t_atom args[6];
  atom_setsym(&args[0], gensym("a::b::c"));
  for (int i = 0; i < 5; ++i) atom_setlong(&args[i + 1], i);
  object_method_typed(x, gensym("replace"), 6, args, nullptr);
  return x;
}

void BM_DictBoxGet(benchmark::State &state) {
  t_object *x = pathBox();
  t_atom key;
  atom_setsym(&key, gensym("a::b::c[3]"));
  for (auto _ : state) object_method_typed(x, gensym("get"), 1, &key, nullptr);
  freeobject(x);
}
BENCHMARK(BM_DictBoxGet);

void BM_DictBoxSet(benchmark::State &state) {
  t_object *x = pathBox();
  t_atom args[2];
  atom_setsym(&args[0], gensym("a::b::c[3]"));
  t_atom_long n = 0;
  for (auto _ : state) {
    atom_setlong(&args[1], ++n);
    object_method_typed(x, gensym("set"), 2, args, nullptr);
  }
  freeobject(x);
}
BENCHMARK(BM_DictBoxSet);

// The kernel's read of the same path, for comparison.
void BM_KernelPathGet(benchmark::State &state) {
  t_object *x = pathBox();
  t_object *d = dictobj_findregistered_retain(gensym("bench_dict_path"));
  t_symbol *path = gensym("a::b::c[3]");
  for (auto _ : state) {
    long count = 0;
    t_atom *atoms = nullptr;
    dictionary_get_ex(reinterpret_cast<t_dictionary *>(d), path, &count, &atoms, nullptr);
    benchmark::DoNotOptimize(atoms);
  }
  dictobj_release(d);
  freeobject(x);
}
BENCHMARK(BM_KernelPathGet);

void BM_DictionaryToAtoms(benchmark::State &state) {
  start();
  t_dictionary *d = dictionary_new();
  for (long i = 0; i < state.range(0); ++i)
    dictionary_appendlong(d, gensym(("bench_key_" + std::to_string(i)).c_str()), i);
  for (auto _ : state) {
    long count = 0;
    t_atom *atoms = nullptr;
    dictobj_dictionarytoatoms(d, &count, &atoms);
    sysmem_freeptr(atoms);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  freeobject(reinterpret_cast<t_object *>(d));
}
BENCHMARK(BM_DictionaryToAtoms)->Arg(1000);

void BM_JsonFromString(benchmark::State &state) {
  start();
  std::string text;
  for (long i = 0; i < state.range(0); ++i)
    text += "key" + std::to_string(i) + " : " + (i % 3 == 0 ? "1 2 3 " : i % 3 == 1 ? "word " : "{ x : 1.5 } ");
  for (auto _ : state) {
    long length = 0;
    char *json = nullptr;
    dictobj_jsonfromstring(&length, &json, text.c_str());
    sysmem_freeptr(json);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JsonFromString)->Arg(100);

}  // namespace
