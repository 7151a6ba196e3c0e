// Whether a text or an outline reads on what it is drawn over: the colour a
// component stands on, the contrast ratio of two colours (relative
// luminance, as the accessibility guidelines define it) and the readable
// choice between a wanted colour and black or white.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::uikit {

/** The colour a component is drawn over: the background of the first
    alert or window that holds it, else the window colour of its look-and-feel. */
juce::Colour backdropOf(const juce::Component &c);

/** The contrast ratio of two opaque colours, 1 to 21. */
double contrastRatio(juce::Colour a, juce::Colour b);

/** The wanted colour when it reads at least 4.5:1 on the background,
    else black or white, whichever reads better. */
juce::Colour readableOn(juce::Colour wanted, juce::Colour background);

}  // namespace zel::uikit
