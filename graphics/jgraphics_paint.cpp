// Painting: fill, stroke and paint with the source, rectangular clips,
// groups, and the fast operations that draw in the fast colour. JUCE draws
// every pixel; nothing with a coordinate that is not finite reaches it.

#include "graphics/jgraphics_internal.h"
#include "zel/sysmem.h"

using namespace zel::graphics;

namespace {

constexpr float kUnitDiagonal = 0.70710677f;  // 1/sqrt(2) as a float

bool pointFinite(juce::Point<float> p) { return std::isfinite(p.x) && std::isfinite(p.y); }

juce::Point<float> mapF(t_jgraphics *g, double x, double y) {
  return juce::Point<float>((float)x, (float)y).transformedBy(fullTransform(g->state));
}

// The length of a unit diagonal under t: how much wider a stroke becomes.
float widthScale(const juce::AffineTransform &t) {
  if (t.isIdentity()) return 1.0f;
  const auto o = juce::Point<float>(0, 0).transformedBy(t);
  const auto k = juce::Point<float>(kUnitDiagonal, kUnitDiagonal).transformedBy(t);
  return o.getDistanceFrom(k);
}

juce::PathStrokeType strokeTypeOf(const t_jgraphics_state *s, float scale) {
  const auto join = s->lineJoin == 0 ? juce::PathStrokeType::mitered
                                     : s->lineJoin == 1 ? juce::PathStrokeType::curved : juce::PathStrokeType::beveled;
  const auto cap = s->lineCap == 0 ? juce::PathStrokeType::butt
                                   : s->lineCap == 1 ? juce::PathStrokeType::rounded : juce::PathStrokeType::square;
  return juce::PathStrokeType((float)(s->lineWidth * scale), join, cap);
}

// Ready to draw the current path: a Graphics, and nothing infinite.
juce::Graphics *pathTarget(t_jgraphics *g) {
  if (!g) return nullptr;
  juce::Graphics *jg = graphicsOf(g);
  return jg && pathIsFinite(g->path) ? jg : nullptr;
}

void fillWith(t_jgraphics *g, double alpha, bool preserve) {
  if (juce::Graphics *jg = pathTarget(g)) {
    g->path.setUsingNonZeroWinding(g->state->fillRule == 0);
    applySource(g, alpha);
    jg->fillPath(g->path, g->state->base);
  }
  if (g && !preserve) g->path.clear();
}

void strokeSolid(t_jgraphics *g, juce::Graphics &jg, double alpha) {
  t_jgraphics_state *s = g->state;
  const auto type = strokeTypeOf(s, widthScale(fullTransform(s)));
  g->path.setUsingNonZeroWinding(s->fillRule == 0);
  applySource(g, alpha);
  jg.strokePath(g->path, type, s->base);
}

void strokeDashed(t_jgraphics *g, juce::Graphics &jg, double alpha) {
  t_jgraphics_state *s = g->state;
  const float scale = widthScale(s->user);
  const auto type = strokeTypeOf(s, scale);
  const int count = (int)s->dashes.size();
  auto *lengths = static_cast<float *>(sysmem_newptr(count * (t_ptr_size)sizeof(float)));
  if (!lengths) return;
  for (int i = 0; i < count; ++i) lengths[i] = s->dashes[i] * scale;
  if (!dashesUsable(lengths, count) || !dashesEndAlong(lengths, count, g->path.getLength())) {
    // A scale that underflows every length would dash for ever, as would
    // lengths too short for the path.
    sysmem_freeptr(lengths);
    strokeSolid(g, jg, alpha);
    return;
  }
  juce::Path outline;
  type.createDashedStroke(outline, g->path, lengths, count, juce::AffineTransform(), 1.0f);
  sysmem_freeptr(lengths);
  applySource(g, alpha);
  jg.fillPath(outline, s->base);
}

}  // namespace

namespace zel::graphics {

bool pathIsFinite(const juce::Path &p) {
  // JUCE's bounds skip NaN, so every point is looked at.
  for (juce::Path::Iterator it(p); it.next();) {
    const float v[6] = {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3};
    int used = 0;
    switch (it.elementType) {
      case juce::Path::Iterator::startNewSubPath:
      case juce::Path::Iterator::lineTo: used = 2; break;
      case juce::Path::Iterator::quadraticTo: used = 4; break;
      case juce::Path::Iterator::cubicTo: used = 6; break;
      case juce::Path::Iterator::closePath: break;
    }
    for (int i = 0; i < used; ++i)
      if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// The dashed stroke skips entries that are not above 0: negative entries,
// or a pattern with nothing to advance by, would dash for ever.
bool dashesUsable(const float *lengths, int count) {
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(lengths[i]) || lengths[i] < 0) return false;
    sum += lengths[i];
  }
  return sum > 0;
}

// JUCE walks a dashed path by adding each length to a float position, one
// dash at a time. A walk of at most kMostDashes dashes ends, and in time:
// lengths that no longer move the position would each be below 2^-24 of
// the path, which takes more dashes than that.
bool dashesEndAlong(const float *lengths, int count, float pathLength) {
  if (!std::isfinite(pathLength)) return false;
  double period = 0;
  for (int i = 0; i < count; ++i) period += lengths[i];
  return period > 0 && (double)pathLength / period * count <= kMostDashes;
}

}  // namespace zel::graphics

void jgraphics_fill(t_jgraphics *g) { fillWith(g, 1, false); }
void jgraphics_fill_preserve(t_jgraphics *g) { fillWith(g, 1, true); }
void jgraphics_fill_with_alpha(t_jgraphics *g, double alpha) { fillWith(g, alpha, false); }
void jgraphics_fill_preserve_with_alpha(t_jgraphics *g, double alpha) { fillWith(g, alpha, true); }

void jgraphics_paint(t_jgraphics *g) { jgraphics_paint_with_alpha(g, 1); }

void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha) {
  if (!g || !graphicsOf(g)) return;
  applySource(g, alpha);
  graphicsOf(g)->fillAll();
}

void jgraphics_stroke(t_jgraphics *g) { jgraphics_stroke_with_alpha(g, 1); }
void jgraphics_stroke_preserve(t_jgraphics *g) { jgraphics_stroke_preserve_with_alpha(g, 1); }

void jgraphics_stroke_with_alpha(t_jgraphics *g, double alpha) {
  jgraphics_stroke_preserve_with_alpha(g, alpha);
  if (g) g->path.clear();
}

void jgraphics_stroke_preserve_with_alpha(t_jgraphics *g, double alpha) {
  juce::Graphics *jg = pathTarget(g);
  if (!jg || !std::isfinite(g->state->lineWidth)) return;
  if (g->state->dashes.empty())
    strokeSolid(g, *jg, alpha);
  else
    strokeDashed(g, *jg, alpha);
}

void jgraphics_clip(t_jgraphics *g, double x, double y, double width, double height) {
  if (!g || !graphicsOf(g)) return;
  const auto p0 = mapF(g, x, y), p1 = mapF(g, x + width, y + height);
  if (!pointFinite(p0) || !pointFinite(p1)) return;
  graphicsOf(g)->reduceClipRegion((int)p0.x, (int)p0.y, (int)(p1.x - p0.x), (int)(p1.y - p0.y));
}

void jgraphics_push_group(t_jgraphics *g) {
  if (!g) return;
  jgraphics_save(g);
  const t_jsurface *t = g->target;
  int w = 1, h = 1;
  if (t->areaWidth != 0 || t->areaHeight != 0) {
    float fw = (float)t->areaWidth, fh = (float)t->areaHeight;
    g->state->base.transformPoint(fw, fh);
    w = juce::roundToIntAccurate(std::max(1.0f, fw));
    h = juce::roundToIntAccurate(std::max(1.0f, fh));
  } else if (t->image.isValid()) {
    // A context over an image records no area: the group takes the image's
    // size, so what is drawn in it is kept.
    w = t->image.getWidth();
    h = t->image.getHeight();
  }
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
  if (!s) return;
  surface_ensure_graphics(s);
  if (juce::Graphics *old = graphicsOf(g)) s->graphics->setFont(old->getCurrentFont());
  jgraphics_surface_destroy(g->state->surface);
  g->state->surface = s;
}

t_jpattern *jgraphics_pop_group(t_jgraphics *g) {
  if (!g) return nullptr;
  t_jpattern *p = jgraphics_pattern_create_for_surface(g->state->surface);
  jgraphics_restore(g);
  // The group's pixels are in device space: user space reaches them through
  // the user transform and then the base.
  if (p) p->matrix = fullTransform(g->state);
  return p;
}

void jgraphics_pop_group_to_source(t_jgraphics *g) {
  t_jpattern *p = jgraphics_pop_group(g);
  jgraphics_set_source(g, p);
  jgraphics_pattern_destroy(p);
}

t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g) {
  if (!g) return nullptr;
  t_jsurface *s = jgraphics_surface_reference(g->state->surface);
  jgraphics_restore(g);
  return s;
}

t_jsurface *jgraphics_get_group_target(t_jgraphics *g) { return g ? g->state->surface : nullptr; }

void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height) {
  if (!g || !graphicsOf(g) || !(width > 0 && height > 0)) return;
  const auto p0 = mapF(g, x, y), p1 = mapF(g, x + width, y + height);
  if (!pointFinite(p0) || !pointFinite(p1)) return;
  juce::Graphics &jg = *graphicsOf(g);
  jg.setColour(g->state->fastColour);
  jg.fillRect(juce::roundToIntAccurate(p0.x), juce::roundToIntAccurate(p0.y), juce::roundToIntAccurate(p1.x - p0.x),
              juce::roundToIntAccurate(p1.y - p0.y));
}

void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                   double linewidth) {
  if (!g || !graphicsOf(g)) return;
  const auto p0 = mapF(g, x, y), p1 = mapF(g, x + width, y + height);
  const float t = mapF(g, x + linewidth, y + linewidth).x - p0.x;
  if (!pointFinite(p0) || !pointFinite(p1) || !std::isfinite(t)) return;
  juce::Graphics &jg = *graphicsOf(g);
  jg.setColour(g->state->fastColour);
  jg.drawRect(juce::roundToIntAccurate(p0.x), juce::roundToIntAccurate(p0.y), juce::roundToIntAccurate(p1.x - p0.x),
              juce::roundToIntAccurate(p1.y - p0.y), juce::roundToIntAccurate(t));
}

void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth) {
  if (!g || !graphicsOf(g)) return;
  const auto p1 = mapF(g, x1, y1), p2 = mapF(g, x2, y2);
  const float t = mapF(g, x1 + linewidth, y1 + linewidth).x - p1.x;
  if (!pointFinite(p1) || !pointFinite(p2) || !std::isfinite(t)) return;
  juce::Graphics &jg = *graphicsOf(g);
  jg.setColour(g->state->fastColour);
  jg.drawLine(p1.x, p1.y, p2.x, p2.y, t);
}

void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dest) {
  if (!g || !graphicsOf(g) || !s || !s->image.isValid()) return;
  const auto p0 = mapF(g, dest.x, dest.y), p1 = mapF(g, dest.x + dest.width, dest.y + dest.height);
  if (!pointFinite(p0) || !pointFinite(p1)) return;
  for (double v : {src.x, src.y, src.width, src.height})
    if (!std::isfinite(v)) return;
  juce::Graphics &jg = *graphicsOf(g);
  jg.setColour(g->state->fastColour);
  jg.drawImage(s->image, juce::roundToIntAccurate(p0.x), juce::roundToIntAccurate(p0.y),
               juce::roundToIntAccurate(p1.x - p0.x), juce::roundToIntAccurate(p1.y - p0.y),
               juce::roundToIntAccurate(src.x), juce::roundToIntAccurate(src.y), juce::roundToIntAccurate(src.width),
               juce::roundToIntAccurate(src.height), false);
}

void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s) {
  if (!g || !graphicsOf(g) || !s || !s->image.isValid()) return;
  const auto p = mapF(g, 0, 0);
  if (!pointFinite(p)) return;
  juce::Graphics &jg = *graphicsOf(g);
  jg.setColour(g->state->fastColour);
  jg.drawImageAt(s->image, juce::roundToInt(p.x), juce::roundToInt(p.y), false);
}

void jgraphics_diagonal_line_fill(t_jgraphics *g, double spacing, double, double y, double width, double height) {
  if (!g || !(width > 0) || !(height > 0) || !(spacing > 0)) return;
  jgraphics_save(g);
  jgraphics_scale(g, width, width);
  jgraphics_set_line_width(g, spacing / width);
  const double span = std::max(2 * width / height, 2 * height / width), d = height / width;
  const double step = 2.5 * spacing / width;
  for (double p = 0; span > 0 && p < span; p += step) {
    jgraphics_move_to(g, p, y);
    double cx = 0, cy = 0;
    jgraphics_get_current_point(g, &cx, &cy);
    jgraphics_line_to(g, cx - d, cy + d);
    jgraphics_stroke_preserve_with_alpha(g, 1);
    jgraphics_new_path(g);
  }
  jgraphics_restore(g);
}
