// A geometry fed a new 100 x 100 geometry matrix every frame and drawn, with
// and without the share flag, and the draw of a geometry whose data did not
// change. Anchor: a patch streaming a new 10,000-vertex matrix at 60 Hz.
// Goals: the shared re-send and draw below 0.1 ms of CPU apart from the
// driver, an unchanged draw below 10 us (llvmpipe's own work is included
// here, as it runs on the CPU). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/core/attribpointers_testing.h"
#include "engine/core/gl_buffer_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx_global.h"

namespace {

t_rvx_gl_context *engineContext() {
  static t_rvx_gl_context *ctx = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-engine-geometry-bench-XXXXXX");
    ext_main(nullptr);
    if (!rvx_gl_available() || rvx_gl_shader_init() != KERR_NONE || rvx_gl_geometry_init() != KERR_NONE)
      return static_cast<t_rvx_gl_context *>(nullptr);
    return rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  }();
  if (ctx) rvx_gl_set_context(ctx);
  return ctx;
}

// 100 x 100 cells of 12 planes, every vertex at the origin: the raster
// work stays small and the figure is the CPU's.
t_object *geometryMatrix(long side = 100) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.planecount = 12;
  info.dimcount = 2;
  info.dim[0] = info.dim[1] = side;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  object_method(m, _rvx_sym_clear);
  return m;
}

void BM_GeometryResendAndDraw(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  const long share = state.range(0);
  t_object *m = geometryMatrix();
  t_rvx_gl_geometry *g = rvx_gl_geometry_new();
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  static t_symbol *send = gensym("rvx_matrix");
  rvx_gl_geometry_make_triangle_grid(g, 100, 100);
  object_method(g, send, m, (void *)share);
  rvx_gl_geometry_draw(g, s);
  for (auto _ : state) {
    object_method(g, send, m, (void *)share);
    rvx_gl_geometry_draw(g, s);
  }
  glFinish();
  rvx_gl_state_destroy(s);
  rvx_gl_geometry_free(g);
  object_free(m);
}
BENCHMARK(BM_GeometryResendAndDraw)->ArgName("share")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Side 2 (4 vertices) shows the engine's own share; side 100 adds
// llvmpipe's vertex work for 10,000 vertices.
void BM_GeometryUnchangedDraw(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_object *m = geometryMatrix(state.range(0));
  t_rvx_gl_geometry *g = rvx_gl_geometry_new();
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  object_method(g, gensym("rvx_matrix"), m, (void *)0);
  rvx_gl_geometry_draw(g, s);
  const long pointers = vek::buffer::attrib_pointer_calls;
  for (auto _ : state) rvx_gl_geometry_draw(g, s);
  glFinish();
  // Nothing is uploaded or specified again.
  state.counters["attribute_pointer_calls"] = (double)(vek::buffer::attrib_pointer_calls - pointers);
  rvx_gl_state_destroy(s);
  rvx_gl_geometry_free(g);
  object_free(m);
}
BENCHMARK(BM_GeometryUnchangedDraw)->ArgName("side")->Arg(2)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
