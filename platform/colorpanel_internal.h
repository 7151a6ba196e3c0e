// The colour panel's window and selector, for tests that click in it.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace zel::platform::colorpanel {

// Null before the first cocoa_utils_colorpanel_init.
juce::DocumentWindow *window();
juce::ColourSelector *selector();
// Closes the panel without telling anyone and forgets it.
void closeForTests();

}  // namespace zel::platform::colorpanel
