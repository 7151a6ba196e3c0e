// Preset recall: a slot of 1000 items sent to 1000 objects, beside the same
// 1000 typed messages sent through the kernel directly.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "parameters/jpreset_internal.h"
#include "zel/jpatcher.h"
#include "zel/loader.h"

namespace {

// Sizes the slot, the target list and both items-per-second figures, so the two rates count the
// same unit: one message to one object.
constexpr long kItems = 1000;

// The t_object header must stay the first member, because object_alloc's result is cast straight
// to this type.
struct Target {
  t_object ob;
  t_atom_long value;
};

// The static initialiser registers the class on the first call only; later calls return the same
// pointer.
t_class *targetClass() {
  static t_class *c = [] {
    t_class *k = class_new("presetbenchtarget", nullptr, nullptr, sizeof(Target), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Target *x, t_atom_long n) { x->value = n; }), "int", atomtype_long, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct World {
  t_object *patcher = nullptr;
  zel::presets::t_jpreset *preset = nullptr;
  std::vector<Target *> targets;
};

// Built once, on first use, and shared by both benchmarks. The kernel and patcher start first,
// then the preset class is registered, so that the loaded patcher can create its preset box.
World &world() {
  static World w = [] {
    World made;
    zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, "/tmp/zel-bench-XXXXXX", [] {
      zel_patcher_early_init();
      zel_patcher_init();
    });
    zel::presets::jpreset_initclass();
    const std::string doc =
        R"({"patcher":{"boxes":[{"box":{"id":"pre","zelclass":"preset","patching_rect":[0,0,100,40]}}]}})";
    made.patcher = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
    made.preset = reinterpret_cast<zel::presets::t_jpreset *>(
        jbox_get_object(jpatcher_getboxfromid(made.patcher, gensym("pre"))));
    // Storing comes first so that slot 1 is there to look up; its contents are then replaced by
    // the atoms built below.
    zel::presets::jpreset_store(made.preset, 1);
    std::vector<t_atom> items;
    for (long i = 0; i < kItems; ++i) {
      auto *t = static_cast<Target *>(object_alloc(targetClass()));
      made.targets.push_back(t);
      // Each item is five atoms. For i = 7 they are 5, targets[7], presetbenchtarget, int and 7,
      // so 1000 items give 5000 atoms.
      t_atom a[5];
      atom_setlong(a, 5);
      atom_setobj(a + 1, t);
      atom_setsym(a + 2, gensym("presetbenchtarget"));
      atom_setsym(a + 3, gensym("int"));
      atom_setlong(a + 4, i);
      items.insert(items.end(), a, a + 5);
    }
    atomarray_setatoms(zel::presets::jpreset_slot(made.preset, 1)->data, (long)items.size(), items.data());
    return made;
  }();
  return w;
}

// Fetching the world before the loop keeps its construction out of the timing.
void BM_PresetRecall(benchmark::State &state) {
  World &w = world();
  for (auto _ : state) zel::presets::jpreset_execute(w.preset, 1);
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PresetRecall)->MinTime(0.05);

// Sends the values the slot holds, to the same targets in the same order. The selector is looked
// up outside the loop, so gensym is not timed.
void BM_TypedMessages(benchmark::State &state) {
  World &w = world();
  t_symbol *sel = gensym("int");
  for (auto _ : state) {
    for (long i = 0; i < kItems; ++i) {
      t_atom a;
      atom_setlong(&a, i);
      object_method_typed(w.targets[(size_t)i], sel, 1, &a, nullptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TypedMessages)->MinTime(0.05);

}  // namespace
