// What the audio-device wrapper adds to one block: the device's callback
// into the wrapper, the call of the framework's block function and back,
// with 2 channels of 64 frames of the null device's own buffers. The
// benchmark's thread stands in for the device's. A 64-sample block at
// 48 kHz lasts 1.33 ms; the goal is below 1 us a block with no allocation.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "platform/WrapperCallback.h"
#include "platform/jaudiowrapper_internal.h"

namespace {

constexpr int kFrames = 64;
constexpr int kChannels = 2;

long g_blocks = 0;
void frameworkBlock(void *, const float **, t_atom_long, float **outputs, t_atom_long, t_atom_long) {
  outputs[0][0] = 0.5f;
  ++g_blocks;
}

void *arg(long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }

void BM_WrapperBlock(benchmark::State &state) {
  zel_bench::startKernel(6, "/tmp/zel-bench-XXXXXX", jaudiowrapper_initclass);
  auto *w = static_cast<t_jaudiowrapper *>(
      object_new(gensym("nobox"), gensym("jaudiowrapper"), nullptr, gensym("Null")));
  if (!w || !w->device) {
    state.SkipWithError("no null device");
    return;
  }
  object_method(w, gensym("setiocallback"), reinterpret_cast<void *>(frameworkBlock));
  object_method(w, gensym("setsamplerate"), arg(48000));
  object_method(w, gensym("setvectorsize"), arg(kFrames));
  // Opened but not started: only this thread runs blocks.
  juce::BigInteger all;
  all.setRange(0, kChannels, true);
  w->device->open(all, all, 48000, kFrames);
  w->callback->audioDeviceAboutToStart(w->device);
  if (!w->callback->running()) {
    state.SkipWithError("the wrapper holds the blocks back");
    object_free(w);
    return;
  }
  std::vector<float> in(kChannels * kFrames, 0.0f), out(kChannels * kFrames, 0.0f);
  const float *ins[kChannels] = {in.data(), in.data() + kFrames};
  float *outs[kChannels] = {out.data(), out.data() + kFrames};
  const juce::AudioIODeviceCallbackContext context{};
  const long before = zel_bench::allocations();
  for (auto _ : state) {
    w->callback->audioDeviceIOCallbackWithContext(ins, kChannels, outs, kChannels, kFrames, context);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["allocations/block"] =
      benchmark::Counter(static_cast<double>(zel_bench::allocations() - before) / state.iterations());
  object_free(w);
}
BENCHMARK(BM_WrapperBlock);

}  // namespace
