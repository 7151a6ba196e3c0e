// The drawing interface against the raw JUCE calls it wraps, in the same
// run (and cairo where it is installed). Goals: fast rectangle fill within
// 1.15 x raw fillRect, star fill and polyline stroke within 1.1 x raw
// fillPath/strokePath, image draw within 1.05 x raw drawImage, a view
// context's create and destroy under 300 ns.

#include <benchmark/benchmark.h>

#include <cmath>

#include "graphics/jgraphics_internal.h"

#ifdef ZEL_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

// The raw, wrapped and cairo canvases share this size, so all sides work on the same pixel area.
// The shapes below are laid out to fit inside it.
constexpr int kSize = 400;

// The order of the members matters: graphics draws into image, so image must be constructed first
// and destroyed last.
struct Canvas {
  juce::Image image{juce::Image::ARGB, kSize, kSize, true};
  juce::Graphics graphics{image};
};

// Even points lie at radius 190 and odd ones at 80, 3.6 degrees apart around (200, 200). Point 0
// is (390, 200), point 1 about (279.8, 205.0) and point 25 (200, 280).
void starPoint(int i, float &x, float &y) {
  const float r = i % 2 ? 80.0f : 190.0f, a = (float)i * juce::MathConstants<float>::twoPi / 100.0f;
  x = 200 + r * std::cos(a);
  y = 200 + r * std::sin(a);
}

// For i from 0 to 50, x runs from 10 to 385 and y stays between 50 and 350, so the line's points
// remain on the canvas.
void polylinePoint(int i, float &x, float &y) {
  x = 10 + (float)i * 7.5f;
  y = 200 + 150 * std::sin((float)i * 0.7f);
}

// ---- fast rectangle fill, 20 x 20

void BM_RawFillRect(benchmark::State &state) {
  Canvas c;
  c.graphics.setColour(juce::Colours::red);
  for (auto _ : state) c.graphics.fillRect(10, 10, 20, 20);
}
BENCHMARK(BM_RawFillRect);

void BM_JgraphicsRectangleFillFast(benchmark::State &state) {
  t_jsurface *s = jgraphics_image_surface_create(0, kSize, kSize);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  for (auto _ : state) jgraphics_rectangle_fill_fast(g, 10, 10, 20, 20);
  // The context draws on the surface, so it is released before the surface. The other wrapped
  // benchmarks keep the same order.
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
BENCHMARK(BM_JgraphicsRectangleFillFast);

// ---- fill of a 100-vertex star

void BM_RawFillPathStar(benchmark::State &state) {
  Canvas c;
  c.graphics.setColour(juce::Colours::blue);
  for (auto _ : state) {
    // The path is built inside the timed loop, as it is in the wrapped twin, so both figures
    // include adding the 100 points as well as the fill.
    juce::Path p;
    for (int i = 0; i < 100; ++i) {
      float x, y;
      starPoint(i, x, y);
      i ? p.lineTo(x, y) : p.startNewSubPath(x, y);
    }
    p.closeSubPath();
    c.graphics.fillPath(p);
  }
}
BENCHMARK(BM_RawFillPathStar)->Unit(benchmark::kMicrosecond);

void BM_JgraphicsFillStar(benchmark::State &state) {
  t_jsurface *s = jgraphics_image_surface_create(0, kSize, kSize);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_rgba(g, 0, 0, 1, 1);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      float x, y;
      starPoint(i, x, y);
      i ? jgraphics_line_to(g, x, y) : jgraphics_move_to(g, x, y);
    }
    jgraphics_close_path(g);
    jgraphics_fill(g);
  }
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
BENCHMARK(BM_JgraphicsFillStar)->Unit(benchmark::kMicrosecond);

// ---- stroke of a 50-segment polyline, width 3

void BM_RawStrokePathPolyline(benchmark::State &state) {
  Canvas c;
  c.graphics.setColour(juce::Colours::green);
  for (auto _ : state) {
    juce::Path p;
    // Fifty segments need 51 points, hence <= here and in the wrapped twin. The path stays open.
    for (int i = 0; i <= 50; ++i) {
      float x, y;
      polylinePoint(i, x, y);
      i ? p.lineTo(x, y) : p.startNewSubPath(x, y);
    }
    c.graphics.strokePath(p, juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
  }
}
BENCHMARK(BM_RawStrokePathPolyline)->Unit(benchmark::kMicrosecond);

void BM_JgraphicsStrokePolyline(benchmark::State &state) {
  t_jsurface *s = jgraphics_image_surface_create(0, kSize, kSize);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_rgba(g, 0, 1, 0, 1);
  // Set once before the loop, since the width is context state rather than part of the path. It
  // matches the 3.0f given to PathStrokeType in the raw version.
  jgraphics_set_line_width(g, 3);
  for (auto _ : state) {
    for (int i = 0; i <= 50; ++i) {
      float x, y;
      polylinePoint(i, x, y);
      i ? jgraphics_line_to(g, x, y) : jgraphics_move_to(g, x, y);
    }
    jgraphics_stroke(g);
  }
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
BENCHMARK(BM_JgraphicsStrokePolyline)->Unit(benchmark::kMicrosecond);

// ---- image draw, 200 x 100

juce::Image sourceImage() {
  // A corner-to-corner gradient gives the source varied pixels instead of one flat colour.
  // Returning the image is cheap because juce::Image is a reference-counted handle to its pixels.
  juce::Image img(juce::Image::ARGB, 200, 100, true);
  juce::Graphics g(img);
  g.setGradientFill(juce::ColourGradient(juce::Colours::red, 0, 0, juce::Colours::blue, 200, 100, false));
  g.fillAll();
  return img;
}

void BM_RawDrawImage(benchmark::State &state) {
  Canvas c;
  const juce::Image img = sourceImage();
  // JUCE draws images with the opacity of the current colour, so an opaque one is set to draw at
  // full strength.
  c.graphics.setColour(juce::Colours::black);
  // Source and destination are both 200 x 100, so nothing is scaled. The final false draws the
  // image's own pixels instead of using its alpha as a mask for the current brush.
  for (auto _ : state) c.graphics.drawImage(img, 50, 50, 200, 100, 0, 0, 200, 100, false);
}
BENCHMARK(BM_RawDrawImage)->Unit(benchmark::kMicrosecond);

void BM_JgraphicsImageSurfaceDraw(benchmark::State &state) {
  t_jsurface *s = jgraphics_image_surface_create(0, kSize, kSize);
  t_jgraphics *g = jgraphics_create(s);
  juce::Image img = sourceImage();
  // The source surface is made before the loop, so the cost of wrapping the JUCE image stays out
  // of the draw figure.
  t_jsurface *src = jgraphics_image_surface_create_from_juce_image(img);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  for (auto _ : state) jgraphics_image_surface_draw(g, src, {0, 0, 200, 100}, {50, 50, 200, 100});
  jgraphics_surface_destroy(src);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
BENCHMARK(BM_JgraphicsImageSurfaceDraw)->Unit(benchmark::kMicrosecond);

// ---- a view context per paint

void BM_JgraphicsViewContextCreateDestroy(benchmark::State &state) {
  Canvas c;
  const auto zoom = juce::AffineTransform::scale(1.5f);
  // The JUCE graphics object is shared by all runs; what is timed is making and destroying the
  // wrapper context around it, with a 1.5 scale as the transform.
  for (auto _ : state) {
    t_jgraphics *g = jgraphics_create_internal(c.graphics, zoom, 300, 200);
    benchmark::DoNotOptimize(g);
    jgraphics_destroy(g);
  }
}
BENCHMARK(BM_JgraphicsViewContextCreateDestroy);

#ifdef ZEL_BENCH_CAIRO
void BM_CairoFillRect(benchmark::State &state) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t *cr = cairo_create(s);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  for (auto _ : state) {
    // cairo_fill clears the current path, so the rectangle has to be added again in each run.
    cairo_rectangle(cr, 10, 10, 20, 20);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_CairoFillRect);

void BM_CairoContextCreateDestroy(benchmark::State &state) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  for (auto _ : state) {
    // cairo_create takes its own reference to the surface and cairo_destroy drops it. The
    // reference held in s keeps the surface alive between runs.
    cairo_t *cr = cairo_create(s);
    benchmark::DoNotOptimize(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(s);
}
BENCHMARK(BM_CairoContextCreateDestroy);
#endif

}  // namespace
