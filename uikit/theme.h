// The theme's colours and the interface font for the toolkit's widgets,
// read when they are used.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include "zel/host/jgraphics.h"
#include "zel/jcolor.h"
#include "zel/jpatcher_document.h"
#include "zel/symbol.h"

namespace zel::uikit {

/** The theme colour of that name now; transparent black when unknown. */
inline juce::Colour themeColour(const char *name) {
  juce::Colour c;
  jcolor_getjucecolor(gensym(name), c);
  return c;
}

/** The theme colour of that name now, or nothing when the theme has none. */
inline std::optional<juce::Colour> findThemeColour(const char *name) {
  t_jrgba on;
  if (jcolor_getcolor(gensym(name), &on, nullptr) != KERR_NONE) return std::nullopt;
  return juce_color_from_jrgba(&on);
}

/** The interface font (the patcher's system font; JUCE's default face
    when none is set) at that height and style. */
inline juce::Font interfaceFont(float height, int style = juce::Font::plain) {
  t_symbol *family = systemfontsym();
  if (!family || !family->s_name[0]) return juce::Font(height, style);
  return juce::Font(juce::String::fromUTF8(family->s_name), height, style);
}

}  // namespace zel::uikit
