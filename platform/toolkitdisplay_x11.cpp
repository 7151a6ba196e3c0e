// Sending JUCE's buffered X requests; JUCE's X headers are wanted only here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/toolkitdisplay_internal.h"

namespace zel::platform {

void flushToolkitDisplay() {
  auto *system = juce::XWindowSystem::getInstanceWithoutCreating();
  if (!system || !system->getDisplay()) return;
  juce::XWindowSystemUtilities::ScopedXLock hold;
  juce::X11Symbols::getInstance()->xFlush(system->getDisplay());
}

}  // namespace zel::platform
