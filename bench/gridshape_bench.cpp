// The grid shape's three costs on a 200 x 200 sphere: a rebuild
// (generator, resubmission into a new geometry, indexing, tangents), a
// grid-mode re-index of the same vertices, and the draw of an unchanged
// shape (mostly llvmpipe's raster time).
// Anchor: a patch that changes "dim" or "shape" each frame keeps 60 frames
// a second. Targets: the rebuild within 3 ms, the re-index within 1 ms, and
// no vertex work at all in the unchanged draw (the "vertex_passes" counter
// must not move; the benchmark fails if it does). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include "bench/bench_gl.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/shapes/gridshape_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/application.h"

namespace {

constexpr const char *kContext = "gridshapebench_frame";
t_object *g_render = nullptr;

bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-gridshape-bench-XXXXXX");
    return g_render != nullptr;
  }();
  return ok;
}

t_rvx_gl_gridshape *newSphere() {
  auto *x = static_cast<t_rvx_gl_gridshape *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(kContext)));
  if (!x) return nullptr;
  t_atom dim[2];
  atom_setlong(dim, 200);
  atom_setlong(dim + 1, 200);
  object_attr_setvalueof(x, gensym("dim"), 2, dim);
  object_method(x, gensym("multiple_draw_begin"));
  return x;
}

void BM_Rebuild200x200Sphere(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_gridshape *x = newSphere();
  if (!x) return state.SkipWithError("no grid shape");
  for (auto _ : state) {
    object_method_typed(x, gensym("rebuild"), 0, nullptr, nullptr);
    object_method(x, gensym("multiple_draw_begin"));
  }
  object_free(x);
}
BENCHMARK(BM_Rebuild200x200Sphere)->Unit(benchmark::kMillisecond);

// The draw's re-index step alone: the geometry's vertices indexed again as
// quads or triangles (drawing them is llvmpipe's time, not the shape's).
void BM_GridmodeReindex200x200(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_gridshape *x = newSphere();
  if (!x || !x->geometry) return state.SkipWithError("no grid shape");
  const long passes = x->vertex_passes;
  bool quads = true;
  for (auto _ : state) {
    object_method(x->geometry, gensym(quads ? "make_quad_grid" : "make_triangle_grid"), (void *)200L, (void *)200L);
    quads = !quads;
  }
  if (x->vertex_passes != passes) state.SkipWithError("a re-index computed vertices");
  object_free(x);
}
BENCHMARK(BM_GridmodeReindex200x200)->Unit(benchmark::kMillisecond);

void BM_DrawUnchanged200x200(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_gridshape *x = newSphere();
  if (!x) return state.SkipWithError("no grid shape");
  object_method(g_render, gensym("erase"));
  object_method(g_render, gensym("draw"));
  const long passes = x->vertex_passes;
  for (auto _ : state) rvx_gl_gridshape_draw(x);
  if (x->vertex_passes != passes) state.SkipWithError("an unchanged shape computed vertices");
  object_free(x);
}
BENCHMARK(BM_DrawUnchanged200x200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
