// The least forms of what the browser layer reaches of parts not built yet:
// the application's unit-test flag and the platform's native views.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel.h"

// Set while the application runs in its unit-test mode.
extern bool g_zelapp_unittest;

// Least form of the platform's native views until they land: a counted
// JUCE component that embeds a foreign X window (the browser's plug) when
// given its id. A new view is autoreleased: its first reference goes on the
// next turn of the message loop unless retained.
extern "C" {
void *cocoa_utils_new_autoreleased_nsview(void);
void cocoa_utils_nsview_retain(void *view);
void cocoa_utils_nsview_release(void *view);
}

namespace zel::web {
// The view as a component to place in a window (null for none).
juce::Component *nativeViewComponent(void *view);
// Embeds the X window in the view, replacing one embedded before.
void nativeViewEmbed(void *view, unsigned long windowId);
// The embedded window's id, 0 for none.
unsigned long nativeViewWindow(void *view);
}  // namespace zel::web
