// Theme colours as the code editors take them (uikit's truncatedThemeColour
// with the alpha rounded). Read anew at every colour update, so theme
// changes apply.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <initializer_list>
#include <utility>

namespace zel::jed {

/** "toolbar_background_active" while the component's window is the active
    one, else "toolbar_background_inactive". */
juce::Colour toolbarBackgroundFor(const juce::Component &c);

/** A scheme of (token type name, theme colour name) pairs, in type order. */
juce::CodeEditorComponent::ColourScheme
makeColourScheme(std::initializer_list<std::pair<const char *, const char *>> entries);

/** The scheme of JUCE's Lua and C++ tokenisers in their type order; the C++
    one has "Preprocessor" as its eleventh entry. */
juce::CodeEditorComponent::ColourScheme juceTokeniserColourScheme(bool withPreprocessor);

}  // namespace zel::jed
