// Which installed face draws a font the program names. JUCE on Linux knows
// only the families it finds in font files and does not follow fontconfig's
// aliases, so the faces the program's texts name are mapped here; any other
// family goes to the graphics layer's resolver.
#include "app/ZelLookAndFeel.h"

#include "zel/host/jfont.h"

namespace {

// "Lato Heavy" is the family Lato in the style Heavy; a plain "Regular"
// keeps the font's own bold and italic flags.
bool latoStyle(const juce::String &name, juce::String &style) {
  if (!name.startsWith("Lato ")) return false;
  style = name.fromFirstOccurrenceOf("Lato ", false, false).trim();
  return style.isNotEmpty();
}

juce::Font inFamily(const juce::Font &font, const juce::String &family) {
  juce::Font f(font);
  f.setTypefaceName(family);
  f.setTypefaceStyle(juce::Font(family, font.getHeight(), font.getStyleFlags()).getTypefaceStyle());
  return f;
}

}  // namespace

juce::Typeface::Ptr ZelLookAndFeel::getTypefaceForFont(const juce::Font &font) {
  const juce::String name = font.getTypefaceName();
  if (name == "Sans Serif")
    return juce::LookAndFeel::getTypefaceForFont(
        juce::Font(juce::Font::getDefaultSansSerifFontName(), font.getHeight(), font.getStyleFlags()));
  if (name == "Arial") return zel::graphics::typefaceForFont(inFamily(font, "Liberation Sans"));
  // The face the compact popup menus name is not installed.
  if (name == "Orvanta Sans Medium") {
    juce::Font f = inFamily(font, "Lato");
    f.setTypefaceStyle("Medium");
    return zel::graphics::typefaceForFont(f);
  }
  if (name == "Lucida Grande") return zel::graphics::typefaceForFont(inFamily(font, "Lato"));
  juce::String style;
  if (latoStyle(name, style)) {
    juce::Font f = inFamily(font, "Lato");
    if (style != "Regular") f.setTypefaceStyle(font.isItalic() ? style + " Italic" : style);
    return zel::graphics::typefaceForFont(f);
  }
  return zel::graphics::typefaceForFont(font);
}
