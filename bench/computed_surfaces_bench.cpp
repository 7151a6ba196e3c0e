// The computed surfaces' main costs: an iso-surface polygonisation of a
// 40 x 40 x 40 grid over a sphere's distance field, over the same grid (a
// new level) and with the grid built again (a new epsilon); and a NURBS
// evaluation at "dim" 200 200 from a 10 x 10 control grid, on the
// framework's workers and on one thread.
// Anchor: both are animated by changing their input every frame. Targets:
// the polygonisation within 20 ms, the NURBS evaluation within 10 ms on the
// workers. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "bench/bench_support.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/shapes/isosurf_internal.h"
#include "engine/objects/shapes/nurbs_internal.h"
#include "zel/application.h"

namespace {

// The static initialiser runs once for the process and its result is kept: after a failed start
// every benchmark here skips, and none tries again.
bool ready() {
  static bool ok = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-surfaces-bench-XXXXXX");
    m_obj_init();
    ext_main(nullptr);
    return rvx_gl_isosurf_init() == KERR_NONE && rvx_gl_nurbs_init() == KERR_NONE;
  }();
  return ok;
}

// Returns null if the matrix can't be made. The name it is registered under is the one polygonise
// passes to the surface, so the two must stay the same.
t_object *sphereField() {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.planecount = 1;
  info.dimcount = 3;
  info.dim[0] = info.dim[1] = info.dim[2] = 40;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!m) return nullptr;
  m = static_cast<t_object *>(rvx_object_register(m, gensym("surfacesbench_field")));
  // Read back from the matrix because the loop below places cells by its dimstride.
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  for (long i = 0; i < 40; ++i)
    for (long j = 0; j < 40; ++j)
      for (long k = 0; k < 40; ++k) {
        // Indices 0 to 39 map to -0.5 to 0.5, so the field is the distance from the grid's centre,
        // up to about 0.866 at the corners. A level of 0.3 is then a whole sphere inside the grid.
        const float d[3] = {i / 39.f - 0.5f, j / 39.f - 0.5f, k / 39.f - 0.5f};
        const float v = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The strides are added to a char pointer, so they count bytes, not floats.
        std::memcpy(data + i * info.dimstride[0] + j * info.dimstride[1] + k * info.dimstride[2], &v, sizeof v);
      }
  return m;
}

void set(void *x, const char *name, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  object_attr_setvalueof(x, gensym(name), 1, &a);
}

// The name in changed picks both the attribute set on each pass and its pair of values: "epsilon"
// alternates 0.11 and 0.1, anything else is treated as a level and alternates 0.301 and 0.3.
void polygonise(benchmark::State &state, const char *changed) {
  if (!ready()) return state.SkipWithError("no engine");
  t_object *field = sphereField();
  auto *x = static_cast<t_rvx_gl_isosurf *>(rvx_object_new(gensym("rvx_gl_isosurf"), gensym("")));
  if (!field || !x) return state.SkipWithError("no iso-surface");
  t_atom dim[3];
  for (t_atom &a : dim) atom_setlong(&a, 40);
  object_attr_setvalueof(x, gensym("dim"), 3, dim);
  set(x, "isolevel", 0.3);
  t_atom name;
  atom_setsym(&name, gensym("surfacesbench_field"));
  object_method_typed(x, gensym("rvx_matrix"), 1, &name, nullptr);
  // One evaluation before timing, so the first build of the grid isn't counted and the level
  // benchmark starts from an existing one.
  rvx_gl_isosurf_evaluate(x);
  const bool rebuild = std::strcmp(changed, "epsilon") == 0;
  long frame = 0;
  for (auto _ : state) {
    // The frame's lowest bit switches between the two values, so each pass sets a value different
    // from the pass before and has a change to work on.
    ++frame;
    set(x, changed, rebuild ? 0.1 + 0.01 * (frame & 1) : 0.3 + 0.001 * (frame & 1));
    if (rvx_gl_isosurf_evaluate(x) != KERR_NONE) return state.SkipWithError("polygonisation failed");
    benchmark::DoNotOptimize(x->trianglecount);
  }
  state.counters["vertices"] = (double)x->trianglecount;
  // The surface is freed before the matrix it was given by name.
  object_free(x);
  object_free(field);
}
void BM_Isosurf40NewLevel(benchmark::State &state) { polygonise(state, "isolevel"); }
void BM_Isosurf40GridRebuild(benchmark::State &state) { polygonise(state, "epsilon"); }
BENCHMARK(BM_Isosurf40NewLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Isosurf40GridRebuild)->Unit(benchmark::kMillisecond);

// Both NURBS benchmarks run this same work and differ only in flags: 0 leaves the framework's
// workers in use, RVX_PARALLEL_SERIAL keeps the evaluation on one thread.
void evaluate(benchmark::State &state, long flags) {
  if (!ready()) return state.SkipWithError("no engine");
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.planecount = 3;
  info.dimcount = 2;
  info.dim[0] = info.dim[1] = 10;
  auto *ctl = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  auto *x = static_cast<t_rvx_gl_nurbs *>(rvx_object_new(gensym("rvx_gl_nurbs"), gensym("")));
  if (!ctl || !x) return state.SkipWithError("no NURBS surface");
  rvx_object_register(ctl, gensym("surfacesbench_ctl"));
  t_atom a;
  atom_setsym(&a, gensym("surfacesbench_ctl"));
  object_method_typed(x, gensym("ctlmatrix"), 1, &a, nullptr);
  t_atom dim[2];
  atom_setlong(dim, 200);
  atom_setlong(dim + 1, 200);
  object_attr_setvalueof(x, gensym("dim"), 2, dim);
  x->parallel_flags = flags;
  for (auto _ : state) {
    // Sent inside the timed loop, so the cost of this message is part of every result.
    object_method(x, gensym("rand"));
    if (!rvx_gl_nurbs_evaluate(x)) return state.SkipWithError("evaluation failed");
  }
  object_free(x);
  object_free(ctl);
}
void BM_Nurbs200FromTenByTenWorkers(benchmark::State &state) { evaluate(state, 0); }
void BM_Nurbs200FromTenByTenOneThread(benchmark::State &state) { evaluate(state, RVX_PARALLEL_SERIAL); }
// Wall-clock time is needed here: by default the library goes by the calling thread's CPU time,
// which would leave out work done on the workers. The one-thread case uses it too, so the two
// compare.
BENCHMARK(BM_Nurbs200FromTenByTenWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Nurbs200FromTenByTenOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
