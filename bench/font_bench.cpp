// The font engine over host fonts: Advance and BBox of a 10,000-character
// text whose glyphs exist, laying that text out at line length 500, and
// making the glyphs of the 95 printable ASCII characters the first time.
// Anchor: a text object lays its text out again whenever it changes, often
// every frame. Targets: the measurements within 2 ms, the layout within
// 10 ms, the first-use glyphs within 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "engine/objects/text/FTFont.h"
#include "engine/objects/text/FTSimpleLayout.h"
#include "zel/host/jgraphics.h"
#include "zel/zel.h"

namespace {

// The text object's default "fontsize": faces made without a target size
// their glyph image for it, so glyphs are laid out whole at this size.
constexpr unsigned kSize = 9;

// A glyph of the host's measures that draws nothing.
class MeasuredGlyph : public vek::FTGlyph {
 public:
  explicit MeasuredGlyph(vek::FT_GlyphSlot slot) : vek::FTGlyph(new vek::FTGlyphImpl(slot)) {}
  const vek::FTPoint &Render(const vek::FTPoint &, int) override { return impl_->Advance(); }
};

class MeasuredFont : public vek::FTFont {
 public:
  explicit MeasuredFont(const char *family) : vek::FTFont(family) {}
  vek::FTGlyph *MakeGlyph(vek::FT_GlyphSlot slot) override { return new MeasuredGlyph(slot); }
};

void start() {
  static const bool started = [] {
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-font-bench-XXXXXX");
    jgraphics_init();
    return true;
  }();
  (void)started;
}

// Words of the printable characters, 10,000 in all.
std::string text() {
  std::string s;
  for (int i = 0; s.size() < 10000; ++i) s += (i % 7 == 6) ? ' ' : (char)(33 + (i * 13) % 94);
  return s;
}

std::string printable() {
  std::string s;
  for (char c = 32; c < 127; ++c) s += c;
  return s;
}

void BM_FontAdvance(benchmark::State &state) {
  start();
  MeasuredFont font("Liberation Sans");
  font.FaceSize(kSize);
  const std::string t = text();
  font.Advance(t.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(font.Advance(t.c_str()));
}
BENCHMARK(BM_FontAdvance)->Unit(benchmark::kMillisecond);

void BM_FontBBox(benchmark::State &state) {
  start();
  MeasuredFont font("Liberation Sans");
  font.FaceSize(kSize);
  const std::string t = text();
  font.BBox(t.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(font.BBox(t.c_str()));
}
BENCHMARK(BM_FontBBox)->Unit(benchmark::kMillisecond);

void BM_LayoutAtLineLength500(benchmark::State &state) {
  start();
  MeasuredFont font("Liberation Sans");
  font.FaceSize(kSize);
  vek::FTSimpleLayout layout;
  layout.SetFont(&font);
  layout.SetLineLength(500);
  const std::string t = text();
  layout.Render(t.c_str());
  for (auto _ : state) layout.Render(t.c_str());
}
BENCHMARK(BM_LayoutAtLineLength500)->Unit(benchmark::kMillisecond);

void BM_FirstUseOfThePrintableGlyphs(benchmark::State &state) {
  start();
  MeasuredFont font("Liberation Sans");
  const std::string p = printable();
  for (auto _ : state) {
    font.FaceSize(kSize);  // drops every glyph
    benchmark::DoNotOptimize(font.Advance(p.c_str()));
  }
}
BENCHMARK(BM_FirstUseOfThePrintableGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
