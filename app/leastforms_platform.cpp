// Least forms of the camera and microphone permission class and of the
// platform's window calls the menus use.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/leastforms.h"

extern "C" {

void avauthchecker_init(void) {}

void cocoa_utils_miniaturizeall(void) {
  for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i))
      if (auto *peer = w->getPeer()) peer->setMinimised(true);
}

// Linux has no system Window menu to update.
void cocoa_utils_updatewindowsmenu(void) {}

}  // extern "C"
