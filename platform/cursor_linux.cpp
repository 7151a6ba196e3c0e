// The pointer and scroll-bar services on Linux: each mouse source shows
// JUCE's empty cursor in the window it is over until revealed, and X has no
// system-wide scroll-bar preference to read.
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/cocoa_utils.h"

extern "C" {

int cocoa_utils_getscrollbarpreference(void) { return 1; }

void cocoa_utils_hidecursor(void) {
  for (juce::MouseInputSource source : juce::Desktop::getInstance().getMouseSources()) source.hideCursor();
}

void cocoa_utils_showcursor(void) {
  for (juce::MouseInputSource source : juce::Desktop::getInstance().getMouseSources()) source.revealCursor();
}

}  // extern "C"
