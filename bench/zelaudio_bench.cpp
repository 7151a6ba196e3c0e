// The audio framework's block callback with the scheduler taken over and no
// DSP, per 64-sample block, driven by the benchmark's own thread in place of
// a device's. At 48 kHz a 64-sample block lasts 1.33 ms, nearly all of which
// the DSP chain will need; the goal is below 5 us a block with no
// allocation or lock. "overdrive" 1 polls the scheduler in every block (an
// empty one here); 0 only advances the record's time.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "zel/host/sched.h"
#include "zel/zel.h"
#include "zelaudio.h"

namespace {

constexpr long kFrames = 64;
constexpr long kChannels = 2;

// A wrapper that only keeps what the framework hands it: the benchmark's
// thread calls the block callback itself.
struct Wrapper {
  t_object ob;
};
void *g_owner = nullptr;
t_zelaudio_iocallback g_callback = nullptr;

template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_class *g_wrapperClass = nullptr;
void *wrapper_new(void *owner, t_symbol *) {
  g_owner = owner;
  return object_alloc(g_wrapperClass);
}
void setiocallback(Wrapper *, t_zelaudio_iocallback f) { g_callback = f; }
void nothing(Wrapper *) {}
t_atom_long one(Wrapper *) { return 1; }

void startAudio() {
  static bool started = [] {
    zel_bench::startKernel(0x21, "/tmp/zelaudio_bench_XXXXXX", nullptr, false);
    t_class *c = class_new("jaudiowrapper", fn(wrapper_new), nullptr, sizeof(Wrapper), nullptr, atomtype_cant, 0);
    class_addmethod(c, fn(setiocallback), "setiocallback", atomtype_cant, 0);
    class_addmethod(c, fn(one), "audiothreadcount", atomtype_cant, 0);
    for (const char *m : {"createdevice", "setsamplerate", "setvectorsize", "sethardwarecallback", "start", "stop"})
      class_addmethod(c, fn(nothing), m, atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    g_wrapperClass = c;
    z_sysinit(0);
    t_object *dsp = gensym("dsp")->s_thing;
    object_attr_setlong(dsp, gensym("sr"), 48000);
    object_attr_setlong(dsp, gensym("vs"), kFrames);
    object_attr_setlong(dsp, gensym("takeover"), 1);
    object_attr_setlong(dsp, gensym("dspstate"), 1);
    return true;
  }();
  (void)started;
}

void BM_BlockWithTakeover(benchmark::State &state) {
  startAudio();
  if (!g_callback) {
    state.SkipWithError("the framework set no block callback");
    return;
  }
  zel::sched::setOverdrive(state.range(0) != 0);
  std::vector<float> in(kChannels * kFrames, 0.25f), out(kChannels * kFrames, 0.5f);
  const float *ins[kChannels] = {in.data(), in.data() + kFrames};
  float *outs[kChannels] = {out.data(), out.data() + kFrames};
  const long before = zel_bench::allocations();
  for (auto _ : state) {
    g_callback(g_owner, ins, kChannels, outs, kChannels, kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["allocations/block"] =
      benchmark::Counter(static_cast<double>(zel_bench::allocations() - before) / state.iterations());
  zel::sched::setOverdrive(false);
}
BENCHMARK(BM_BlockWithTakeover)->ArgName("overdrive")->Arg(0)->Arg(1);

}  // namespace
