// The sound-file wrapper: "readfloats" of 60 seconds of 48 kHz stereo
// 24-bit WAV into interleaved floats, the raw reader on the same frames,
// and "playsamples" of 64 stereo frames at speed 1.5 on this thread (the
// audio thread's once-a-block call: 1.33 ms at 64 frames and 48 kHz). Goals:
// reading at least ten times faster than real time; "playsamples" below
// 20 us a block with no allocation.
#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "platform/jsoundfile_internal.h"
#include "zel/filekind.h"
#include "zel/zel.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 60 * kRate;

void *L(t_atom_long v) { return (void *)(t_ptr_int)v; }

struct Files {
  std::string folder;
  short path = 0;
};

// The WAV file and the same frames as a raw file, made once.
const Files &files() {
  static Files f = [] {
    Files made;
    zel_bench::startKernel(6, "/tmp/zel-bench-XXXXXX", jsoundfile_initclass);
    const char *pairs[][2] = {{".wav", "WAVE"}, {".raw", "DATA"}};
    for (auto &p : pairs) {
      fileformat_add(gensym(p[0]), gensym(p[1]), 0, gensym(p[1]), nullptr);
      filekind_add(gensym("audio"), gensym(p[0]), gensym(p[1]));
    }
    char tmpl[] = "/tmp/zel-soundfile-bench-XXXXXX";
    made.folder = mkdtemp(tmpl);
    char name[MAX_FILENAME_CHARS];
    path_frompathname(made.folder.c_str(), &made.path, name);
    juce::AudioBuffer<float> buf(2, kFrames);
    for (int i = 0; i < kFrames; ++i) {
      buf.setSample(0, i, (float)(0.5 * std::sin(i * 0.01)));
      buf.setSample(1, i, (float)(0.5 * std::cos(i * 0.013)));
    }
    const juce::File wav(juce::String(made.folder) + "/tone.wav");
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> w(
        format.createWriterFor(wav.createOutputStream().release(), kRate, 2, 24, {}, 0));
    w->writeFromAudioSampleBuffer(buf, 0, kFrames);
    w.reset();
    const juce::MemoryBlock bytes = [&] {
      juce::MemoryBlock b;
      wav.loadFileAsData(b);
      return b;
    }();
    // The WAV's data as a raw file: its last kFrames * 6 bytes, little-endian.
    const size_t data = (size_t)kFrames * 6;
    juce::File(juce::String(made.folder) + "/tone.raw")
        .replaceWithData((const char *)bytes.getData() + bytes.getSize() - data, data);
    return made;
  }();
  static const bool cleaned = [] {
    std::atexit([] { juce::File(juce::String(files().folder)).deleteRecursively(); });
    return true;
  }();
  (void)cleaned;
  return f;
}

// Reads the whole minute as floats each iteration, then frees the file.
void readMinute(benchmark::State &state, t_object *x) {
  std::vector<float> out((size_t)kFrames * 2);
  for (auto _ : state) {
    object_method(x, gensym("readfloats"), out.data(), L(0), L(kFrames), L(2));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["x realtime"] = benchmark::Counter(60.0 * state.iterations(), benchmark::Counter::kIsRate);
  object_free(x);
}

void BM_ReadFloatsWav(benchmark::State &state) {
  const Files &f = files();
  auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsoundfile")));
  if (object_method(x, gensym("open"), L(f.path), (void *)"tone.wav", L(0), L(0))) {
    state.SkipWithError("no WAV reader");
    object_free(x);
    return;
  }
  readMinute(state, x);
}
BENCHMARK(BM_ReadFloatsWav)->Unit(benchmark::kMillisecond)->MinTime(0.05);

void BM_ReadFloatsRaw(benchmark::State &state) {
  const Files &f = files();
  auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsoundfile")));
  t_jsoundfile_rwraw_data d{};
  d.samplerate = kRate;
  d.channels = 2;
  d.sampletype = gensym("int24");
  d.littleendian = 1;
  if (object_method(x, gensym("openraw"), L(f.path), (void *)"tone.raw", &d)) {
    state.SkipWithError("no raw reader");
    object_free(x);
    return;
  }
  readMinute(state, x);
}
BENCHMARK(BM_ReadFloatsRaw)->Unit(benchmark::kMillisecond)->MinTime(0.05);

void BM_PlaySamples(benchmark::State &state) {
  const Files &f = files();
  auto *x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsoundfile")));
  double rate = kRate, speed = 1.5;
  object_method(x, gensym("preparetoplay"), L(64), &rate);
  if (object_method(x, gensym("open"), L(f.path), (void *)"tone.wav", L(2), L(64))) {
    state.SkipWithError("no WAV reader");
    object_free(x);
    return;
  }
  object_method(x, gensym("speed"), &speed);
  object_method(x, gensym("loop"), L(1));
  object_method(x, gensym("start"));
  std::vector<double> a(64), b(64);
  double *outs[] = {a.data(), b.data()};
  const long before = zel_bench::allocations();
  for (auto _ : state) {
    object_method(x, gensym("playsamples"), L(2), L(64), outs);
    benchmark::DoNotOptimize(a.data());
  }
  state.counters["allocations/block"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  object_free(x);
}
BENCHMARK(BM_PlaySamples)->Unit(benchmark::kMicrosecond)->MinTime(0.05);

}  // namespace
