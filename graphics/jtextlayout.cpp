// Text layouts: glyphs laid out once from text, font, box, justification
// and flags, then measured, asked for the boxes of characters and drawn in
// their own colour without changing the context's source.

#include <cmath>

#include "graphics/jfont_internal.h"
#include "graphics/jgraphics_internal.h"

using namespace zel::graphics;

namespace {

// Keeps the seven low bits, 1 to 64, which are the flags juce::Justification itself uses; higher
// bits in the caller's number are dropped.
constexpr int kJustificationMask = 127;
constexpr int kVerticalBits = 16 | 32 | 64;
constexpr double kRoundingNudge = 1.5e-8;  // exact halves round upwards

// std::round takes halves away from zero, so -2.5 would give -3; with the nudge it becomes
// -2.499999985 and rounds to -2, while 2.5 still gives 3.
float rounded(double v) { return (float)std::round(v + kRoundingNudge); }

// Flag 1 asks for a single line cut to the width, and flag 2 adds an ellipsis where it is cut;
// without flag 1 the text wraps and flag 2 has no effect.
void layOut(juce::GlyphArrangement &ga, const juce::String &text, const juce::Font &font, double x, double y,
            double width, double height, int justification, int flags) {
  const int just = justification & kJustificationMask;
  // With a vertical bit set the starting baseline does not matter, because justifyGlyphs below
  // moves the whole block into the box. Otherwise the first baseline lies one ascent under y.
  const float y0 = (justification & kVerticalBits) ? 0.0f : rounded((float)y + font.getAscent());
  const float x0 = rounded(x), w = (float)width;
  const bool oneLine = flags & 1;
  if (oneLine)
    ga.addCurtailedLineOfText(font, text, x0, y0, w, (flags & 2) != 0);
  else
    ga.addJustifiedText(font, text, x0, y0, w, juce::Justification(just), 0.0f);
  // addCurtailedLineOfText starts at the left edge, so a single line needs moving for anything
  // beyond 0 or 1 (left). addJustifiedText has already placed wrapped lines across the width, so
  // they need only the vertical move.
  if (oneLine ? just > 1 : (justification & kVerticalBits) != 0)
    ga.justifyGlyphs(0, ga.getNumGlyphs(), x0, rounded(y), w, (float)height, juce::Justification(just));
}

bool hasGlyph(t_jtextlayout *layout, long index) {
  return layout && index >= 0 && index < layout->glyphs->getNumGlyphs();
}

}  // namespace

t_jtextlayout *jtextlayout_create() { return new _jtextlayout; }

// Neither the context nor the colour is read: the result is the same empty layout that
// jtextlayout_create gives, to be released with jtextlayout_destroy.
t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *, const t_jrgba *) { return jtextlayout_create(); }

void jtextlayout_destroy(t_jtextlayout *layout) { delete layout; }

void jtextlayout_set(t_jtextlayout *layout, const char *text, t_jfont *font, double x, double y, double width,
                     double height, int justification, int flags) {
  if (!layout) return;
  // Clearing comes before the checks, so null text or a box without width or height leaves an
  // empty layout, not the previous text.
  layout->glyphs->clear();
  if (width == 0 || height == 0 || !text) return;
  layOut(*layout->glyphs, juce::String::fromUTF8(text), jfont_get_juce_font(font), x, y, width, height, justification,
         flags);
}

// Lays one unwrapped line with its baseline at the origin, so the glyph boxes begin one ascent
// above zero, at negative y.
void jtextlayout_settext(t_jtextlayout *layout, const char *text, t_jfont *font) {
  if (!layout) return;
  layout->glyphs->clear();
  if (text) layout->glyphs->addLineOfText(jfont_get_juce_font(font), juce::String::fromUTF8(text), 0, 0);
}

void jtextlayout_settextcolor(t_jtextlayout *layout, const t_jrgba *color) {
  if (layout && color) layout->colour = *color;
}

void jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g) {
  if (!layout || !g || !graphicsOf(g)) return;
  // The transform is applied by hand when the glyphs are drawn, since they go straight to the JUCE
  // context.
  const juce::AffineTransform transform = fullTransform(g->state);
  jgraphics_save(g);
  const t_jrgba &c = layout->colour;
  jgraphics_set_source_rgba(g, c.red, c.green, c.blue, c.alpha);
  juce::Graphics &jg = *graphicsOf(g);
  // Must follow the source change above: the state's colour is read here and handed to JUCE.
  jg.setColour(g->state->fastColour);
  if (transform.isIdentity())
    layout->glyphs->draw(jg);
  else
    layout->glyphs->draw(jg, transform);
  jgraphics_restore(g);
}

// Width and height cover the chosen characters, a negative count meaning through to the end; a
// first character out of range gives 0 by 0. The line count ignores the range and covers the whole
// layout.
void jtextlayout_measuretext(t_jtextlayout *layout, long firstchar, long count, long includewhitespace,
                             double *width, double *height, t_atom_long *numlines) {
  if (!layout) return;
  const juce::GlyphArrangement &ga = *layout->glyphs;
  juce::Rectangle<float> box;
  if (firstchar >= 0 && firstchar < ga.getNumGlyphs())
    box = ga.getBoundingBox((int)firstchar, count < 0 ? -1 : (int)count, includewhitespace != 0);
  if (width) *width = box.getWidth();
  if (height) *height = box.getHeight();
  if (!numlines) return;
  t_atom_long lines = 0;
  // A start far from a real baseline makes the first glyph count as a new line. Baselines 12, 12,
  // 26 then give two lines, and an empty layout gives none.
  float previous = -100000000.0f;
  for (const juce::PositionedGlyph &glyph : ga) {
    if (glyph.getBaselineY() != previous) ++lines;
    previous = glyph.getBaselineY();
  }
  *numlines = lines;
}

t_atom_long jtextlayout_getnumchars(t_jtextlayout *layout) { return layout ? layout->glyphs->getNumGlyphs() : 0; }

t_zel_err jtextlayout_getcharbox(t_jtextlayout *layout, long index, t_rect *rect) {
  if (!rect || !hasGlyph(layout, index)) return -1;
  const juce::PositionedGlyph &glyph = layout->glyphs->getGlyph((int)index);
  // The glyph's top is its baseline less its font's ascent, its bottom the
  // baseline plus the descent: together the font's height.
  *rect = {glyph.getLeft(), glyph.getTop(), glyph.getRight() - glyph.getLeft(), glyph.getBottom() - glyph.getTop()};
  return 0;
}

t_zel_err jtextlayout_getchar(t_jtextlayout *layout, long index, t_atom_long *out) {
  if (!out || !hasGlyph(layout, index)) return -1;
  *out = (int32_t)layout->glyphs->getGlyph((int)index).getCharacter();
  return 0;
}

// The caller owns the path returned; a null layout yields an empty path, not null.
t_jpath *jtextlayout_createpath(t_jtextlayout *layout) {
  auto *p = new _jpath;
  if (layout) layout->glyphs->createPath(p->path);
  return p;
}

void jfont_text_measuretext_wrapped(t_jfont *font, const char *text, double wrapwidth, long includewhitespace,
                                    double *width, double *height, t_atom_long *numlines) {
  t_jtextlayout *layout = jtextlayout_create();
  // The height of 100 only has to be non-zero, as jtextlayout_set would otherwise lay out nothing.
  // With left justification and no flags it limits nothing, so taller text is measured in full.
  jtextlayout_set(layout, text, font, 0, 0, wrapwidth, 100, 1, 0);
  jtextlayout_measuretext(layout, 0, -1, includewhitespace, width, height, numlines);
  jtextlayout_destroy(layout);
}
