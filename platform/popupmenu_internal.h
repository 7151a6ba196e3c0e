// The platform popup's seam for tests: given the converted menu, the handler
// answers the chosen id (0 for none) in place of the modal menu, inside the
// same depth reset; the hint function is what a highlighted item calls.
#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::platform::popup {

using Handler = std::function<int(const juce::PopupMenu &)>;
void setHandler(Handler handler);

// The menu's title text: up to the first "<end>", any case.
juce::String titleOf(const juce::String &text);

}  // namespace zel::platform::popup
