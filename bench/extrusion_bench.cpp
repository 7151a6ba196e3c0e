// The extrusion engine's costs as a path animated every frame pays them: it
// is extruded again at every change. A 20-point closed contour swept along
// 1,000 points with edge normals and caps, with the angle join and with the
// raw join, each taken as a geometry; one 100-point concave cap; a tube of
// 200 samples with round joins, edge normals and cylinder texture
// coordinates; a 30-point star swept along 200 samples with cut joins.
// Targets: the angle-join sweep within 20 ms, the cap within 0.5 ms, the
// round tube and the cut star within 10 ms each. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/path/extrusion_caps_internal.h"
#include "engine/objects/path/extrusion_internal.h"

namespace {

constexpr int kContour = 20;
constexpr int kPoints = 1000;
constexpr int kCapPoints = 100;

t_rvx_gl_context *engineContext() {
  static t_rvx_gl_context *ctx = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-extrusion-bench-XXXXXX");
    ext_main(nullptr);
    if (!rvx_gl_available() || vekstatus_initgl() != KERR_NONE) return static_cast<t_rvx_gl_context *>(nullptr);
    return rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 64, 48, 0);
  }();
  if (ctx) rvx_gl_set_context(ctx);
  return ctx;
}

struct Sweep {
  double contour[kContour][2], normals[kContour][2];
  std::vector<double> points;  // kPoints x 3, a helix
  Sweep() {
    for (int k = 0; k < kContour; ++k) {
      const double a = 2 * M_PI * k / kContour;
      normals[k][0] = std::cos(a), normals[k][1] = std::sin(a);
      contour[k][0] = 0.1 * normals[k][0], contour[k][1] = 0.1 * normals[k][1];
    }
    for (int i = 0; i < kPoints; ++i) {
      const double t = i * 0.05;
      points.insert(points.end(), {std::cos(t), std::sin(t), 0.01 * i});
    }
  }
  const double (*path() const)[3] { return reinterpret_cast<const double(*)[3]>(points.data()); }
};

void sweep(benchmark::State &state, int32_t join) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  rvx_gl_state_begin(s);
  const Sweep w;
  gleSetJoinStyle(join | TUBE_JN_CAP | TUBE_NORM_EDGE | TUBE_CONTOUR_CLOSED);
  long vertices = 0;
  for (auto _ : state) {
    gleSuperExtrusion(kContour, w.contour, w.normals, nullptr, kPoints, w.path(), nullptr, nullptr);
    t_rvx_gl_geometry *g = rvx_gl_indexed_tristrip_getgeometry();
    vertices = g ? (long)g->count : 0;
    rvx_gl_geometry_free(g);
  }
  if (vertices == 0) state.SkipWithError("the sweep drew nothing");
  state.counters["vertices"] = (double)vertices;
  rvx_gl_state_end();
  rvx_gl_state_destroy(s);
}

void BM_AngleJoinSweep20x1000(benchmark::State &state) { sweep(state, TUBE_JN_ANGLE); }
BENCHMARK(BM_AngleJoinSweep20x1000)->Unit(benchmark::kMillisecond);

void BM_RawJoinSweep20x1000(benchmark::State &state) { sweep(state, TUBE_JN_RAW); }
BENCHMARK(BM_RawJoinSweep20x1000)->Unit(benchmark::kMillisecond);

// A 50-pointed star of 100 points.
void BM_ConcaveCap100(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  rvx_gl_state_begin(s);
  double star[kCapPoints][2];
  for (int k = 0; k < kCapPoints; ++k) {
    const double a = 2 * M_PI * k / kCapPoints, r = k % 2 ? 0.5 : 1.0;
    star[k][0] = r * std::cos(a), star[k][1] = r * std::sin(a);
  }
  long vertices = 0;
  for (auto _ : state) {
    rvx_gl_indexed_tristrip_begin();
    draw_raw_style_end_cap(kCapPoints, star, 1, 0);
    t_rvx_gl_geometry *g = rvx_gl_indexed_tristrip_getgeometry();
    vertices = g ? (long)g->count : 0;
    rvx_gl_geometry_free(g);
  }
  if (vertices < kCapPoints) state.SkipWithError("the cap drew too little");
  rvx_gl_state_end();
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_ConcaveCap100)->Unit(benchmark::kMicrosecond);

// A wavy line of n samples: every join bends.
std::vector<double> wave(int n) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {i * 0.05, 0.3 * std::sin(i * 0.4), 0.2 * std::cos(i * 0.3)});
  return p;
}

void BM_RoundTube200Textured(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  rvx_gl_state_begin(s);
  const std::vector<double> points = wave(200);
  gleSetJoinStyle(TUBE_JN_ROUND | TUBE_JN_CAP | TUBE_NORM_EDGE);
  gleTextureMode(3 | 0x10000);
  long vertices = 0;
  for (auto _ : state) {
    gen_polycone(200, reinterpret_cast<const double(*)[3]>(points.data()), nullptr, nullptr, 0.05);
    t_rvx_gl_geometry *g = rvx_gl_indexed_tristrip_getgeometry();
    vertices = g ? (long)g->count : 0;
    rvx_gl_geometry_free(g);
  }
  gleTextureMode(0);
  if (vertices == 0) state.SkipWithError("the tube drew nothing");
  state.counters["vertices"] = (double)vertices;
  rvx_gl_state_end();
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_RoundTube200Textured)->Unit(benchmark::kMillisecond);

void BM_CutStar30Along200(benchmark::State &state) {
  if (!engineContext()) return state.SkipWithError("no GL display");
  t_rvx_gl_state *s = rvx_gl_state_create(nullptr);
  rvx_gl_state_begin(s);
  double star[30][2], normals[30][2];
  for (int k = 0; k < 30; ++k) {
    const double a = 2 * M_PI * k / 30, r = k % 2 ? 0.05 : 0.1;
    star[k][0] = r * std::cos(a), star[k][1] = r * std::sin(a);
    normals[k][0] = std::cos(a), normals[k][1] = std::sin(a);
  }
  const std::vector<double> points = wave(200);
  gleSetJoinStyle(TUBE_JN_CUT | TUBE_JN_CAP | TUBE_NORM_FACET | TUBE_CONTOUR_CLOSED);
  long vertices = 0;
  for (auto _ : state) {
    gleSuperExtrusion(30, star, normals, nullptr, 200, reinterpret_cast<const double(*)[3]>(points.data()), nullptr,
                      nullptr);
    t_rvx_gl_geometry *g = rvx_gl_indexed_tristrip_getgeometry();
    vertices = g ? (long)g->count : 0;
    rvx_gl_geometry_free(g);
  }
  if (vertices == 0) state.SkipWithError("the star drew nothing");
  state.counters["vertices"] = (double)vertices;
  rvx_gl_state_end();
  rvx_gl_state_destroy(s);
}
BENCHMARK(BM_CutStar30Along200)->Unit(benchmark::kMillisecond);

}  // namespace
