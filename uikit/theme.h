// The theme's colours and the interface font for the toolkit's widgets,
// read when they are used.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "zel/host/jgraphics.h"
#include "zel/jcolor.h"
#include "zel/jpatcher_document.h"
#include "zel/symbol.h"

namespace zel::uikit {

/** The theme colour of that name now; the fallback (transparent black
    unless given) when the theme has none. */
inline juce::Colour themeColour(const char *name, juce::Colour fallback = {}) {
  juce::Colour c = fallback;
  jcolor_getjucecolor(gensym(name), c);
  return c;
}

/** The theme colour of that name now as a colour record, or nothing when
    the theme has none. */
inline std::optional<t_jrgba> findThemeRgba(t_symbol *name) {
  t_jrgba on;
  if (jcolor_getcolor(name, &on, nullptr) != KERR_NONE) return std::nullopt;
  return on;
}
inline std::optional<t_jrgba> findThemeRgba(const char *name) { return findThemeRgba(gensym(name)); }

/** Both values of the theme colour of that name: on, and off (on again
    for a colour without one); the fallback for both when the theme has
    none. */
inline std::pair<t_jrgba, t_jrgba> themeRgbaPair(t_symbol *name, t_jrgba fallback) {
  t_jrgba on = fallback, off = {-1, -1, -1, -1};
  if (jcolor_getcolor(name, &on, &off) != KERR_NONE) return {fallback, fallback};
  return {on, off.red >= 0 ? off : on};
}

/** The theme colour of that name now as a colour record; the fallback
    (opaque black unless given) when the theme has none. */
inline t_jrgba themeRgba(t_symbol *name, t_jrgba fallback = {0, 0, 0, 1}) {
  return findThemeRgba(name).value_or(fallback);
}
inline t_jrgba themeRgba(const char *name, t_jrgba fallback = {0, 0, 0, 1}) {
  return themeRgba(gensym(name), fallback);
}

/** The theme colour of that name now, or nothing when the theme has none. */
inline std::optional<juce::Colour> findThemeColour(const char *name) {
  if (auto on = findThemeRgba(name)) return juce_color_from_jrgba(&*on);
  return std::nullopt;
}

/** A colour record read the way the toolkit's 8-bit widgets read it: each
    channel clamped, times 255 and cut (not rounded); a channel that is no
    number gives 0. The menus and the code editor round alpha instead
    (roundAlpha). */
inline juce::Colour truncatedColour(const t_jrgba &c, bool roundAlpha = false) {
  auto channel = [](double v) {
    const double scaled = std::isfinite(v) ? v * 255.0 : 0.0;
    return (juce::uint8)(scaled < 0 ? 0 : scaled > 255 ? 255 : (int)scaled);
  };
  if (roundAlpha) {
    const double alpha = std::isfinite(c.alpha) ? std::clamp(c.alpha, 0.0, 1.0) : 0.0;
    return juce::Colour(channel(c.red), channel(c.green), channel(c.blue), (float)alpha);
  }
  return juce::Colour(channel(c.red), channel(c.green), channel(c.blue), channel(c.alpha));
}

/** The theme colour of that name read as truncatedColour does; transparent
    black when the theme has none. */
inline juce::Colour truncatedThemeColour(const char *name, bool roundAlpha = false) {
  auto on = findThemeRgba(name);
  return on ? truncatedColour(*on, roundAlpha) : juce::Colour();
}

/** The interface font (the patcher's system font; JUCE's default face
    when none is set) at that height and style. */
inline juce::Font interfaceFont(float height, int style = juce::Font::plain) {
  t_symbol *family = systemfontsym();
  if (!family || !family->s_name[0]) return juce::Font(height, style);
  return juce::Font(juce::String::fromUTF8(family->s_name), height, style);
}

}  // namespace zel::uikit
