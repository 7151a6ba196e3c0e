// The engine's frame loop on an off-screen context: erase and swap of a
// 640 x 480 context read back into its matrix, and make-current switching
// between two contexts. A 60 Hz frame leaves 16.7 ms for everything; goals
// on llvmpipe: the read-back of 640 x 480 below 3 ms, a switch below 50 us.
// Run under xvfb-run; without a display each benchmark reports an error.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/core/gl_internal.h"
#include "engine/core/vek_internal.h"

namespace {

bool engineReady() {
  static bool ready = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-engine-bench-XXXXXX");
    ext_main(nullptr);
    return rvx_gl_available() && rvx_gl_render_init() == KERR_NONE;
  }();
  return ready;
}

t_object *newMatrix(const char *name, long width, long height) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.dimcount = 2;
  info.dim[0] = width;
  info.dim[1] = height;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  return m ? static_cast<t_object *>(rvx_object_register(m, gensym(name))) : nullptr;
}

void BM_EraseSwapReadback(benchmark::State &state) {
  if (!engineReady()) return state.SkipWithError("no GL display");
  const long width = state.range(0), height = state.range(1);
  t_object *m = newMatrix("bench_engine_frame", width, height);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("bench_engine_frame")));
  const float red[4] = {1, 0, 0, 1};
  rvx_attr_setfloat_array(render, gensym("erase_color"), 4, red);
  for (auto _ : state) {
    object_method(render, gensym("erase"));
    object_method(render, gensym("swap"));
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  object_free(render);
  object_free(m);
  rvx_gl_set_context(nullptr);
}
BENCHMARK(BM_EraseSwapReadback)->Args({640, 480})->Args({64, 48})->Unit(benchmark::kMillisecond);

void BM_ContextSwitch(benchmark::State &state) {
  if (!engineReady()) return state.SkipWithError("no GL display");
  t_rvx_gl_context *a = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  t_rvx_gl_context *b = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  if (!a || !b) return state.SkipWithError("no context");
  for (auto _ : state) {
    rvx_gl_set_context(a);
    rvx_gl_set_context(b);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  rvx_gl_set_context(nullptr);
  rvx_gl_destroy_context(a);
  rvx_gl_destroy_context(b);
}
BENCHMARK(BM_ContextSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace
