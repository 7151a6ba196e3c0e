// A "basic3d" stroke of 1,000 points at 20 segments with colour and width
// varying along it, sampled and emitted as the sketch replays its list.
// Anchor: strokes are rebuilt with the sketch whenever its list changes.
// Target: the stroke within 5 ms (the replay of this list is nearly all
// stroke). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_gl.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/sketch/sketch_internal.h"
#include "engine/scene/scenegraph_internal.h"
#include "zel/application.h"

namespace {

constexpr const char *kContext = "strokebench_frame";
t_object *g_render = nullptr;

bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-stroke-bench-XXXXXX");
    return g_render != nullptr;
  }();
  return ok;
}

void send(t_rvx_gl_sketch *x, const char *selector, t_symbol *word, std::vector<float> values) {
  std::vector<t_atom> atoms;
  if (word) {
    atoms.emplace_back();
    atom_setsym(&atoms.back(), word);
  }
  for (float v : values) {
    atoms.emplace_back();
    atom_setfloat(&atoms.back(), v);
  }
  object_method_typed(x, gensym(selector), (long)atoms.size(), atoms.data(), nullptr);
}

void BM_Basic3dStrokeOf1000Points(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  auto *x = static_cast<t_rvx_gl_sketch *>(rvx_object_new(gensym("rvx_gl_sketch"), gensym(kContext)));
  if (!x) return state.SkipWithError("no sketch");
  send(x, "beginstroke", gensym("basic3d"), {});
  for (int i = 0; i < 1000; ++i) {
    const float t = (float)i / 1000;
    send(x, "strokepoint", nullptr, {std::cos(t * 20) * t, std::sin(t * 20) * t, t - 0.5f});
    if (i == 1) {
      send(x, "strokeparam", gensym("color"), {1, 0, 0, 1});
      send(x, "strokeparam", gensym("scale"), {0.05f});
    }
    if (i == 998) {
      send(x, "strokeparam", gensym("color"), {0, 0, 1, 1});
      send(x, "strokeparam", gensym("scale"), {0.01f});
    }
  }
  send(x, "endstroke", nullptr, {});
  object_method(g_render, gensym("erase"));
  object_method(g_render, gensym("draw"));
  t_atom a[2];
  atom_setlong(a, 0);
  atom_setlong(a + 1, 1);
  for (auto _ : state) {
    object_method_typed(x, gensym("cmd_enable"), 2, a, nullptr);
    object_method(g_render, gensym("erase"));
    object_method(g_render, gensym("draw"));
  }
  if (linklist_getsize(x->state.geometry_list) != 1) state.SkipWithError("the stroke drew no ribbon");
  object_free(x);
}
BENCHMARK(BM_Basic3dStrokeOf1000Points)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
