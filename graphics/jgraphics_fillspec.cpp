// Fills from fill descriptions and the fill attributes of objects: solid
// fills become the source colour, gradients a linear gradient pattern over
// the box, optionally with its colours transformed first.

#include <cmath>
#include <cstring>

#include "graphics/jgraphics_fill_internal.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/zelpatcher_interface.h"

namespace {

// A solid fill of one colour, as a description without gradient reads.
void solid(t_fillspec &fs, const t_jrgba &c) {
  // Zeroing makes type 0, which the code below reads as solid, and also clears autogradient and
  // pointsgiven.
  std::memset(&fs, 0, sizeof fs);
  fs.proportion = 0.5;
  fs.angle = 270;
  fs.color = fs.color1 = fs.color2 = c;
}

// The colour halfway along, read back from 8 bits.
juce::Colour midColour(const juce::ColourGradient &gradient) { return gradient.getColourAtPosition(0.5); }

// Visits just the colours the type draws with, so a transform leaves color alone in a gradient,
// and color1 and color2 alone in a solid fill.
template <typename Fn>
void eachColour(t_fillspec &fs, Fn fn) {
  if (fs.type == 0) {
    fn(fs.color);
  } else {
    fn(fs.color1);
    fn(fs.color2);
  }
}

t_jrgba viaJuce(const t_jrgba &c, juce::Colour (*op)(juce::Colour, float), float amount) {
  return jrgba_from_juce_color(op(juce_color_from_jrgba(&c), amount));
}

// The order is set here, not by the dictionary, and each step works on the result of the one
// before: a colour is darkened before it is interpolated or overlaid. The alpha comes last, so it
// replaces whatever alpha the blends produced.
void applyTransforms(t_fillspec &fs, t_dictionary *d) {
  double v = 0;
  if (dictionary_getfloat(d, ps_darker, &v) == 0)
    eachColour(fs, [&](t_jrgba &c) { c = viaJuce(c, [](juce::Colour k, float a) { return k.darker(a); }, (float)v); });
  if (dictionary_getfloat(d, ps_brighter, &v) == 0)
    eachColour(fs,
               [&](t_jrgba &c) { c = viaJuce(c, [](juce::Colour k, float a) { return k.brighter(a); }, (float)v); });
  if (dictionary_getfloat(d, ps_contrasting, &v) == 0)
    eachColour(
        fs, [&](t_jrgba &c) { c = viaJuce(c, [](juce::Colour k, float a) { return k.contrasting(a); }, (float)v); });
  const t_jrgba none = {0, 0, 0, 1};
  t_jrgba other = none;
  if (dictionary_hasentry(d, ps_contrastwith) &&
      dictionary_getdefjrgba(d, ps_contrastwith, &other, &none) == 0)
    eachColour(fs, [&](t_jrgba &c) { c = jgraphics_jrgba_contrastwith(&c, &other); });
  if (dictionary_hasentry(d, ps_interpolated) &&
      dictionary_getdefjrgba(d, ps_interpolated, &other, &none) == 0) {
    double proportion = 0.5;
    dictionary_getfloat(d, ps_proportion, &proportion);
    eachColour(fs, [&](t_jrgba &c) { c = jgraphics_jrgba_interpolate(&c, &other, proportion); });
  }
  if (dictionary_hasentry(d, ps_overlay) && dictionary_getdefjrgba(d, ps_overlay, &other, &none) == 0)
    eachColour(fs, [&](t_jrgba &c) { c = jgraphics_jrgba_overlay(&c, &other); });
  if (dictionary_getfloat(d, ps_withalpha, &v) == 0) eachColour(fs, [&](t_jrgba &c) { c.alpha = v; });
}

}  // namespace

namespace zel::graphics {

void attrFillspec(t_object *o, t_symbol *attr, t_fillspec &out) {
  if (zelpatcher_object_attr_getfillspec(o, attr, &out) == KERR_NONE) return;
  // Opaque black remains when the attribute cannot be read, since object_attr_getjrgba writes its
  // output only on success.
  t_jrgba c = {0, 0, 0, 1};
  object_attr_getjrgba(o, attr, &c);
  solid(out, c);
}

void dictionaryFillspec(t_dictionary *d, t_fillspec &out) {
  if (zelpatcher_fillspec_fromdictionary(reinterpret_cast<t_object *>(d), &out) == KERR_NONE) return;
  const t_jrgba black = {0, 0, 0, 1};
  t_jrgba c = black;
  dictionary_getdefjrgba(d, ps_color, &c, &black);
  solid(out, c);
}

}  // namespace zel::graphics

void jgraphics_filltype_from_fillspec(t_fillspec *fs, double x, double y, double width, double height,
                                      juce::FillType &out) {
  if (!fs) return;
  if (fs->type == 0) {
    out = juce::FillType(juce_color_from_jrgba(&fs->color));
    return;
  }
  // The two points are fractions of the box: with x = 10, width = 200 and pt1.x = 0.25 the
  // gradient starts at 60.
  juce::ColourGradient gradient(juce_color_from_jrgba(&fs->color1), (float)(x + fs->pt1.x * width),
                                (float)(y + fs->pt1.y * height), juce_color_from_jrgba(&fs->color2),
                                (float)(x + fs->pt2.x * width), (float)(y + fs->pt2.y * height), false);
  // The halfway colour is read before the new stop goes in, then pinned at proportion: at 0.25,
  // half of the blend happens in the first quarter. At 0.5 it would land where it already is, so
  // the two stops suffice.
  if (fs->proportion != 0.5) gradient.addColour(fs->proportion, midColour(gradient));
  out = juce::FillType(gradient);
}

// The points are scaled by the rect's size but its x and y are not added, so the caller must first
// move the origin to the box. A null argument leaves *out untouched; otherwise it receives the new
// pattern, which the caller must destroy, or null if none was made.
void jgraphics_gradient_with_points(t_jgraphics *, const t_jrgba *c1, const t_jrgba *c2, const t_rect *rect,
                                    t_jpattern **out, double x1, double y1, double x2, double y2, double proportion) {
  if (!c1 || !c2 || !rect || !out) return;
  t_jpattern *p = jgraphics_pattern_create_linear(x1 * rect->width, y1 * rect->height, x2 * rect->width,
                                                  y2 * rect->height);
  if (p) {
    jgraphics_pattern_add_color_stop_rgba(p, 0, c1->red, c1->green, c1->blue, c1->alpha);
    jgraphics_pattern_add_color_stop_rgba(p, 1, c2->red, c2->green, c2->blue, c2->alpha);
    if (proportion != 0.5) {
      // The cast relies on jgraphics_pattern_create_linear returning the gradient kind. Both end
      // stops must be in place by now, as the halfway colour is read from them.
      const t_jrgba mid = jrgba_from_juce_color(midColour(static_cast<t_jpattern_gradient *>(p)->gradient));
      jgraphics_pattern_add_color_stop_rgba(p, std::clamp(proportion, 0.0, 1.0), mid.red, mid.green, mid.blue,
                                            mid.alpha);
    }
  }
  *out = p;
}

// A null result is the normal answer for a solid fill, whose colour is already set as the source.
// A gradient comes back as a pattern that the caller destroys after drawing.
t_jpattern *jgraphics_setfill_fromfillspec(t_jgraphics *g, t_fillspec *fs, const t_rect *rect) {
  if (!fs || !rect) return nullptr;
  if (fs->type == 0) {
    jgraphics_set_source_jrgba(g, &fs->color);
    return nullptr;
  }
  t_jrgba second = fs->color2;
  // A nonzero autogradient replaces color2 with a scaled color1, alpha unchanged: a red of 0.8
  // with a factor of 0.5 ends at 0.4.
  if (fs->autogradient != 0) {
    second = fs->color1;
    second.red *= fs->autogradient;
    second.green *= fs->autogradient;
    second.blue *= fs->autogradient;
  }
  t_jpattern *p = nullptr;
  if (fs->pointsgiven) {
    jgraphics_gradient_with_points(g, &fs->color1, &second, rect, &p, fs->pt1.x, fs->pt1.y, fs->pt2.x, fs->pt2.y,
                                   fs->proportion);
  } else {
    // The angle becomes two opposite points on a circle inscribed in the unit box. An angle of 0
    // runs from (0, 0.5) to (1, 0.5), left to right; 270 gives -1.5 pi and runs from (0.5, 0) to
    // (0.5, 1), top to bottom.
    const double theta = std::fmod(fs->angle, 360.0) / -360.0 * 2 * M_PI;
    jgraphics_gradient_with_points(g, &fs->color1, &second, rect, &p, std::cos(theta - M_PI) * 0.5 + 0.5,
                                   std::sin(theta - M_PI) * 0.5 + 0.5, std::cos(theta) * 0.5 + 0.5,
                                   std::sin(theta) * 0.5 + 0.5, fs->proportion);
  }
  jgraphics_set_source(g, p);
  return p;
}

t_jpattern *jgraphics_attr_setfill(t_object *o, t_jgraphics *g, t_symbol *attr, const t_rect *rect) {
  if (!o || !attr || !rect) return nullptr;
  t_fillspec fs;
  zel::graphics::attrFillspec(o, attr, fs);
  return jgraphics_setfill_fromfillspec(g, &fs, rect);
}

void jgraphics_attr_fillrect(t_object *o, t_jgraphics *g, t_symbol *attr, const t_rect *rect) {
  if (!o || !g || !attr || !rect) return;
  // Gradient points are laid out from the origin, so the origin moves to the rect's corner and the
  // box passed on starts at 0, 0.
  jgraphics_translate(g, rect->x, rect->y);
  const t_rect box = {0, 0, rect->width, rect->height};
  if (t_jpattern *p = jgraphics_attr_setfill(o, g, attr, &box)) {
    jgraphics_rectangle(g, 0, 0, rect->width, rect->height);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(p);
  } else {
    jgraphics_rectangle_fill_fast(g, 0, 0, rect->width, rect->height);
  }
  // Undoes the move with the opposite translation, not with save and restore, so the other state
  // changed here is not rolled back.
  jgraphics_translate(g, -rect->x, -rect->y);
}

t_jpattern *jgraphics_attr_setfill_transformed(t_object *o, t_jgraphics *g, t_symbol *attr, const t_rect *rect,
                                               t_dictionary *transforms) {
  if (!o || !attr || !rect) return nullptr;
  t_fillspec fs;
  zel::graphics::attrFillspec(o, attr, fs);
  // The transforms work on the local description, after the attribute is read and before any
  // pattern is built from it.
  if (transforms) applyTransforms(fs, transforms);
  return jgraphics_setfill_fromfillspec(g, &fs, rect);
}
