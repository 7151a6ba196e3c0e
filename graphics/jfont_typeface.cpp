// Which installed typeface draws a font. JUCE on Linux knows only the
// families it finds in font files and ignores fontconfig's aliases, so a
// family it does not know is matched by fontconfig first; a family that
// matches nothing installed is drawn with the default sans.

#include <map>

#include "zel/host/fontmatch.h"
#include "graphics/FontFamilies.h"
#include "graphics/jfont_internal.h"

namespace juce {
using GetTypefaceForFont = Typeface::Ptr (*)(const Font &);
extern GetTypefaceForFont juce_getTypefaceForFont;
}  // namespace juce

namespace {

// Fonts are used on the main thread only, so the table takes no lock.
juce::String installedFamilyFor(const juce::String &family) {
  static std::map<juce::String, juce::String> resolved;
  auto it = resolved.find(family);
  if (it != resolved.end()) return it->second;
  const auto m = zel::graphics::fontmatch::match(family, {});
  const juce::String name =
      m.found && zel::graphics::isInstalledFontFamily(m.family) ? m.family : juce::Font::getDefaultSansSerifFontName();
  resolved.emplace(family, name);
  return name;
}

}  // namespace

namespace zel::graphics {

juce::Typeface::Ptr typefaceForFont(const juce::Font &font) {
  const juce::String name = font.getTypefaceName();
  if (name.startsWithChar('<') || isInstalledFontFamily(name)) return juce::Font::getDefaultTypefaceForFont(font);
  juce::Font installed(font);
  installed.setTypefaceName(installedFamilyFor(name));
  return juce::Font::getDefaultTypefaceForFont(installed);
}

void installTypefaceResolver() {
  if (juce::juce_getTypefaceForFont == typefaceForFont) return;
  // A look-and-feel made later takes the hook and calls typefaceForFont
  // itself; until one exists the hook is ours.
  if (juce::juce_getTypefaceForFont == nullptr) {
    juce::juce_getTypefaceForFont = typefaceForFont;
    juce::Typeface::clearTypefaceCache();
  }
}

}  // namespace zel::graphics
