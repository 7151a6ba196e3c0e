// What the menubar box's files share beyond what the editing layer reads
// (zel/host/menubar.h): item texts, slots by number.
#pragma once

#include <string>

#include "zel/host/menubar.h"
#include "zel/zel.h"

namespace zel::message::menubar {

constexpr long kMaxItemText = 256;  // bytes, terminator included

// The slot of a 1-based number or null when out of 1..64.
Slot *slotAt(Menubar *x, t_atom_long number);
// Item text as stored: "(" dropped (disabled), a final "/" and one printable
// character dropped (the shortcut); cut to kMaxItemText on a character.
void parseItemText(const char *text, t_symbol **out, long *shortcut, char *enabled);
// The text written back: "(" when disabled, "/" and the shortcut.
std::string itemSaveText(const MbItem &item);
// Whether the box is attached to the receiver bound to "menubar".
bool attached(const Menubar *x);

}  // namespace zel::message::menubar
