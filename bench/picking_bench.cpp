// Picking costs: "raytest_closest" over 10,000 drawn clients with bounding
// boxes, and one mouse event dispatched to 100 mouse clients whose handler
// does nothing. Anchor: the picker ray-tests on every mouse event and
// reports on every frame. Targets: the ray test within 1 ms, the dispatch
// within 0.2 ms. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_gl.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace {

// The render object and the clients share this name; it is also the key by which the scene graph
// is found.
constexpr const char *kContext = "pickingbench_frame";
t_object *g_render = nullptr;
void *g_box_class = nullptr;
void *g_ui_class = nullptr;

// The object header comes first, so a Client pointer can also serve as a t_object pointer. The
// offset of the ob3d field is handed to rvx_ob3d_setup.
struct Client {
  t_object ob;
  t_rvx_ob3d *ob3d;
};

// The constructor is not told its class, so the class comes in as a template argument. It is the
// address of the global, read at each creation, because the class does not exist yet when the
// constructor is passed to rvx_class_new.
template <void **Class>
void *clientNew(t_symbol *context) {
  auto *x = static_cast<Client *>(rvx_object_alloc(*Class));
  if (x) rvx_ob3d_new(&x->ob, context ? context : gensym(""));
  return x;
}
void clientFree(Client *x) { rvx_ob3d_free(&x->ob); }
// Drawing is not what is measured.
void *clientDrawimmediate(Client *) { return nullptr; }
void *clientUi(Client *, void *, void *) { return nullptr; }

// The set-up runs once, on the first call, and its result is kept: a failure is not tried again,
// and both benchmarks then skip.
bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-picking-bench-XXXXXX");
    if (!g_render) return false;
    g_box_class = rvx_class_new(gensym("pickingbench_box"), vek::glMethod(clientNew<&g_box_class>),
                                vek::glMethod(clientFree), sizeof(Client), (long)atomtype_defsym, 0L);
    g_ui_class = rvx_class_new(gensym("pickingbench_ui"), vek::glMethod(clientNew<&g_ui_class>),
                               vek::glMethod(clientFree), sizeof(Client), (long)atomtype_defsym, 0L);
    if (!g_box_class || !g_ui_class) return false;
    // Both classes can be drawn, but the mouse handler is added to the second one alone. Methods
    // are added before the classes are registered.
    for (void *c : {g_box_class, g_ui_class}) {
      rvx_ob3d_setup(c, offsetof(Client, ob3d), 0);
      rvx_class_addmethod(c, vek::glMethod(clientDrawimmediate), "drawimmediate", RVX_METHOD_CANT, 0L);
    }
    rvx_class_addmethod(g_ui_class, vek::glMethod(clientUi), "ob3d_ui", RVX_METHOD_CANT, 0L);
    rvx_class_register(g_box_class);
    rvx_class_register(g_ui_class);
    return true;
  }();
  return ok;
}

void frame() {
  for (const char *step : {"erase", "draw", "swap"}) object_method(g_render, gensym(step));
}

// The caller owns the returned objects and must free them.
std::vector<t_object *> clients(const char *cls, int n) {
  std::vector<t_object *> out;
  for (int i = 0; i < n; ++i)
    out.push_back(static_cast<t_object *>(rvx_object_new(gensym(cls), gensym(kContext))));
  return out;
}

void BM_RaytestTenThousandBoxes(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  std::vector<t_object *> all = clients("pickingbench_box", 10000);
  // The boxes are written after this frame and no other is drawn before the loop, so drawing
  // cannot change them in between.
  frame();
  // Boxes in a 100 x 100 grid at growing depths: the ray down the middle
  // meets a few, and every box is tested.
  for (size_t i = 0; i < all.size(); ++i) {
    t_rvx_ob3d *r = rvx_ob3d_get_ob3d(all[i]);
    // For i = 5050 the centre is (0, 0, -3), and the box spans -0.6 to 0.6 in x and y, which takes
    // in the ray's 0.1. The neighbour at x = 1 starts at 0.4.
    const float x = (float)(i % 100) - 50, y = (float)(i / 100) - 50, z = -(float)(i % 7);
    const float box[6] = {x - 0.6f, y - 0.6f, z - 0.5f, x + 0.6f, y + 0.6f, z + 0.5f};
    for (int k = 0; k < 6; ++k) r->aabb[k] = box[k];
  }
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym(kContext));
  const float ray[6] = {0.1f, 0.1f, 10, 0.1f, 0.1f, -10};
  // One test ahead of the loop, so that a miss is reported as an error and not as a time. After
  // SkipWithError the loop body does not run, but the clients are still freed.
  if (!rvx_gl_scenegraph_raytest_closest(sg, ray)) state.SkipWithError("the ray met nothing");
  for (auto _ : state) benchmark::DoNotOptimize(rvx_gl_scenegraph_raytest_closest(sg, ray));
  // The render context outlives this benchmark, so its clients are removed before another one uses
  // it.
  for (t_object *x : all) object_free(x);
}
BENCHMARK(BM_RaytestTenThousandBoxes)->Unit(benchmark::kMicrosecond);

void BM_DispatchToHundredMouseClients(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  std::vector<t_object *> all = clients("pickingbench_ui", 100);
  frame();
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph(gensym(kContext));
  t_rvx_gl_mouse_record m{};
  // Each atom is given a type and a value before the first two are overwritten.
  for (t_atom &a : m.atoms) atom_setlong(&a, 0);
  atom_setlong(m.atoms, 32);
  atom_setlong(m.atoms + 1, 24);
  m.count = 8;
  m.message = gensym("mouse");
  m.scalefactor = 1;
  // The result is checked once here, since the timed loop ignores it.
  if (rvx_gl_scenegraph_do_ui(sg, &m, nullptr) != KERR_NONE) state.SkipWithError("no camera");
  for (auto _ : state) rvx_gl_scenegraph_do_ui(sg, &m, nullptr);
  for (t_object *x : all) object_free(x);
}
BENCHMARK(BM_DispatchToHundredMouseClients)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
