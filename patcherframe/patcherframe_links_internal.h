// What the frame takes from the built parts around it (bodies in
// patcherframe_links.cpp): the animator the toolbars slide with, whether a
// window looks active, and the insert-object keys of the application's key
// command table (a test may replace the look-up). These are no least forms.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/PatcherToolbarComponent.h"
#include "zel/zel_types.h"

class PatcherFrameComponent;
struct _jtoolbaritem;

namespace zel::patcherframe {

// The animation the toolbars and bars slide with.
void slideTo(juce::Component &c, juce::Rectangle<int> bounds, int milliseconds);

// Whether the nearest top-level window counts as active for toolbars and
// the divider: active, the active non-floating window, or floating.
bool windowLooksActive(const juce::Component &c);

// The insert-object key of a command's message (the application's key
// command table), null for none; tests may replace the lookup.
using InsertObjectLookup = t_symbol *(*)(t_symbol *message);
t_symbol *interfaceLookupInsertObj(t_symbol *message);
void setInsertObjectLookup(InsertObjectLookup lookup);

}  // namespace zel::patcherframe
