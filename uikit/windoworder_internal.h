// The order of the desktop windows, front-most last, and moving a window in
// it. With a window manager the order is the root window's
// _NET_CLIENT_LIST_STACKING; without one (Xvfb) it is the stacking of the
// root's children, and raising is done here since nothing else raises.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/host/windoworder.h"

namespace zel::uikit::windoworder {

/** Raises the window when no window manager does it. */
void raise(juce::Component &window);
/** Puts the window right behind the other one. */
void placeBehind(juce::Component &window, juce::Component &other);

}  // namespace zel::uikit::windoworder
