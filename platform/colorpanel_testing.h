// The colour panel's test seam: its window and selector, for tests that
// click in it. Included by tests and by colorpanel.cpp only.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "zel/zel_types.h"

namespace zel::platform::colorpanel {

// Null before the first cocoa_utils_colorpanel_init.
juce::DocumentWindow *window();
juce::ColourSelector *selector();
// Closes the panel without telling anyone and forgets it.
void closeForTests();
// The object the panel tells of changes, or null.
t_object *receiver();

}  // namespace zel::platform::colorpanel
