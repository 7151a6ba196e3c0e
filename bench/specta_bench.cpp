// The specta~ plug-in on the audio thread's budget: the Hartley transform
// of 4096 points, the real transform of 1024, and the complex perform
// routine of a "specta~ 1024" per vector of 64 (averaged over frames, as a
// frame transform falls in one vector of sixteen). Targets: 40 us and 5 us.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "plugins/specta/fft.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_script.h"
#include "zelaudio.h"

namespace {

std::vector<double> noise(size_t n) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> d(-1, 1);
  std::vector<double> v(n);
  for (double &x : v) x = d(gen);
  return v;
}

void BM_Fht4096(benchmark::State &state) {
  std::vector<double> x = noise(4096);
  for (auto _ : state) {
    fht64(x.data(), 4096);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_Fht4096);

void BM_RealFft1024(benchmark::State &state) {
  std::vector<double> x = noise(1024);
  for (auto _ : state) {
    realfft64(1024, x.data());
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_RealFft1024);

// A source of a constant, so the object's imaginary inlet has a signal.
struct Source {
  t_zsigobject z;
};
t_class *g_source;

void sourcePerform(t_object *, t_zsigchain *, double **, long, double **outs, long, long n, long, void *) {
  for (long i = 0; i < n; ++i) outs[0][i] = 0.25;
}
void sourceDsp64(t_object *x, t_zsigchain *chain, short *, double, long, long) {
  dsp_add64(chain, x, sourcePerform, 0, nullptr);
}
void *sourceNew() {
  auto *x = static_cast<Source *>(object_alloc(g_source));
  if (!x) return nullptr;
  z_dsp_setup(&x->z, 0);
  outlet_new(x, "signal");
  return x;
}
void sourceFree(Source *x) { z_dsp_free(&x->z); }

void BM_ComplexPerform1024Vector64(benchmark::State &state) {
  zel_bench::startKernel(0x21, "/tmp/specta_bench_XXXXXX", [] {
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    z_sysinit(0);
  });
  if (!g_source) {
    g_source = class_new("bsrc", zel_bench::asMethod(sourceNew), zel_bench::asMethod(sourceFree), sizeof(Source),
                         nullptr, 0);
    class_addmethod(g_source, zel_bench::asMethod(sourceDsp64), "dsp64", atomtype_cant, 0);
    class_dspinit(g_source);
    class_register(gensym("box"), g_source);
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    if (path_frompathname(SPECTA_BUNDLE, &path, name) != 0 || external_bundleload(name, "specta~", path) != 0) {
      state.SkipWithError("specta~ bundle not found");
      return;
    }
  }
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  t_object *re = newobject_sprintf(p, "@zelclass newobj @text \"bsrc\"");
  t_object *im = newobject_sprintf(p, "@zelclass newobj @text \"bsrc\"");
  t_object *x = newobject_sprintf(p, "@zelclass newobj @text \"specta~ 1024\"");
  if (!p || !re || !im || !x) {
    state.SkipWithError("patch not made");
    return;
  }
  jpatcher_connectobj(p, re, 0, x, 0, 0, 0, 0);
  jpatcher_connectobj(p, im, 0, x, 1, 0, 0, 0);
  zelaudio_startchain(44100, 64);
  for (auto _ : state) zelaudio_runchain(64);
  zelaudio_stopchain();
  object_free(p);
}
BENCHMARK(BM_ComplexPerform1024Vector64);

}  // namespace
