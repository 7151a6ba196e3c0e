// Fixed-function emulation on the CPU: the warm state-shader request that
// every object without a shader of its own makes once per draw, 10,000
// immediate-mode vertices with normals and colours in 100 primitives, and a
// strip of 10,000 transformed vertices. Sketch and text objects push
// thousands of such vertices a frame, all inside a 16.7 ms frame. Goals:
// the warm request below 5 us, 10,000 immediate vertices below 1 ms with no
// allocation after warm-up. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "engine/core/gl_ffp_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/shading/shading_neighbours_internal.h"

namespace {

t_rvx_gl_context *engineContext() {
  static t_rvx_gl_context *ctx = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-engine-immediate-bench-XXXXXX");
    ext_main(nullptr);
    if (!rvx_gl_available() || vekstatus_initgl() != KERR_NONE) return static_cast<t_rvx_gl_context *>(nullptr);
    return rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  }();
  if (ctx) rvx_gl_set_context(ctx);
  return ctx;
}

t_rvx_gl_state *litState() {
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  rvx_gl_state_enable(s, 117);
  rvx_gl_state_enable(s, 100);
  rvx_gl_state_enable(s, 125);
  return s;
}

// The request as a draw makes it, on a warm cache: the C-side memo and the
// family's dictionary.
void BM_StateShaderCacheWarm(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = litState();
  if (!rvx_gl_state_get_default_shader(s, 6)) return state.SkipWithError("no state shader");
  for (auto _ : state) benchmark::DoNotOptimize(rvx_gl_state_shader_cache_get(s->shader_cache, s, 122, 6));
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_StateShaderCacheWarm)->Unit(benchmark::kMicrosecond);

// What the memo saves: the generator's Lua call (key and text table) alone.
void BM_StateShaderGeneratorCall(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = litState();
  for (auto _ : state) benchmark::DoNotOptimize(vek::ffp::keyFor(s, 122, 6));
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_StateShaderGeneratorCall)->Unit(benchmark::kMicrosecond);

// Begin to end without the draw: the builder's side of 100 primitives.
void BM_Immediate10000Vertices(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  auto *b = reinterpret_cast<t_rvx_gl_geometry_builder *>(s->geometry_builder);
  rvx_gl_state_begin(s);
  auto frame = [b] {
    for (int p = 0; p < 100; ++p) {
      rvx_gl_immediate_begin(6);
      for (int v = 0; v < 100; ++v) {
        rvx_gl_immediate_normal3f(0, 0, 1);
        rvx_gl_immediate_color4f(1, 0.5, 0.25, 1);
        rvx_gl_immediate_vertex3f(v, p, 0);
      }
      rvx_gl_geometry_builder_end(b);
    }
  };
  frame();  // warm-up: the caches reach their size
  const long before = zel_bench::allocations();
  for (auto _ : state) frame();
  state.counters["allocs_per_frame"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  state.SetItemsProcessed(state.iterations() * 10000);
  rvx_gl_state_end();
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_Immediate10000Vertices)->Unit(benchmark::kMicrosecond);

void BM_Strip10000TransformedVertices(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  auto *b = reinterpret_cast<t_rvx_gl_geometry_builder *>(s->geometry_builder);
  rvx_gl_state_begin(s);
  const float t[3] = {0, 2, 0};
  rvx_gl_state_translate(s, t);
  for (auto _ : state) {
    rvx_gl_indexed_tristrip_begin();
    for (int v = 0; v < 10000; ++v) {
      rvx_gl_indexed_tristrip_normal3_transform(0, 0, 1);
      rvx_gl_indexed_tristrip_vertex3_transform(v >> 1, v & 1, 0);
    }
    rvx_gl_geometry_builder_end(b);
    benchmark::DoNotOptimize(b->tri_count);
    rvx_gl_geometry_builder_reset(b);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  rvx_gl_state_end();
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_Strip10000TransformedVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
