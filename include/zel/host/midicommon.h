// The record that begins every MIDI input and output box, as the editing
// layer reads it to offer and bind ports. Never included by plug-ins. Main
// thread only.
#pragma once

#include <cstdint>

#include "zel/zel.h"

namespace zel::message {

struct t_through;

struct t_midicommon {
  t_object ob;
  t_object *plug;          // the device host's interface, or null
  t_midiportinfo *port;    // the bound port, or null
  t_through *bus;          // inputs: their class bus
  t_atom_long direction;   // 1 input, 0 output
  t_atom_long portnumber;  // port id + 1 of a chosen port, else 0
  int16_t channel;
  int16_t abbreviation;
  int16_t savedabbrev;
  char enabled;
  char matchport;
  char raw;
  signed char portmode;  // 1 all ports, 0 none, -1 derive from the channel
  // A port named through "name" that exists only as the MIDI layer's
  // placeholder: kept by name (the layer frees placeholders when the real
  // port appears) and bound once a listed port of that name exists.
  t_symbol *pendingname;
  t_scheduler *scheduler;  // inputs: the scheduler they subscribed for
  char attached;
};

}  // namespace zel::message
