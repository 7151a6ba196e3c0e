// The MIDI layer's port record ("midiportinfo", a kernel block), in the
// field order drivers and the MIDI objects rely on. The scheduler's packet
// dispatch keeps the input state at its end; the MIDI layer itself fills
// the rest. Not part of the host API.
#pragma once

#include <cstdint>

#include "zel/sched.h"
#include "zel/zel_types.h"

// The state of the message being received; the hooks get a pointer to it.
struct t_midiinputstate {
  t_atom_long kind;     // bits 4-6 of the last status byte
  t_atom_long channel;  // low four bits plus the port's channel offset
  t_atom_long sysex;    // a system-exclusive message is in progress
  t_atom_long length;   // of the current bytes
  t_atom_long data;     // the current bytes (a pointer)
};

struct t_midiportinfo {
  t_symbol *name;
  void *driver;
  void *data;
  t_atom_long id;
  int16_t abbreviation;
  int16_t channeloffset;
  char enabled;
  char dynamic;
  char persistent;
  char deleted;
  t_ptr_int data1;
  char driverflags;
  t_midiinputstate input;
  char mapping;
};

namespace zel::sched {

// One packet for the MIDI objects' hooks at the packet's time on the
// scheduler (null: the global one); fromPoll also runs the mapping and
// standard-input hooks.
void dispatchMidi(t_midiportinfo *port, unsigned char *bytes, long length, t_scheduler *s, bool fromPoll,
                  double time);

}  // namespace zel::sched
