// Values across the browser bridge: 1,000 mixed atoms into a bridge list,
// its GVariant form and back to atoms; a dictionary of 100 keys with nested
// lists the same way; a page array of 1,000 elements converted inside a
// JavaScriptCore context. The anchor is a page sending 60 messages a second
// of a few hundred values each.

#include <benchmark/benchmark.h>
#include <glib.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "web/bridge_values.h"
#include "web/common/BridgeValue.h"
#include "web/common/page_values.h"

using namespace zel::web;

namespace {

void start() { zel_bench::startKernel(0x21, "/tmp/zel-web-values-bench-XXXXXX", nullptr, false); }

// Cycles through long, float and symbol by index: 0 gives the long 0, 1 the float 0.5, 2 the
// symbol "s2". The index modulo 50 keeps the symbols to 50 names, so index 53 gives "s3" again.
std::vector<t_atom> mixedAtoms(int n) {
  std::vector<t_atom> atoms(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (i % 3 == 0) atom_setlong(&atoms[i], i);
    else if (i % 3 == 1) atom_setfloat(&atoms[i], i * 0.5);
    else atom_setsym(&atoms[i], gensym(("s" + std::to_string(i % 50)).c_str()));
  }
  return atoms;
}

void BM_AtomsThroughTheBridge(benchmark::State &state) {
  // Must come before mixedAtoms, which calls gensym.
  start();
  std::vector<t_atom> atoms = mixedAtoms(1000);
  for (auto _ : state) {
    BridgeList list;
    SetListFromAtoms(static_cast<long>(atoms.size()), atoms.data(), list, 0);
    // The new variant's reference is floating; sinking it makes it ours, so the single unref below
    // balances it. Copying the list into the shared pointer is part of the measured time.
    GVariant *g = g_variant_ref_sink(BridgeValueToGVariant(BridgeValue::list(std::make_shared<BridgeList>(list))));
    BridgeValue back = BridgeValueFromGVariant(g);
    g_variant_unref(g);
    long count = 0;
    t_atom *out = nullptr;
    // Reads from a value made before the variant was released, so that value has to hold its own
    // data.
    SetAtomsFromList(*back.getList(), &count, &out);
    benchmark::DoNotOptimize(count);
    FreeAtomsAndObjectsInAtoms(count, out);
  }
}
BENCHMARK(BM_AtomsThroughTheBridge)->Unit(benchmark::kMicrosecond);

void BM_DictionaryThroughTheBridge(benchmark::State &state) {
  start();
  t_dictionary *d = dictionary_new();
  std::vector<t_atom> inner = mixedAtoms(5);
  // Every key gets the same five atoms: 0, 0.5, "s2", 3, 2.0.
  for (int i = 0; i < 100; ++i)
    dictionary_appendatoms(d, gensym(("key" + std::to_string(i)).c_str()), static_cast<long>(inner.size()),
                           inner.data());
  // One target serves all iterations, so from the second on the conversion starts with a
  // dictionary that has already been filled.
  t_dictionary *target = dictionary_new();
  for (auto _ : state) {
    BridgeDictionary bd;
    SetDictionaryFromZelDictionary(d, bd);
    GVariant *g =
        g_variant_ref_sink(BridgeValueToGVariant(BridgeValue::dictionary(std::make_shared<BridgeDictionary>(bd))));
    BridgeValue back = BridgeValueFromGVariant(g);
    g_variant_unref(g);
    SetZelDictionaryFromDictionary(*back.getDictionary(), target);
  }
  object_free(target);
  object_free(d);
}
BENCHMARK(BM_DictionaryThroughTheBridge)->Unit(benchmark::kMicrosecond);

void BM_PageArrayToBridgeValue(benchmark::State &state) {
  JSCContext *context = jsc_context_new();
  // Evaluated once, outside the timed loop, so only the conversion is measured. The elements run
  // 0, 1.5, "s2", 3, and unlike in mixedAtoms no string repeats.
  JSCValue *array = jsc_context_evaluate(
      context, "Array.from({length: 1000}, (_, i) => i % 3 == 0 ? i : i % 3 == 1 ? i + 0.5 : 's' + i)", -1);
  for (auto _ : state) {
    BridgeValue v = CefV8ValueToCefValue(array);
    benchmark::DoNotOptimize(v.getList()->size());
  }
  g_object_unref(array);
  g_object_unref(context);
}
BENCHMARK(BM_PageArrayToBridgeValue)->Unit(benchmark::kMicrosecond);

}  // namespace
