// A frame of 100 drawn quads from erase to presentation: handed to the
// engine's draw thread (recorded, replayed there, swapped there) and drawn
// on the calling thread. Anchor: a 60 Hz frame is 16.7 ms; the goal is that
// the hand-over and presentation add below 1 ms over the unthreaded frame.
// Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/core/vek_internal.h"
#include "zel/application.h"

namespace {

// Times frames of one scene, each an "erase" followed by a "swap" sent to a render object. A small
// quad class is registered once on top of the 3D-object base, and its "ob3d_draw" method passes
// the quad's geometry to that base. Scene makes a matrix, a render object and the quads under one
// shared name, which is what ties them together. The two benchmarks run the same loop and differ
// only in that name and in the "drawthread" attribute.
constexpr int kEntries = 100;

struct Quad {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_rvx_gl_geometry *geometry;
};
void *g_class = nullptr;

void *quadNew(t_symbol *context) {
  auto *x = static_cast<Quad *>(rvx_object_alloc(g_class));
  x->ob3d = nullptr;
  x->geometry = rvx_gl_geometry_new();
  const float h = 0.1f;
  // Six vertices of three floats: two triangles that share the diagonal from (-0.1, -0.1) to (0.1,
  // 0.1), forming a square 0.2 wide.
  float p[18] = {-h, -h, 0, h, -h, 0, h, h, 0, -h, -h, 0, h, h, 0, -h, h, 0};
  float n[18] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  rvx_gl_geometry_build_from_data(x->geometry, 6, p, nullptr, n);
  rvx_ob3d_new(&x->ob, context);
  return x;
}
// The base is released first, while the geometry that quadDraw reads still exists.
void quadFree(Quad *x) {
  rvx_ob3d_free(&x->ob);
  rvx_gl_geometry_free(x->geometry);
}
void *quadDraw(Quad *x) { return (void *)(t_ptr_int)rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob); }

bool ready() {
  // The static keeps the first result, so a failed setup is not tried again and each benchmark
  // that asks is skipped.
  static bool ok = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-engine-window-bench-XXXXXX");
    m_obj_init();
    ext_main(nullptr);
    if (vekstatus_initgl() != KERR_NONE || rvx_gl_geometry_init() != KERR_NONE) return false;
    g_class = rvx_class_new(gensym("windowbench_quad"), vek::glMethod(quadNew), vek::glMethod(quadFree), sizeof(Quad),
                            (long)atomtype_defsym, 0L);
    if (!g_class) return false;
    // The offset tells the base where a Quad keeps its ob3d pointer, which quadDraw later reads.
    rvx_ob3d_setup(g_class, offsetof(Quad, ob3d), 0);
    rvx_class_addmethod(g_class, vek::glMethod(quadDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
    rvx_class_register(g_class);
    return true;
  }();
  return ok;
}

struct Scene {
  t_object *matrix = nullptr;
  t_object *render = nullptr;
  std::vector<t_object *> quads;

  Scene(const char *name, bool threaded) {
    t_rvx_matrix_info info;
    rvx_matrix_info_default(&info);
    info.dimcount = 2;
    info.dim[0] = 64;
    info.dim[1] = 48;
    matrix = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
    if (matrix) rvx_object_register(matrix, gensym(name));
    render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
    for (int i = 0; i < kEntries; ++i) quads.push_back(static_cast<t_object *>(rvx_object_new(gensym("windowbench_quad"), gensym(name))));
    if (render) object_attr_setlong(render, gensym("drawthread"), threaded ? 1 : 0);
  }
  // Quads go before the render object and the matrix whose name they were made with.
  ~Scene() {
    for (t_object *q : quads) object_free(q);
    if (render) object_free(render);
    if (matrix) object_free(matrix);
  }
  bool frame() {
    // Any non-null result counts as failure, and "swap" is not sent when "erase" has failed.
    return object_method(render, gensym("erase")) == nullptr && object_method(render, gensym("swap")) == nullptr;
  }
};

void runFrames(benchmark::State &state, const char *name, bool threaded) {
  if (!ready()) return state.SkipWithError("no engine");
  Scene scene(name, threaded);
  // The first threaded frame waits for the thread's first turn.
  if (!scene.render || !scene.frame()) return state.SkipWithError("no frame");
  for (auto _ : state)
    if (!scene.frame()) return state.SkipWithError("frame failed");
  state.counters["entries"] = kEntries;
}

void BM_FrameOf100DrawsUnthreaded(benchmark::State &state) { runFrames(state, "windowbench_plain", false); }
BENCHMARK(BM_FrameOf100DrawsUnthreaded)->Unit(benchmark::kMillisecond);

void BM_FrameOf100DrawsThroughTheDrawThread(benchmark::State &state) {
  runFrames(state, "windowbench_threaded", true);
}
BENCHMARK(BM_FrameOf100DrawsThroughTheDrawThread)->Unit(benchmark::kMillisecond);

}  // namespace
