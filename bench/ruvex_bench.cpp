// What the framework's services cost per frame: a row function over a
// 512 x 512 matrix on the row workers against one thread (the NURBS
// evaluation), and updating 10,000 animation nodes with look-at in chains
// of depth 4 (every GL object's node update).
// Targets: the workers at least 0.7 x the core count faster than one
// thread; the node updates within 2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "rvx/rvx.h"
#include "zel/zel.h"

namespace {

void ready() {
  static bool once = [] {
    obex_init();
    return true;
  }();
  (void)once;
}

// A few dozen floating operations a cell, about what a cubic patch costs.
void rowFn(void *, long, const long *dim, long planecount, const t_rvx_matrix_info *info, char *bp, long first) {
  for (long r = 0; r < dim[1]; ++r) {
    auto *row = reinterpret_cast<float *>(bp + r * info->dimstride[1]);
    float t = (float)(first + r) / 511.f;
    for (long c = 0; c < dim[0]; ++c) {
      float s = (float)c / 511.f, acc = 0;
      for (int k = 0; k < 16; ++k) acc += std::sin(s * k + t) * std::cos(t * k - s);
      for (long p = 0; p < planecount; ++p) row[c * planecount + p] = acc + (float)p;
    }
  }
}

void rowsOver512(benchmark::State &state, long flags) {
  ready();
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = gensym("float32");
  info.planecount = 3;
  info.dim[0] = info.dim[1] = 512;
  void *m = rvx_object_new(gensym("rvx_matrix"), &info);
  rvx_object_method(m, gensym("getinfo"), &info);
  char *bp = nullptr;
  rvx_object_method(m, gensym("getdata"), &bp);
  for (auto _ : state) {
    rvx_parallel_ndim_simplecalc1(rowFn, nullptr, 2, info.dim, info.planecount, &info, bp, flags);
    benchmark::DoNotOptimize(bp[0]);
  }
  state.counters["workers"] = flags ? 1 : (double)sysparallel_physical_processorcount();
  rvx_object_free(m);
}

void BM_RvxRowsOneThread(benchmark::State &state) { rowsOver512(state, RVX_PARALLEL_SERIAL); }
BENCHMARK(BM_RvxRowsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RvxRowsWorkers(benchmark::State &state) { rowsOver512(state, 0); }
BENCHMARK(BM_RvxRowsWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,500 chains of four; the roots move every frame and every node faces a
// point of its own, then each is updated and its world transform read.
void BM_RvxNodeUpdatesWithLookat(benchmark::State &state) {
  ready();
  constexpr int kChains = 2500, kDepth = 4;
  std::vector<void *> nodes;
  nodes.reserve(kChains * kDepth);
  t_symbol *s_update = gensym("update"), *s_position = gensym("position"), *s_world = gensym("worldtransform");
  for (int c = 0; c < kChains; ++c) {
    t_symbol *parent = nullptr;
    for (int d = 0; d < kDepth; ++d) {
      void *n = rvx_object_new(gensym("rvx_anim_node"));
      if (parent) rvx_attr_setsym(n, gensym("anim"), parent);
      const float at[3] = {(float)c, 1.f, -5.f}, pos[3] = {0, (float)d, 1};
      rvx_attr_setfloat_array(n, s_position, 3, pos);
      rvx_attr_setfloat_array(n, gensym("lookat"), 3, at);
      rvx_attr_setlong(n, gensym("locklook"), 1);
      parent = rvx_attr_getsym(n, gensym("name"));
      nodes.push_back(n);
    }
  }
  float frame = 0, world[16];
  for (auto _ : state) {
    frame += 0.01f;
    for (int c = 0; c < kChains; ++c) {
      const float pos[3] = {std::sin(frame), 0, 1};
      rvx_attr_setfloat_array(nodes[c * kDepth], s_position, 3, pos);
    }
    for (void *n : nodes) {
      rvx_object_method(n, s_update, (void *)1);
      rvx_attr_getfloat_array(n, s_world, 16, world);
    }
    benchmark::DoNotOptimize(world);
  }
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) rvx_object_free(*it);
}
BENCHMARK(BM_RvxNodeUpdatesWithLookat)->Unit(benchmark::kMillisecond);

}  // namespace
