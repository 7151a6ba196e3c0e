// The CPU side of the 3D-object draw sequence: begin, preamble and end for
// one object whose class draws nothing, and a frame of 1,000 such objects
// lit by one light. Anchor: 1,000 objects in a 16.7 ms frame; goal: the
// sequence below 5 us an object (llvmpipe's raster time is not part of it,
// as nothing is drawn). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/application.h"

namespace {

struct Thing {
  t_object ob;
  t_rvx_ob3d *ob3d;
};

void *g_class = nullptr;
t_object *g_matrix = nullptr;
t_object *g_render = nullptr;

void *thingNew(t_symbol *context) {
  auto *x = static_cast<Thing *>(rvx_object_alloc(g_class));
  if (x) rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}
void thingFree(Thing *x) { rvx_ob3d_free(&x->ob); }
void *thingDraw(Thing *) { return nullptr; }

bool ready() {
  static bool ok = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-engine-draw-bench-XXXXXX");
    m_obj_init();
    ext_main(nullptr);
    if (vekstatus_initgl() != KERR_NONE || !rvx_gl_available()) return false;
    g_class = rvx_class_new(gensym("ob3dbench_drawn"), vek::glMethod(thingNew), vek::glMethod(thingFree),
                            sizeof(Thing), (long)atomtype_defsym, 0L);
    if (!g_class) return false;
    rvx_ob3d_setup(g_class, offsetof(Thing, ob3d), 0);
    rvx_class_addmethod(g_class, vek::glMethod(thingDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
    rvx_class_register(g_class);
    t_rvx_matrix_info info;
    rvx_matrix_info_default(&info);
    info.dimcount = 2;
    info.dim[0] = 64;
    info.dim[1] = 48;
    g_matrix = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
    if (!g_matrix) return false;
    rvx_object_register(g_matrix, gensym("ob3dbench_frame"));
    g_render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("ob3dbench_frame")));
    return g_render && object_method(g_render, gensym("setup")) == nullptr;
  }();
  return ok;
}

t_object *newThing() {
  auto *x = static_cast<t_object *>(rvx_object_new(gensym("ob3dbench_drawn"), gensym("ob3dbench_frame")));
  if (x) object_attr_setlong(x, gensym("lighting_enable"), 1);
  return x;
}

void BM_BeginPreambleEnd(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_object *x = newThing();
  object_method(g_render, gensym("draw"));  // hands the object its render object
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(x);
  for (auto _ : state) {
    ob3d_draw_begin(r, 0);
    ob3d_draw_end(r);
  }
  object_free(x);
}
BENCHMARK(BM_BeginPreambleEnd);

void BM_FrameOfThousandObjects(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  std::vector<t_object *> things;
  for (int i = 0; i < 1000; ++i) things.push_back(newThing());
  for (auto _ : state) {
    object_method(g_render, gensym("erase"));
    object_method(g_render, gensym("draw"));
  }
  for (t_object *x : things) object_free(x);
}
BENCHMARK(BM_FrameOfThousandObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
