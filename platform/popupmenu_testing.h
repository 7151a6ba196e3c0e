// The platform popup's test seam: given the converted menu, the handler
// answers the chosen id (0 for none) in place of the modal menu, inside the
// same depth reset. Included by tests and by popupmenu.cpp only.
#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::platform::popup {

using Handler = std::function<int(const juce::PopupMenu &)>;
void setHandler(Handler handler);

}  // namespace zel::platform::popup
