// The MIDI port menu that a MIDI box's double-click shows: the kernel builds
// it, the application shows it with the toolkit's pop-up menu. Main thread.
#pragma once

#include <string>
#include <vector>

#include "zel/midi.h"

namespace zel::midi {

// Items are texts, "" a separator; ids count from 1 over all items; 0
// marks an item that is not offered.
struct PortMenu {
  std::vector<std::string> items;
  long none = 0;       // "None"
  long all = 0;        // "All Devices by Channel" / "All Devices"
  long firstPort = 0;  // the id of the first port item
  long checked = 0;
  long shiftUp = 0;  // pixels the menu opens above the mouse
};
PortMenu buildPortMenu(t_symbol *classname, long flags, t_midiportinfo *current, long direction);
// Shows a port menu and answers the chosen id, 0 for none. Until the
// application gives one, nothing is chosen.
using PortPopup = long (*)(const PortMenu &menu);
void setPortPopup(PortPopup popup);

}  // namespace zel::midi
