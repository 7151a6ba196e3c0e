// The platform popup's parts its neighbours share (its test seam is
// popupmenu_testing.h).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::platform::popup {

// The menu's title text: up to the first "<end>", any case.
juce::String titleOf(const juce::String &text);

}  // namespace zel::platform::popup
