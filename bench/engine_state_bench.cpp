// The CPU side of one draw's state work: copying the state's matrices into
// its parameter block, the least shader's "bind" with its uniform-block
// uploads, and re-sending same-size vertex data through a buffer list. The
// 3D-object base does this once per object per frame: 1,000 objects must fit
// a 16.7 ms frame with their draws. Goals: state work and "bind" below 2 us
// a draw (the driver included here, as llvmpipe runs on the CPU), and a
// same-size re-send allocating nothing. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_alloc_count.h"
#include "bench/bench_support.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/shading/shading_neighbours_internal.h"

namespace {

t_rvx_gl_context *engineContext() {
  static t_rvx_gl_context *ctx = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-engine-state-bench-XXXXXX");
    ext_main(nullptr);
    if (!rvx_gl_available() || rvx_gl_shader_init() != KERR_NONE || rvx_gl_vbo_init() != KERR_NONE) return
        static_cast<t_rvx_gl_context *>(nullptr);
    return rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  }();
  if (ctx) rvx_gl_set_context(ctx);
  return ctx;
}

void BM_StateSetparams(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  const float t[3] = {0, 0, -5}, r[4] = {30, 0, 1, 0};
  const long before = zel_bench::allocations();
  for (auto _ : state) {
    rvx_gl_state_push_matrix(s);
    rvx_gl_state_translate(s, t);
    rvx_gl_state_rotate(s, r);
    rvx_gl_state_setparams(s);
    benchmark::DoNotOptimize(rvx_gl_state_getparams());
    rvx_gl_state_pop_matrix(s);
  }
  // The pushed matrix is the draw's one allocation (with its list entry).
  state.counters["allocs_per_draw"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_StateSetparams)->Unit(benchmark::kMicrosecond);

void BM_DefaultShaderBind(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  rvx_gl_state_enable(s, 125);
  t_object *shader = rvx_gl_state_get_default_shader(s, 6);
  static t_symbol *bind = gensym("bind"), *unbind = gensym("unbind");
  rvx_gl_state_setparams(s);
  rvx_gl_state_enter(s);
  object_method(shader, bind, nullptr);  // compiles and links once
  for (auto _ : state) {
    rvx_gl_state_setparams(s);
    object_method(shader, bind, nullptr);
    object_method(shader, unbind, nullptr);
  }
  glFinish();
  rvx_gl_state_leave(s);
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_DefaultShaderBind)->Unit(benchmark::kMicrosecond);

void BM_BufferListResend(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  const long vertices = state.range(0);
  std::vector<float> data((size_t)(vertices * 12), 0.5f);
  t_rvx_gl_buffer_data r{};
  const int32_t *tags = rvx_gl_buffer_data_tags_for_planes(12);
  rvx_gl_buffer_data_create_tagged(&r, tags, (int64_t)(data.size() * sizeof(float)), data.data());
  t_rvx_gl_buffer_list *list = rvx_gl_buffer_list_new();
  t_rvx_gl_buffer_data *records[1] = {&r};
  rvx_gl_buffer_list_setdata(list, 1, records);
  rvx_gl_buffer_list_bind(list);
  // The list's own allocations apart from the driver's (llvmpipe's
  // glBufferSubData allocates on its side).
  long own = 0;
  const long before = zel_bench::allocations();
  for (auto _ : state) {
    const long start = zel_bench::allocations();
    rvx_gl_buffer_list_setdata(list, 1, records);
    own += zel_bench::allocations() - start;
    rvx_gl_buffer_list_bind(list);
  }
  glFinish();
  state.counters["allocs_per_send"] =
      benchmark::Counter((double)(zel_bench::allocations() - before) / (double)state.iterations());
  state.counters["list_allocs_per_send"] = benchmark::Counter((double)own / (double)state.iterations());
  state.SetBytesProcessed(state.iterations() * (int64_t)(data.size() * sizeof(float)));
  rvx_gl_buffer_list_free(list);
  rvx_gl_buffer_data_destroy_tagged(&r);
}
BENCHMARK(BM_BufferListResend)->Arg(4)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
