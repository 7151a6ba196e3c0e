// Least form of the text field's layout, until the text field lands: the
// box text is laid out with JUCE's GlyphArrangement in the box's font, the
// named faces resolved by the graphics layer's font matching (JUCE on Linux
// does not follow fontconfig's aliases).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/leastforms.h"
#include "app/zelapp_interfaces.h"
#include "graphics/font_internal.h"
#include <juce_graphics/juce_graphics.h>
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::app::leastforms {
namespace {

// Room around the text inside a box, in view units: a 12-point line of
// Liberation Sans then makes a box about 22 high.
constexpr float kMarginX = 4;
constexpr float kMarginY = 4;
// A text never laid out narrower than this many line heights.
constexpr float kMinWidthInLines = 1.5f;

// The installed face the family resolves to (fontconfig's aliases: "Arial"
// is drawn by Liberation Sans).
juce::String installedFamily(const char *name) {
  const juce::String asked = name && *name ? juce::String::fromUTF8(name) : juce::String("Arial");
  const zel::graphics::fontmatch::Match found = zel::graphics::fontmatch::match(asked, {});
  return found.found ? found.family : asked;
}

juce::Font makeFont(const char *family, int face, double points) {
  int style = juce::Font::plain;
  if (face & 1) style |= juce::Font::bold;
  if (face & 2) style |= juce::Font::italic;
  juce::Font font(installedFamily(family), 12.0f, style);
  return font.withPointHeight((float)std::max(points, 1.0));
}

juce::Font boxFont(t_object *box) {
  if (!box) return makeFont(nullptr, 0, 12);
  t_symbol *name = object_attr_getsym(box, gensym("fontname"));
  const double size = object_attr_getfloat(box, gensym("fontsize"));
  const long face = object_attr_getlong(box, gensym("fontface"));
  return makeFont(name ? name->s_name : nullptr, (int)face, size > 0 ? size : 12);
}

juce::String fieldText(t_object *tf) {
  char *text = nullptr;
  long size = 0;
  object_method(tf, gensym("gettextptr"), &text, &size);
  return text ? juce::String::fromUTF8(text, (int)size) : juce::String();
}

t_object *fieldOwner(t_object *tf) { return static_cast<t_object *>(object_attr_getobj(tf, gensym("owner"))); }

int countLines(juce::GlyphArrangement &glyphs) {
  int lines = 0;
  float baseline = 0;
  for (int i = 0; i < glyphs.getNumGlyphs(); ++i) {
    const float y = glyphs.getGlyph(i).getBaselineY();
    if (lines == 0 || std::abs(y - baseline) > 0.5f) {
      ++lines;
      baseline = y;
    }
  }
  return lines;
}

}  // namespace

void textfieldLayout(t_object *tf, double *width, double *height, long *lines, double *minwidth, double *minheight) {
  const juce::Font font = boxFont(fieldOwner(tf));
  const juce::String text = fieldText(tf);
  const float lineHeight = font.getHeight();
  const float room = std::max((float)*width - 2 * kMarginX, kMinWidthInLines * lineHeight);
  juce::GlyphArrangement glyphs;
  glyphs.addJustifiedText(font, text, 0, font.getAscent(), room, juce::Justification::left);
  const int count = text.isEmpty() ? 0 : countLines(glyphs);
  const juce::Rectangle<float> bounds = glyphs.getBoundingBox(0, -1, true);
  *lines = count;
  *width = std::ceil(bounds.getWidth() + 2 * kMarginX);
  *height = std::ceil(std::max(count, 1) * lineHeight + 2 * kMarginY);
  *minwidth = std::ceil(kMinWidthInLines * lineHeight + 2 * kMarginX);
  *minheight = std::ceil(lineHeight + 2 * kMarginY);
}

void textfieldSizeBoxToFit(t_object *tf, t_symbol *rectname, double minwidth, double maxwidth) {
  t_object *box = fieldOwner(tf);
  double rect[4] = {0, 0, 0, 0};
  if (!box || object_attr_getdouble_array(box, rectname, 4, rect) != 4) return;
  double w = std::max(maxwidth, minwidth), h = rect[3], m1 = 0, m2 = 0;
  long lines = 0;
  textfieldLayout(tf, &w, &h, &lines, &m1, &m2);
  rect[2] = std::clamp(w, minwidth, std::max(minwidth, maxwidth));
  double fitted = rect[2];
  textfieldLayout(tf, &fitted, &h, &lines, &m1, &m2);
  rect[3] = h;
  object_attr_setdouble_array(box, rectname, 4, rect);
}

}  // namespace zel::app::leastforms
