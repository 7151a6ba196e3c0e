// The native views behind cocoa_utils_new_autoreleased_nsview: a counted
// component with a white background that can host a foreign X window (an
// on-screen browser's plug).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::platform::nativeview {

// The view as a component to place in a window (null for none).
juce::Component *component(void *view);
// Embeds the X window in the view, letting one embedded before go first.
void embed(void *view, unsigned long windowId);
// The embedded window's id, 0 for none.
unsigned long window(void *view);

}  // namespace zel::platform::nativeview
