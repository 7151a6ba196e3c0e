// The sketch's two costs: a replay of 10,000 mixed commands (lines,
// points, quads and 100 spheres) into geometry, and the draw of the same
// sketch unchanged. Anchor: patches rebuild sketches from scratch each
// frame ("reset" and a burst of commands), measured here as well.
// Targets: the replay within 10 ms; the unchanged draw builds nothing (the
// replay counter must not move; the benchmark fails if it does) and issues
// one draw call per draw item. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_gl.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/sketch/sketch_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/application.h"

namespace {

constexpr const char *kContext = "sketchbench_frame";
t_object *g_render = nullptr;

bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-sketch-bench-XXXXXX");
    return g_render != nullptr;
  }();
  return ok;
}

void send(t_rvx_gl_sketch *x, const char *selector, std::vector<float> values) {
  std::vector<t_atom> atoms(values.size());
  for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&atoms[i], values[i]);
  object_method_typed(x, gensym(selector), (long)atoms.size(), atoms.data(), nullptr);
}

// 10,000 commands: of every 100, one sphere and 33 each of lines, points
// and quads.
void burst(t_rvx_gl_sketch *x) {
  send(x, "shapeslice", {12, 8});
  for (int i = 0; i < 10000; ++i) {
    const float f = (float)(i % 97) * 0.01f;
    switch (i % 100 == 0 ? 3 : i % 3) {
      case 0: send(x, "line", {f, 0.01f, 0}); break;
      case 1: send(x, "point", {f, -f, 0}); break;
      case 2: send(x, "quad", {f, 0, 0, f + 0.01f, 0, 0, f + 0.01f, 0.01f, 0, f, 0.01f, 0}); break;
      default: send(x, "sphere", {0.05f}); break;
    }
  }
}

void draw() {
  object_method(g_render, gensym("erase"));
  object_method(g_render, gensym("draw"));
}

t_rvx_gl_sketch *newSketch() {
  return static_cast<t_rvx_gl_sketch *>(rvx_object_new(gensym("rvx_gl_sketch"), gensym(kContext)));
}

void BM_Replay10000Commands(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_sketch *x = newSketch();
  if (!x) return state.SkipWithError("no sketch");
  burst(x);
  draw();
  for (auto _ : state) {
    // Any edit raises the rebuild flag; the draw replays the whole list.
    t_atom a[2];
    atom_setlong(a, 0);
    atom_setlong(a + 1, 1);
    object_method_typed(x, gensym("cmd_enable"), 2, a, nullptr);
    draw();
  }
  state.counters["items"] = (double)linklist_getsize(x->state.geometry_list);
  object_free(x);
}
BENCHMARK(BM_Replay10000Commands)->Unit(benchmark::kMillisecond);

void BM_DrawUnchanged10000Commands(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_sketch *x = newSketch();
  if (!x) return state.SkipWithError("no sketch");
  burst(x);
  draw();
  const int64_t replays = x->replays;
  for (auto _ : state) draw();
  if (x->replays != replays) state.SkipWithError("an unchanged sketch was replayed");
  state.counters["items"] = (double)linklist_getsize(x->state.geometry_list);
  object_free(x);
}
BENCHMARK(BM_DrawUnchanged10000Commands)->Unit(benchmark::kMillisecond);

// The anchor: "reset" and the whole burst again, then the draw.
void BM_ResetBurstAndDraw(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_sketch *x = newSketch();
  if (!x) return state.SkipWithError("no sketch");
  for (auto _ : state) {
    object_method_typed(x, gensym("reset"), 0, nullptr, nullptr);
    burst(x);
    draw();
  }
  object_free(x);
}
BENCHMARK(BM_ResetBurstAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
