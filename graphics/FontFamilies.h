// The installed font families, for the font menus and windows of any folder.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zel::graphics {

// Every installed family, listed once per run when first asked (a font menu
// or the font window: listing reads every installed face's names, which
// start-up has no need of).
const juce::StringArray &installedFontFamilies();
// Whether a family of exactly that name is installed, without the list.
bool isInstalledFontFamily(const juce::String &family);
// How many times this run asked for the list of installed families.
int fontFamilyListRequests();

}  // namespace zel::graphics
