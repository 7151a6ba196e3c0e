// The records behind fonts, text layouts and SVG images, and what the
// program's own code calls of them. A font's size goes through the global
// font scale both ways; its family is the name asked for, and the typeface
// resolver finds the installed face that draws it.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>

#include "zel/host/jfont.h"
#include "zel/jfont.h"
#include "zel/jtextlayout.h"

struct _jfont {
  int32_t refcount = 1;
  juce::Font font;
};

struct _jtextlayout {
  std::unique_ptr<juce::GlyphArrangement> glyphs = std::make_unique<juce::GlyphArrangement>();
  t_jrgba colour = {0, 0, 0, 1};
};

namespace zel::graphics {

// The font at size points (times the font scale), and its size back.
juce::Font fontWithSize(const juce::Font &font, double size);
double fontSize(const juce::Font &font);
void measureFont(const juce::Font &font, const char *text, double *width, double *height);
void fontExtents(const juce::Font &font, t_jgraphics_font_extents *extents);

// Gives JUCE's typeface hook to typefaceForFont.
void installTypefaceResolver();

}  // namespace zel::graphics

// The program's own calls.
t_jfont *jfont_create_from_juce_font(const juce::Font &font);
