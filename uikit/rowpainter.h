// The row of a sectioned list as the program draws it everywhere: the row
// filled in the colour the caller set, a first icon at 18, 4, a second one
// at 36, 4, the text in bold from x 36 (54 after a second icon) and the
// second text after it in the given font. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::uikit {

/** Icons may be invalid images; dash puts " - " between the two texts. */
void paintRowItem(juce::Graphics &g, int width, int height, bool isMouseOver, bool isMouseDown,
                  const juce::Font &font, const juce::Image &icon, const juce::Image *secondIcon,
                  const juce::String &text, const juce::String &secondText, bool dash);

}  // namespace zel::uikit
