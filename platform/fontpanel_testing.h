// The font panel's test seam: its window and parts, for tests that click in
// it. Included by tests and by fontpanel.cpp only; the refresh the
// application installs is in zel/host/fontpanel_window.h.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "zel/host/fontpanel_window.h"
#include "zel/zel.h"

namespace zel::platform::fontpanel {

// Null until the first show or selection.
juce::DocumentWindow *window();
juce::ListBox *families();
juce::TextEditor *sizeField();
juce::ColourSelector *colour();
// The family names the list shows, in order (precomposed UTF-8).
const juce::StringArray &familyNames();
// The selected font's name and size; empty before any selection.
juce::String selectedName();
double selectedSize();
// A name in canonical precomposed form (NFC), as names are compared and sent.
juce::String precomposed(const juce::String &name);
// Whether the face is fixed-pitch.
bool isFixedPitch(const juce::String &family);
// Closes the panel and forgets the selection.
void resetForTests();

}  // namespace zel::platform::fontpanel
