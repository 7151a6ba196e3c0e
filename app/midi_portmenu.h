// The MIDI port menu of a MIDI box's double-click, shown as a pop-up menu.
#pragma once

#include "zel/host/midiports.h"
#include "zel/jgraphics.h"

namespace zel::app {

// Shows the menu with its top-left corner at the screen point; the chosen
// item's id, 0 when none was chosen.
long showMidiPortMenuAt(const zel::midi::PortMenu &menu, t_pt where);
// The kernel's port menu from now on: at the mouse, raised by the menu's
// shift.
void installMidiPortMenu();

}  // namespace zel::app
