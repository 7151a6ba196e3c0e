// Normals of a 200 x 200 grid, welded tangents of 100,000 vertices that
// share their positions six at a time, and a mesh drawn with automatic
// normals from a 100 x 100 geometry matrix sent anew every frame. Anchor:
// patches that deform a grid every frame at 60 Hz. Goals: grid normals
// below 2 ms, welded tangents below 60 ms (the sort keeps the weld from
// comparing all pairs). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_mesh_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/shading/shading_neighbours_internal.h"
#include "rvx/rvx_global.h"

namespace {

t_rvx_gl_context *engineContext() {
  static t_rvx_gl_context *ctx = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-engine-normals-bench-XXXXXX");
    ext_main(nullptr);
    if (!rvx_gl_available() || vekstatus_initgl() != KERR_NONE || rvx_gl_mesh_init() != KERR_NONE)
      return static_cast<t_rvx_gl_context *>(nullptr);
    return rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  }();
  if (ctx) rvx_gl_set_context(ctx);
  return ctx;
}

// A wavy grid of side x side vertices, planes per cell (3 or 12).
t_object *waveMatrix(long side, long planes, float phase) {
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.planecount = planes;
  info.dimcount = 2;
  info.dim[0] = info.dim[1] = side;
  info.flags = RVX_MATRIX_FLAG_PACKED;
  auto *m = static_cast<t_object *>(rvx_object_new(gensym("rvx_matrix"), &info));
  char *data = nullptr;
  object_method(m, _rvx_sym_getdata, &data);
  auto *f = reinterpret_cast<float *>(data);
  for (long r = 0; r < side; ++r)
    for (long c = 0; c < side; ++c) {
      float *cell = f + (r * side + c) * planes;
      const float x = (float)c / (float)(side - 1) - 0.5f, y = (float)r / (float)(side - 1) - 0.5f;
      cell[0] = x;
      cell[1] = y;
      cell[2] = 0.1f * std::sin(10.f * x + phase) * std::cos(10.f * y);
      for (long p = 3; p < planes; ++p) cell[p] = p == 3 ? x + 0.5f : p == 4 ? y + 0.5f : 1.f;
    }
  return m;
}

void BM_GridNormals(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  const long side = state.range(0);
  t_object *m = waveMatrix(side, 3, 0.f);
  t_rvx_gl_geometry *g = rvx_gl_geometry_new();
  rvx_gl_geometry_rvx_matrix(g, m, 0);
  rvx_gl_geometry_make_triangle_grid(g, side, side);
  for (auto _ : state) rvx_gl_geometry_calc_normals(g);
  rvx_gl_geometry_free(g);
  object_free(m);
}
BENCHMARK(BM_GridNormals)->Arg(200)->Unit(benchmark::kMillisecond);

// A grid's triangles as a plain list: each inner position is shared by six
// vertices, whose tangents the weld joins.
void BM_SmoothTangents(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  const long side = 130;
  std::vector<float> p, t;
  auto corner = [&](long c, long r) {
    const float x = (float)c / (float)(side - 1), y = (float)r / (float)(side - 1);
    p.insert(p.end(), {x, y, 0.2f * std::sin(6.f * x) * std::cos(6.f * y)});
    t.insert(t.end(), {x, y});
  };
  for (long r = 0; r + 1 < side; ++r)
    for (long c = 0; c + 1 < side; ++c) {
      corner(c, r), corner(c + 1, r), corner(c + 1, r + 1);
      corner(c, r), corner(c + 1, r + 1), corner(c, r + 1);
    }
  t_rvx_gl_geometry *g = rvx_gl_geometry_new();
  rvx_gl_geometry_build_from_data(g, (long)(p.size() / 3), p.data(), t.data(), nullptr);
  for (auto _ : state) rvx_gl_geometry_calc_tangents(g, 1);
  state.counters["vertices"] = (double)(p.size() / 3);
  rvx_gl_geometry_free(g);
}
BENCHMARK(BM_SmoothTangents)->Unit(benchmark::kMillisecond);

// One frame of a render object whose mesh gets a new deformed grid with
// automatic normals on.
void BM_MeshResendWithAutoNormals(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  rvx_gl_set_context(nullptr);
  t_symbol *name = gensym("engine_normals_bench");
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.dimcount = 2;
  info.dim[0] = 64;
  info.dim[1] = 48;
  auto *frame = static_cast<t_object *>(rvx_object_register(rvx_object_new(gensym("rvx_matrix"), &info), name));
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), name));
  if (!render || object_method(render, gensym("setup"))) {
    if (render) object_free(render);
    object_free(frame);
    return state.SkipWithError("no render context");
  }
  t_object *mesh = rvx_gl_mesh_new(name);
  object_attr_setlong(mesh, gensym("auto_normals"), 1);
  std::vector<t_object *> frames;
  for (int i = 0; i < 8; ++i) frames.push_back(waveMatrix(100, 12, (float)i));
  long n = 0;
  for (auto _ : state) {
    t_atom a;
    atom_setobj(&a, frames[(size_t)(n++ % 8)]);
    rvx_gl_mesh_rvx_matrix(mesh, gensym("vertex_matrix"), 1, &a);
    object_method(render, gensym("erase"));
    object_method(render, gensym("swap"));
  }
  rvx_gl_mesh_free(mesh);
  for (t_object *m : frames) object_free(m);
  object_free(render);
  object_free(frame);
  engineContext();
}
BENCHMARK(BM_MeshResendWithAutoNormals)->Unit(benchmark::kMillisecond);

}  // namespace
