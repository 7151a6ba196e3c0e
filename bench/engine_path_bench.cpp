// The path object's two costs for 1,000 spline points at 20 segments: the
// evaluator's "evaltoarray" alone, and a line-style rebuild (evaluation,
// the immediate-mode strip and its geometry), as a patch that animates a
// path point by point pays each frame. Target: each within 2 ms. Run under
// xvfb-run. The kept-strip draw splits the rebuild into our work and the
// driver's.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_gl.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/path/path_internal.h"
#include "zel/application.h"

namespace {

constexpr const char *kContext = "pathbench_frame";
constexpr long kPoints = 1000;
constexpr long kSegments = 20;
t_object *g_render = nullptr;

bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-path-bench-XXXXXX");
    return g_render != nullptr;
  }();
  return ok;
}

// A wavy spline of kPoints points.
t_rvx_gl_path *newPath() {
  auto *x = static_cast<t_rvx_gl_path *>(rvx_object_new(gensym("rvx_gl_path"), gensym(kContext)));
  if (!x) return nullptr;
  t_atom mode;
  atom_setsym(&mode, gensym("spline"));
  object_attr_setvalueof(x, gensym("interpmode"), 1, &mode);
  t_symbol *append = gensym("append");
  for (long i = 0; i < kPoints; ++i) {
    t_atom p[3];
    atom_setfloat(p, i * 0.01);
    atom_setfloat(p + 1, (i % 7) * 0.1);
    atom_setfloat(p + 2, (i % 3) * 0.05);
    object_method(x, append, append, (void *)3L, p);
  }
  return x;
}

void BM_EvaltoarraySpline1000x20(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_path *x = newPath();
  if (!x || x->pointcount != kPoints) return state.SkipWithError("no path");
  const long bound = rvx_gl_path_sample_bound(kPoints, kSegments);
  std::vector<double> buffer((size_t)bound * kPathValues);
  auto eval = reinterpret_cast<t_rvx_path_evaltoarray>(reinterpret_cast<void (*)()>(object_method_direct_getmethod(x->evaluator, gensym("evaltoarray"))));
  long count = 0;
  for (auto _ : state) {
    eval(x->evaluator, kSegments, buffer.data(), &count, 0.0, 1.0);
    benchmark::DoNotOptimize(buffer.data());
  }
  if (count != bound * kPathValues) state.SkipWithError("not every sample was written");
  object_free(x);
}
BENCHMARK(BM_EvaltoarraySpline1000x20)->Unit(benchmark::kMillisecond);

void BM_LineRebuildSpline1000x20(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_path *x = newPath();
  if (!x) return state.SkipWithError("no path");
  t_atom segments;
  atom_setlong(&segments, kSegments);
  const long before = (long)x->builds;
  for (auto _ : state) {
    // Setting "segments" marks the geometry for rebuilding, as any edit does.
    object_attr_setvalueof(x, gensym("segments"), 1, &segments);
    object_method(x, gensym("ob3d_draw"));
  }
  if ((long)x->builds - before != (long)state.iterations()) state.SkipWithError("a draw did not rebuild");
  object_free(x);
}
BENCHMARK(BM_LineRebuildSpline1000x20)->Unit(benchmark::kMillisecond);

// The same path drawn with nothing changed: its kept strip only. The rebuild
// above less this is what the change itself costs; the rest is the GL
// driver's drawing of 19,981 vertices.
void BM_LineDrawKeptSpline1000x20(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_path *x = newPath();
  if (!x) return state.SkipWithError("no path");
  object_method(x, gensym("ob3d_draw"));
  const long before = (long)x->builds;
  for (auto _ : state) object_method(x, gensym("ob3d_draw"));
  if ((long)x->builds != before) state.SkipWithError("a draw without a change rebuilt");
  object_free(x);
}
BENCHMARK(BM_LineDrawKeptSpline1000x20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
