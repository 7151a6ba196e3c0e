// Text layout against the raw JUCE calls it wraps, in the same run: a
// 25-character text laid out and drawn in Liberation Sans 12 (goal: within
// 1.2 x the raw GlyphArrangement layout plus draw), and one word measured,
// which every box sizing does.

#include <benchmark/benchmark.h>

#include "graphics/jfont_internal.h"
#include "graphics/jgraphics_internal.h"

namespace {

constexpr const char *kText = "Twenty-five characters ok";  // 25 characters
constexpr float kBoxWidth = 300, kBoxHeight = 40;

struct Canvas {
  juce::Image image{juce::Image::ARGB, 320, 60, true};
  juce::Graphics graphics{image};
};

void BM_RawGlyphArrangementLayoutAndDraw(benchmark::State &state) {
  zel::graphics::installTypefaceResolver();
  Canvas c;
  const juce::Font font = juce::Font("Liberation Sans", 12.0f, juce::Font::plain).withPointHeight(12.0f);
  const juce::String text(kText);
  c.graphics.setColour(juce::Colours::black);
  for (auto _ : state) {
    juce::GlyphArrangement ga;
    ga.addJustifiedText(font, text, 4, 16, kBoxWidth, juce::Justification(1));
    ga.draw(c.graphics);
  }
}
BENCHMARK(BM_RawGlyphArrangementLayoutAndDraw);

void BM_TextLayoutSetAndDraw(benchmark::State &state) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 320, 60);
  t_jgraphics *g = jgraphics_create(s);
  t_jfont *font = jfont_create("Liberation Sans", 0, 0, 12);
  t_jtextlayout *layout = jtextlayout_create();
  for (auto _ : state) {
    jtextlayout_set(layout, kText, font, 4, 4, kBoxWidth, kBoxHeight, 9, 0);
    jtextlayout_draw(layout, g);
  }
  jtextlayout_destroy(layout);
  jfont_destroy(font);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
BENCHMARK(BM_TextLayoutSetAndDraw);

void BM_FontTextMeasureOneWord(benchmark::State &state) {
  t_jfont *font = jfont_create("Liberation Sans", 0, 0, 12);
  double w = 0, h = 0;
  for (auto _ : state) {
    jfont_text_measure(font, "message", &w, &h);
    benchmark::DoNotOptimize(w);
  }
  jfont_destroy(font);
}
BENCHMARK(BM_FontTextMeasureOneWord);

}  // namespace
