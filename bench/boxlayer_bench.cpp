// Pasting a cached box layer of 200 x 100 into a view's context, beside a
// raw juce::Graphics::drawImage of the same picture.
#include <benchmark/benchmark.h>

#include "graphics/jgraphics_internal.h"
#include "kernel/core/obex_internal.h"
#include "tests/graphics/stand_in_view.h"
#include "zel/zel.h"

namespace {

struct World {
  zel::test::StandInScreen *screen = nullptr;
  t_object *box = nullptr;
};

World &world() {
  static World w = [] {
    World made;
    obex_init();
    jgraphics_init();
    made.screen = new zel::test::StandInScreen(400, 300);
    // Any object keys the layer; the layer needs no box rectangle here.
    made.box = static_cast<t_object *>(object_new(gensym("nobox"), gensym("atomarray")));
    t_jgraphics *g = jbox_start_layer(made.box, made.screen->object(), gensym("bench"), 200, 100);
    if (g) {
      jgraphics_set_source_rgba(g, 0.2, 0.4, 0.8, 1);
      jgraphics_rectangle(g, 10, 10, 180, 80);
      jgraphics_fill(g);
      jbox_end_layer(made.box, made.screen->object(), gensym("bench"));
    }
    return made;
  }();
  return w;
}

void BM_PaintLayer(benchmark::State &state) {
  World &w = world();
  t_symbol *name = gensym("bench");
  for (auto _ : state) benchmark::DoNotOptimize(jbox_paint_layer(w.box, w.screen->object(), name, 20, 30));
}
BENCHMARK(BM_PaintLayer)->MinTime(0.05);

void BM_RawDrawImage(benchmark::State &state) {
  juce::Image picture(juce::Image::ARGB, 200, 100, true);
  {
    juce::Graphics p(picture);
    p.setColour(juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.8f, 1.0f));
    p.fillRect(10, 10, 180, 80);
  }
  juce::Image target(juce::Image::ARGB, 400, 300, true);
  juce::Graphics g(target);
  for (auto _ : state) g.drawImage(picture, 20, 30, 200, 100, 0, 0, 200, 100);
}
BENCHMARK(BM_RawDrawImage)->MinTime(0.05);

}  // namespace
