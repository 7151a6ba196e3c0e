// One shadow capture, blur included, at "lo" (512 x 512) for 100 casting
// grid shapes, against drawing the same 100 shapes once in the normal pass.
// Anchor: a scene with one shadowing light stays interactive on llvmpipe
// at a small window size. Target (not checked here): the capture within
// twice one normal draw of its casters. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_gl.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/shapes/gridshape_internal.h"
#include "engine/scene/gl_light_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/application.h"

namespace {

constexpr const char *kContext = "shadowbench_frame";
constexpr int kShapes = 100;
t_object *g_render = nullptr;
t_object *g_light = nullptr;
std::vector<t_object *> g_shapes;

void setText(t_object *x, const char *name, const char *text) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, text);
  object_attr_setvalueof(x, gensym(name), n, a);
  if (a) sysmem_freeptr(a);
}

// Ten by ten spheres on the floor under a directional light, one frame
// drawn so that every shape is built.
bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-shadow-bench-XXXXXX");
    if (!g_render) return false;
    for (int i = 0; i < kShapes; ++i) {
      auto *s = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(kContext)));
      if (!s) return false;
      const std::string at = std::to_string(i % 10 - 4.5) + " 0.5 " + std::to_string(i / 10 - 4.5);
      setText(s, "position", at.c_str());
      setText(s, "scale", "0.4 0.4 0.4");
      setText(s, "lighting_enable", "1");
      g_shapes.push_back(s);
    }
    g_light = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_light"), gensym(kContext)));
    if (!g_light) return false;
    setText(g_light, "direction", "0.3 -1 0.2");
    setText(g_light, "shadowquality", "lo");
    for (const char *m : {"erase", "draw", "swap"}) object_method(g_render, gensym(m));
    return true;
  }();
  return ok;
}

void finish() { glFinish(); }

void BM_ShadowCaptureWithBlur100Shapes(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym(kContext));
  object_method(g_render, gensym("erase"));
  for (auto _ : state) {
    if (rvx_vek_light_capture_shadowmap(g_light, sg) != KERR_NONE) return state.SkipWithError("capture failed");
    finish();
  }
  object_method(g_render, gensym("swap"));
}
BENCHMARK(BM_ShadowCaptureWithBlur100Shapes)->Unit(benchmark::kMillisecond);

// The same shapes drawn once each, as the normal pass draws them.
void BM_NormalDraw100Shapes(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  object_method(g_render, gensym("erase"));
  for (auto _ : state) {
    for (t_object *s : g_shapes) object_method(s, gensym("draw"));
    finish();
  }
  object_method(g_render, gensym("swap"));
}
BENCHMARK(BM_NormalDraw100Shapes)->Unit(benchmark::kMillisecond);

}  // namespace
