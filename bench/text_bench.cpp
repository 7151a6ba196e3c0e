// The text object in "2d": a frame that draws a 1,000-character text whose
// layout is unchanged (its atlas and glyphs exist; each glyph's quad is
// handed to the shader again), and a frame whose 100-character text
// changes, so it is laid out again before it is drawn.
// Anchor: text objects show changing numbers every frame. Targets (not
// measured): the unchanged draw within 2 ms of CPU, the re-layout within
// 1 ms. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_gl.h"
#include "engine/core/vek_internal.h"
#include "engine/objects/text/gl_text_collect.h"
#include "zel/application.h"

namespace {

constexpr const char *kContext = "textbench_frame";
t_object *g_render = nullptr;

bool ready() {
  static bool ok = [] {
    g_render = zel_bench::startOffscreenRender(kContext, "/tmp/zel-text-bench-XXXXXX");
    return g_render != nullptr && rvx_gl_text_init() == KERR_NONE;
  }();
  return ok;
}

t_rvx_gl_text *newText(const std::string &words) {
  auto *x = static_cast<t_rvx_gl_text *>(rvx_object_new(gensym("rvx_gl_text"), gensym(kContext)));
  if (!x) return nullptr;
  t_atom a;
  atom_setsym(&a, gensym(words.c_str()));
  t_symbol *s = gensym("text");
  object_method(x, s, s, (void *)1, &a);
  return x;
}

void frame() {
  object_method(g_render, gensym("erase"));
  object_method(g_render, gensym("draw"));
}

// Words of the printable characters, n in all.
std::string words(size_t n, int seed) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += (i % 7 == 6) ? ' ' : (char)(33 + (i * 13 + seed) % 94);
  return s;
}

void BM_Draw1000CharactersUnchanged(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_text *x = newText(words(1000, 0));
  if (!x) return state.SkipWithError("no text object");
  frame();
  if (x->layout_dirty || !x->font) state.SkipWithError("the text was not laid out");
  for (auto _ : state) frame();
  if (x->layout_dirty) state.SkipWithError("the layout was made again");
  object_free(x);
}
BENCHMARK(BM_Draw1000CharactersUnchanged)->Unit(benchmark::kMillisecond);

void BM_Relayout100CharactersEachFrame(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no GL display");
  t_rvx_gl_text *x = newText(words(100, 0));
  if (!x) return state.SkipWithError("no text object");
  frame();
  // Texts of the same characters in other orders: the glyphs exist, only
  // the layout is new.
  const std::string texts[2] = {words(100, 0), words(100, 7)};
  t_symbol *s = gensym("text");
  long k = 0;
  for (auto _ : state) {
    t_atom a;
    atom_setsym(&a, gensym(texts[++k % 2].c_str()));
    object_method(x, s, s, (void *)1, &a);
    frame();
  }
  object_free(x);
}
BENCHMARK(BM_Relayout100CharactersEachFrame)->Unit(benchmark::kMillisecond);

}  // namespace
