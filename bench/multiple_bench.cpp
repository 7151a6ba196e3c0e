// The multiple object's per-frame CPU work for 10,000 instances (a 100 x 100
// grid) of a small plane with position, scale and colour inputs: without
// texture groups and an unchanged count, and with 16 texture groups after a
// change of count on every frame (the sort, the grouping and the records
// made again). The draw calls themselves are left out (llvmpipe's raster
// time is not the multiple's).
// Anchor: instancing exists so that thousands of instances cost one draw
// call. Targets: 10,000 instances within 1 ms of CPU per frame without a
// change of count, and one instanced draw call per group: the
// "instanced_calls" counter (per frame) must read 1 and 16. Run under
// xvfb-run.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_gl.h"
#include "engine/core/drawcalls_testing.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/scene/gl_multiple_internal.h"

namespace {

constexpr const char *kContext = "multiplebench_frame";
t_object *g_render = nullptr;

bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-multiple-bench-XXXXXX");
    return g_render != nullptr;
  }();
  return ok;
}

// A registered float32 or char matrix of w x h cells, value f(cell, plane).
template <typename F>
t_object *gridMatrix(const std::string &name, t_symbol *type, long planes, long w, long h, F f) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = type;
  info.planecount = planes;
  info.dimcount = 2;
  info.dim[0] = w;
  info.dim[1] = h;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  if (!m) return nullptr;
  object_method(m, _rvx_sym_getinfo, &info);
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      char *cell = data + y * info.dimstride[1] + x * info.dimstride[0];
      for (long p = 0; p < planes; ++p) {
        if (type == _rvx_sym_char)
          reinterpret_cast<unsigned char *>(cell)[p] = (unsigned char)f(y * w + x, p);
        else
          reinterpret_cast<float *>(cell)[p] = (float)f(y * w + x, p);
      }
    }
  return static_cast<t_object *>(rvx_object_register(m, gensym(name.c_str())));
}

void input(t_rvx_gl_multiple *x, const char *message, const std::string &name) {
  t_atom a;
  atom_setsym(&a, gensym(name.c_str()));
  rvx_gl_multiple_rvx_matrix(x, gensym(message), 1, &a);
}

struct Setup {
  t_object *plane = nullptr;
  t_rvx_gl_multiple *multiple = nullptr;
  std::vector<t_object *> matrices;
  ~Setup() {
    if (multiple) object_free(multiple);
    if (plane) object_free(plane);
    for (t_object *m : matrices) object_free(m);
  }
  // Position, scale and colour inputs of w x h cells, and keys of groups
  // texture values when groups is above 0.
  void inputs(const std::string &tag, long w, long h, long groups) {
    const std::string p = "multiplebench_p" + tag, s = "multiplebench_s" + tag, c = "multiplebench_c" + tag,
                      k = "multiplebench_k" + tag;
    matrices.push_back(gridMatrix(p, _rvx_sym_float32, 3, w, h, [w, h](long i, long pl) {
      return pl == 0 ? (double)(i % w) / w - 0.5 : pl == 1 ? (double)(i / w) / h - 0.5 : 0;
    }));
    matrices.push_back(gridMatrix(s, _rvx_sym_float32, 3, w, h, [](long, long) { return 0.004; }));
    matrices.push_back(
        gridMatrix(c, _rvx_sym_float32, 4, w, h, [](long i, long pl) { return pl == 3 ? 1 : (i % 7) / 7.0; }));
    input(multiple, "position_matrix", p);
    input(multiple, "scale_matrix", s);
    input(multiple, "color_matrix", c);
    if (groups > 0) {
      matrices.push_back(gridMatrix(k, _rvx_sym_char, 1, w, h, [groups](long i, long) { return i % groups; }));
      input(multiple, "texture_matrix", k);
    }
  }
  bool make(long groups) {
    plane = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_gridshape"), gensym(kContext)));
    multiple = static_cast<t_rvx_gl_multiple *>(rvx_object_new(gensym("rvx_gl_multiple"), gensym(kContext)));
    if (!plane || !multiple) return false;
    long n = 0;
    t_atom *a = nullptr;
    atom_setparse(&n, &a, "plane");
    object_attr_setvalueof(plane, gensym("shape"), n, a);
    sysmem_freeptr(a);
    n = 0;
    a = nullptr;
    object_attr_setlong(plane, gensym("automatic"), 0);
    rvx_object_register(plane, gensym("multiplebench_plane"));
    object_attr_setsym(multiple, gensym("targetname"), gensym("multiplebench_plane"));
    atom_setparse(&n, &a, groups > 0 ? "position scale color texture" : "position scale color");
    object_attr_setvalueof(multiple, gensym("glparams"), n, a);
    sysmem_freeptr(a);
    inputs("a", 100, 100, groups);
    // One frame makes the plane's geometry and the multiple's arrays.
    object_method(g_render, gensym("erase"));
    object_method(g_render, gensym("draw"));
    return true;
  }
};

long instancedCalls(const std::vector<vek::geometry::DrawCall> &calls) {
  long n = 0;
  for (const auto &c : calls) n += c.instances > 0;
  return n;
}

void BM_TenThousandInstancesUnchanged(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  Setup s;
  if (!s.make(0)) return state.SkipWithError("no multiple");
  std::vector<vek::geometry::DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  vek::geometry::skip_gl = true;
  long frames = 0;
  for (auto _ : state) {
    rvx_gl_multiple_draw(s.multiple);
    ++frames;
  }
  vek::geometry::skip_gl = false;
  vek::geometry::draw_calls = nullptr;
  state.counters["instanced_calls"] = frames ? (double)instancedCalls(calls) / (double)frames : 0;
  if (s.multiple->count != 10000 || s.multiple->numattribs != 3 || !s.multiple->colors)
    state.SkipWithError("not 10,000 instances with position, scale and colour");
}
BENCHMARK(BM_TenThousandInstancesUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TenThousandInstancesSixteenGroupsAfterACountChange(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  Setup s;
  if (!s.make(16)) return state.SkipWithError("no multiple");
  s.inputs("b", 100, 99, 16);
  std::vector<vek::geometry::DrawCall> calls;
  vek::geometry::draw_calls = &calls;
  vek::geometry::skip_gl = true;
  long frames = 0;
  bool big = true;
  for (auto _ : state) {
    state.PauseTiming();
    input(s.multiple, "position_matrix", big ? "multiplebench_pa" : "multiplebench_pb");
    input(s.multiple, "scale_matrix", big ? "multiplebench_sa" : "multiplebench_sb");
    input(s.multiple, "color_matrix", big ? "multiplebench_ca" : "multiplebench_cb");
    input(s.multiple, "texture_matrix", big ? "multiplebench_ka" : "multiplebench_kb");
    big = !big;
    state.ResumeTiming();
    rvx_gl_multiple_draw(s.multiple);
    ++frames;
  }
  vek::geometry::skip_gl = false;
  vek::geometry::draw_calls = nullptr;
  state.counters["instanced_calls"] = frames ? (double)instancedCalls(calls) / (double)frames : 0;
  if (s.multiple->lists->groups.size() != 16) state.SkipWithError("not 16 texture groups");
}
BENCHMARK(BM_TenThousandInstancesSixteenGroupsAfterACountChange)->Unit(benchmark::kMicrosecond);

}  // namespace
