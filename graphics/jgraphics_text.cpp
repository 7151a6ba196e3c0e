// Text in a drawing context: the state's font, and one line of text drawn
// or outlined at the current point, after which the current point moves
// right by the text's width.

#include "graphics/jfont_internal.h"
#include "graphics/jgraphics_internal.h"

using namespace zel::graphics;

namespace {

// The current point in user space (the user point that maps to the device
// origin when there is no path).
juce::Point<float> currentUserPoint(t_jgraphics *g) {
  double x = 0, y = 0;
  jgraphics_get_current_point(g, &x, &y);
  return {(float)x, (float)y};
}

// Lays the glyphs out in user space with the start as the left end of the baseline; callers apply
// the transform afterwards.
juce::GlyphArrangement lineAt(t_jgraphics *g, const char *text, juce::Point<float> start) {
  juce::GlyphArrangement ga;
  ga.addLineOfText(g->state->font, juce::String::fromUTF8(text), start.x, start.y);
  return ga;
}

void advance(t_jgraphics *g, const juce::GlyphArrangement &ga, juce::Point<float> start) {
  // The arguments take in all glyphs from the first and count whitespace, so a trailing space
  // moves the point too.
  const float width = ga.getBoundingBox(0, -1, true).getWidth();
  // The path holds points already mapped by the user transform, so the new point is mapped before
  // it is added: with a scale of 2, start (10, 20) and width 30 give (80, 40).
  g->path.startNewSubPath(juce::Point<float>(start.x + width, start.y).transformedBy(g->state->user));
}

}  // namespace

void jgraphics_select_font_face(t_jgraphics *g, const char *family, long slant, long weight) {
  if (!g) return;
  // A temporary font resolves family, slant and weight while the current size is carried over; its
  // JUCE font is copied out before it is destroyed.
  t_jfont *font = jfont_create(family, slant, weight, fontSize(g->state->font));
  g->state->font = font->font;
  jfont_destroy(font);
}

void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font) {
  if (g && font) g->state->font = jfont_get_juce_font(font);
}

void jgraphics_set_font_size(t_jgraphics *g, double size) {
  if (g) g->state->font = fontWithSize(g->state->font, size);
}

void jgraphics_set_underline(t_jgraphics *g, long underline) {
  // Only the low byte counts, so 256 switches underlining off.
  if (g) g->state->font.setUnderline((underline & 0xff) != 0);
}

void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents) {
  if (g) fontExtents(g->state->font, extents);
}

void jgraphics_text_measure(t_jgraphics *g, const char *text, double *width, double *height) {
  if (g) measureFont(g->state->font, text, width, height);
}

void jgraphics_text_measuretext_wrapped(t_jgraphics *g, const char *text, double wrapwidth, long includewhitespace,
                                        double *width, double *height, t_atom_long *numlines) {
  if (!g) return;
  t_jfont *font = jfont_create_from_juce_font(g->state->font);
  jfont_text_measuretext_wrapped(font, text, wrapwidth, includewhitespace, width, height, numlines);
  jfont_destroy(font);
}

void jgraphics_show_text(t_jgraphics *g, const char *text) {
  if (!g || !text || !graphicsOf(g)) return;
  const juce::Point<float> start = currentUserPoint(g);
  const juce::GlyphArrangement ga = lineAt(g, text, start);
  juce::Graphics &jg = *graphicsOf(g);
  if (g->state->pattern)
    applySource(g, 1);
  else
    jg.setColour(g->state->fastColour);
  // Glyphs go straight to the device and so need the full transform, unlike the path, which takes
  // the user transform alone.
  ga.draw(jg, fullTransform(g->state));
  advance(g, ga, start);
}

// Adds the glyph outlines to the current path and paints nothing, so unlike jgraphics_show_text it
// needs no JUCE context.
void jgraphics_text_path(t_jgraphics *g, const char *text) {
  if (!g || !text) return;
  const juce::Point<float> start = currentUserPoint(g);
  const juce::GlyphArrangement ga = lineAt(g, text, start);
  juce::Path outlines;
  ga.createPath(outlines);
  g->path.addPath(outlines, g->state->user);
  advance(g, ga, start);
}
