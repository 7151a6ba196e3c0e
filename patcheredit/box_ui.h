// The editor's methods of some built-in boxes, put in place of the
// placeholders their classes register: the port chooser of the MIDI boxes,
// the "create the other end" entry of send and receive, and the list of the
// boxes that use a bus. Main thread only (they show popup menus and make
// boxes).
#pragma once

#include "zel/zel.h"

extern "C" {

// A MIDI input or output class ("midiformat" and "midiparse" get none): its
// "dblclick", "objectspecific_enumerate" and "objectspecific_itemchosen".
void midicommon_ui_initclass(t_class *c);
// The registered "send" and "receive" box classes: the same three methods.
void send_ui_initclass(void);
void receive_ui_initclass(void);
// The hidden bus class "through": its "dblclick".
void through_ui_initclass(void);

}  // extern "C"

namespace zel::patcheredit {

// The most boxes the bus list offers.
constexpr long kBusListEntries = 256;

}  // namespace zel::patcheredit
