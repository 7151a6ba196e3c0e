// The plug-in host's "perform": the test VST3 plug-in's gain on 2 x 64
// frames with 16 MIDI events in and out through the queues, and the same
// block handed to the plug-in instance's processBlock alone; the wrapper's
// time is the difference. A 64-sample block at 48 kHz lasts 1.33 ms, shared
// with every other plug-in and object; the goal is below 3 us of wrapper
// time a block, with no allocation on the audio thread.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "platform/jpluginwrapper_internal.h"
#include "zel/zel.h"

namespace {

namespace ph = zel::platform::pluginhost;

constexpr int kFrames = 64;
constexpr int kEvents = 16;

void *L(t_atom_long v) { return (void *)(t_ptr_int)v; }

struct World {
  juce::ScopedJuceInitialiser_GUI juce;
  t_object *wrapper = nullptr;
  t_lockfreequeue *in = lockfreequeue_new(256, 8);
  t_lockfreequeue *out = lockfreequeue_new(256, 8);
};

World &world() {
  static World *w = [] {
    zel_bench::startKernel(6, "/tmp/zel-bench-XXXXXX", jpluginwrapper_initclass);
    auto *made = new World();
    // The bundle is three folders above the plug-in's library.
    const juce::File bundle = juce::File(ZEL_BENCH_VST3_LIBRARY).getParentDirectory().getParentDirectory().getParentDirectory();
    made->wrapper = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jpluginwrapper"), gensym("VST3"),
                                                       "ZelTestGain.vst3", L(0), nullptr,
                                                       bundle.getFullPathName().toRawUTF8(), L(0)));
    if (made->wrapper) object_method(made->wrapper, gensym("prepare"), L(48000), L(kFrames), L(0));
    return made;
  }();
  return *w;
}

void fillQueue(t_lockfreequeue *q) {
  for (int i = 0; i < kEvents; ++i) {
    ph::MidiItem item{{0x90, (unsigned char)(40 + i), 90}, 0, i * 4};
    lockfreequeue_push(q, &item);
  }
}

void drainQueue(t_lockfreequeue *q) {
  ph::MidiItem item;
  while (lockfreequeue_pop(q, &item) == 0) {
  }
}

void BM_Perform(benchmark::State &state) {
  World &w = world();
  if (!w.wrapper) {
    state.SkipWithError("the test plug-in did not load");
    return;
  }
  std::vector<float> l(kFrames, 0.5f), r(kFrames, 0.5f);
  float *channels[2] = {l.data(), r.data()};
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fillQueue(w.in);
    drainQueue(w.out);
    const long before = zel_bench::allocations();
    state.ResumeTiming();
    object_method(w.wrapper, gensym("perform"), channels, L(2), L(kFrames), w.in, w.out);
    allocations += zel_bench::allocations() - before;
  }
  state.counters["allocations/block"] = benchmark::Counter((double)allocations / (double)state.iterations());
}
BENCHMARK(BM_Perform);

void BM_ProcessBlockAlone(benchmark::State &state) {
  World &w = world();
  if (!w.wrapper) {
    state.SkipWithError("the test plug-in did not load");
    return;
  }
  juce::AudioPluginInstance *p = reinterpret_cast<t_jpluginwrapper *>(w.wrapper)->instance;
  std::vector<float> l(kFrames, 0.5f), r(kFrames, 0.5f);
  float *channels[2] = {l.data(), r.data()};
  juce::MidiBuffer midi;
  midi.ensureSize(4096);
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    midi.clear();
    for (int i = 0; i < kEvents; ++i) {
      const unsigned char bytes[3] = {0x90, (unsigned char)(40 + i), 90};
      midi.addEvent(bytes, 3, i * 4);
    }
    const long before = zel_bench::allocations();
    state.ResumeTiming();
    juce::AudioBuffer<float> buffer(channels, 2, kFrames);
    p->processBlock(buffer, midi);
    allocations += zel_bench::allocations() - before;
  }
  // The plug-in's own, which the wrapper's count includes.
  state.counters["allocations/block"] = benchmark::Counter((double)allocations / (double)state.iterations());
}
BENCHMARK(BM_ProcessBlockAlone);

}  // namespace
