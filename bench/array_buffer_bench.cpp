// array.tobuffer and array.frombuffer of 100,000 samples of one channel,
// against the anchor: a plain loop copying the same floats. The buffer is
// the benchmark's own, published through the engine's six symbols.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "zel/zel.h"

namespace {

// Times the array objects against a fake one-channel buffer whose samples live in g_samples.
// start() publishes plain functions under the symbols the engine looks up, so each "bang" ends in
// frames, channels and lockSamples here. It has to run before a box is made; the two anchors work
// on vectors alone and do without it.
constexpr long kFrames = 100000;

struct Buffer {
  t_object ob;
};
struct Ref {
  t_object ob;
};
std::vector<float> g_samples((size_t)kFrames);
t_object *g_buffer = nullptr;

t_class *plainClass(const char *name, long size) {
  t_class *c = class_new(name, nullptr, nullptr, size, nullptr, 0);
  class_register(gensym("nobox"), c);
  return c;
}

// The name is ignored: every reference leads to the one g_buffer. The class is made on the first
// call and reused after that.
t_object *refNew(t_object *, t_symbol *) {
  static t_class *c = plainClass("benchbufferref", sizeof(Ref));
  return static_cast<t_object *>(object_alloc(c));
}
t_object *refGetObject(t_object *) { return g_buffer; }
t_atom_long frames(t_object *) { return kFrames; }
t_atom_long channels(t_object *) { return 1; }
// The vector is never resized, so the pointer stays valid and unlockSamples has nothing to
// release.
float *lockSamples(t_object *) { return g_samples.data(); }
void unlockSamples(t_object *) {}
void dirty(t_object *) {}

void start() {
  zel_bench::startRuntime();
  // The library may call a benchmark function several times while it settles on an iteration
  // count, so the class and symbols are set up behind a static that runs once.
  static bool published = [] {
    t_class *c = plainClass("benchbuffer", sizeof(Buffer));
    class_addmethod(c, zel::asMethod(dirty), "dirty", 0);
    g_buffer = static_cast<t_object *>(object_alloc(c));
    // s_thing is typed as an object pointer but carries a function address here, so each
    // function's signature has to match what the engine calls through that symbol.
    gensym("##buffer_ref_new##")->s_thing = reinterpret_cast<t_object *>(&refNew);
    gensym("##buffer_ref_getobject##")->s_thing = reinterpret_cast<t_object *>(&refGetObject);
    gensym("##buffer_getframecount##")->s_thing = reinterpret_cast<t_object *>(&frames);
    gensym("##buffer_getchannelcount##")->s_thing = reinterpret_cast<t_object *>(&channels);
    gensym("##buffer_locksamples##")->s_thing = reinterpret_cast<t_object *>(&lockSamples);
    gensym("##buffer_unlocksamples##")->s_thing = reinterpret_cast<t_object *>(&unlockSamples);
    return true;
  }();
  (void)published;
}

std::vector<t_atom> values() {
  std::vector<t_atom> a((size_t)kFrames);
  // Quarter steps up to 99999 * 0.25 = 24999.75 fit a float exactly, so narrowing to samples loses
  // nothing.
  for (long i = 0; i < kFrames; ++i) atom_setfloat(&a[(size_t)i], i * 0.25);
  return a;
}

void BM_ToBuffer(benchmark::State &state) {
  start();
  t_object *x = zel_bench::makeBox("array.tobuffer", "bench");
  std::vector<t_atom> a = values();
  // Stored once; each "bang" writes the stored array.
  object_method_typed(x, gensym("list"), (long)a.size(), a.data(), nullptr);
  for (auto _ : state) object_method(x, gensym("bang"));
  freeobject(x);
  state.SetItemsProcessed((int64_t)state.iterations() * kFrames);
}

void BM_FromBuffer(benchmark::State &state) {
  start();
  t_object *x = zel_bench::makeBox("array.frombuffer", "bench @flatsinglechannel 1");
  for (auto _ : state) object_method(x, gensym("bang"));
  freeobject(x);
  state.SetItemsProcessed((int64_t)state.iterations() * kFrames);
}

// The anchors: the same floats copied out of atoms, and into atoms.
void BM_AnchorAtomsToFloats(benchmark::State &state) {
  std::vector<t_atom> a = values();
  std::vector<float> out((size_t)kFrames);
  for (auto _ : state) {
    for (long i = 0; i < kFrames; ++i) out[(size_t)i] = (float)atom_getfloat(&a[(size_t)i]);
    // Makes the compiler treat the output as used; otherwise it could drop the copy loop.
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * kFrames);
}

void BM_AnchorFloatsToAtoms(benchmark::State &state) {
  std::vector<t_atom> a((size_t)kFrames);
  for (auto _ : state) {
    // Reads whatever g_samples holds, zeros if nothing has written to it yet; the work is the same
    // for any values.
    for (long i = 0; i < kFrames; ++i) atom_setfloat(&a[(size_t)i], g_samples[(size_t)i]);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * kFrames);
}

BENCHMARK(BM_ToBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FromBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnchorAtomsToFloats)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnchorFloatsToAtoms)->Unit(benchmark::kMicrosecond);

}  // namespace
