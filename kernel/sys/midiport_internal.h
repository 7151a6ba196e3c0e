// The scheduler's side of the MIDI port record (zel/midi.h): one packet's
// dispatch to the MIDI objects' hooks. Not part of the host API.
#pragma once

#include "zel/midi.h"
#include "zel/sched.h"

namespace zel::sched {

// One packet for the MIDI objects' hooks at the packet's time on the
// scheduler (null: the global one); fromPoll also runs the mapping and
// standard-input hooks.
void dispatchMidi(t_midiportinfo *port, unsigned char *bytes, long length, t_scheduler *s, bool fromPoll,
                  double time);

}  // namespace zel::sched
