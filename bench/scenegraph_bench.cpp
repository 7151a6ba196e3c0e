// The scene graph's own share of a frame: set-up plus draw of a render's
// scene graph with 1,000 clients whose draw does nothing, with and without
// a layer change (and so a sort) each frame, and enter and leave of 10,000
// clients. Anchor: a 60 Hz frame has 16.7 ms for everything; goals: below
// 0.2 ms a frame for 1,000 clients without a sort, below 1 ms with one.
// Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/application.h"

namespace {

struct Client {
  t_object ob;
  t_rvx_ob3d *ob3d;
};

void *g_class = nullptr;
t_object *g_matrix = nullptr;
t_object *g_render = nullptr;
t_symbol *g_name = nullptr;

void *clientNew(t_symbol *context) {
  auto *x = static_cast<Client *>(rvx_object_alloc(g_class));
  if (x) rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}
void clientFree(Client *x) { rvx_ob3d_free(&x->ob); }
// Replaces the base's draw: the frame measures the scene graph alone.
void *clientDrawimmediate(Client *) { return nullptr; }

bool ready() {
  static bool ok = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-scenegraph-bench-XXXXXX");
    m_obj_init();
    ext_main(nullptr);
    if (vekstatus_initgl() != KERR_NONE || !rvx_gl_available()) return false;
    g_class = rvx_class_new(gensym("scenegraphbench_client"), vek::glMethod(clientNew), vek::glMethod(clientFree),
                            sizeof(Client), (long)atomtype_defsym, 0L);
    if (!g_class) return false;
    rvx_ob3d_setup(g_class, offsetof(Client, ob3d), 0);
    rvx_class_addmethod(g_class, vek::glMethod(clientDrawimmediate), "drawimmediate", RVX_METHOD_CANT, 0L);
    rvx_class_register(g_class);
    t_rvx_matrix_info info;
    rvx_matrix_info_default(&info);
    info.dimcount = 2;
    info.dim[0] = 64;
    info.dim[1] = 48;
    g_matrix = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
    if (!g_matrix) return false;
    g_name = gensym("scenegraphbench_frame");
    rvx_object_register(g_matrix, g_name);
    g_render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), g_name));
    return g_render && object_method(g_render, gensym("setup")) == nullptr &&
           object_method(g_render, gensym("draw")) == nullptr;
  }();
  return ok;
}

std::vector<t_object *> clients(int n, const char *context) {
  std::vector<t_object *> out;
  for (int i = 0; i < n; ++i)
    out.push_back(static_cast<t_object *>(rvx_object_new(gensym("scenegraphbench_client"), gensym(context))));
  return out;
}

void frame(t_rvx_gl_scenegraph *sg, t_atom_long *dim) {
  rvx_gl_scenegraph_setup(sg, g_render, dim, 0);
  rvx_gl_scenegraph_draw(sg, g_render, g_name, dim, 0, 0);
}

void BM_FrameOfThousandClients(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  std::vector<t_object *> all = clients(1000, g_name->s_name);
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(g_name);
  object_method(g_render, gensym("setup"));
  t_atom_long dim[2] = {64, 48};
  const bool sorting = state.range(0) != 0;
  long layer = 0;
  for (auto _ : state) {
    if (sorting) object_attr_setlong(all[(size_t)(layer % 1000)], gensym("layer"), ++layer % 7);
    frame(sg, dim);
  }
  for (t_object *x : all) object_free(x);
}
BENCHMARK(BM_FrameOfThousandClients)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EnterAndLeaveTenThousandClients(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  std::vector<t_object *> all = clients(10000, "");
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym("scenegraphbench_lists"));
  // An owner keeps it while it is emptied.
  rvx_gl_scenegraph_prepare(sg, g_render, gensym("scenegraphbench_lists"));
  std::vector<t_rvx_ob3d *> records;
  for (t_object *x : all) records.push_back(rvx_ob3d_get_ob3d(x));
  for (auto _ : state) {
    for (t_rvx_ob3d *r : records) rvx_gl_scenegraph_enter(r, &sg);
    for (t_rvx_ob3d *r : records) rvx_gl_scenegraph_leave(r, &sg);
  }
  rvx_gl_scenegraph_close(sg);
  for (t_object *x : all) object_free(x);
}
BENCHMARK(BM_EnterAndLeaveTenThousandClients)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
