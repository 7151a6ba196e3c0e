// What the MIDI input and output boxes share: the record that begins every
// one of them, the port and channel set-up, the port messages and
// attributes, the input and output families of the channel-message classes,
// the class buses and the hooks the scheduler's packet router calls.
#pragma once

#include <cstdint>

#include "objects/message/through.h"
#include "zel/host/midicommon.h"
#include "zel/zel.h"

namespace zel::message {

// Channel-message input objects.
struct t_stdin {
  t_midicommon c;
  void *valueout;
  void *numberout;    // or null
  void *channelout;   // or null
  t_atom_long fixed;  // -1: every number
  char numberfirst;
  char zerobased;  // pgmin
  char programs;   // pgmin: reports 1 .. 128 unless zerobased
};

// Channel-message output objects.
struct t_stdout {
  t_midicommon c;
  int16_t status;
  int16_t data;
  unsigned char statusbase;
  unsigned char length;
  char dataorder;  // 1: the inlet value is the last byte
  char zerobased;  // pgmout
};

// (value - 1) modulo 16 in 0 .. 15 for any value, 0 and negatives included.
inline long channelIndex(t_atom_long value) {
  t_atom_long r = (value - 1) % 16;
  return (long)(r < 0 ? r + 16 : r);
}
inline t_atom_long clip127(t_atom_long v) { return v < 0 ? 0 : v > 127 ? 127 : v; }

// Common set-up of a newly allocated object.
void midicommon_setup(t_midicommon *x, t_atom_long portid, t_atom_long channel, short abbreviation, short found,
                      long direction);
// Unsubscribes an input and forgets the object in the port-change registry.
void midicommon_free(t_midicommon *x);
// Resolves the port through the plug interface when one is set and none bound,
// and binds a pending name once its port exists.
void midicommon_getport(t_midicommon *x);
void midicommon_port(t_midicommon *x, t_symbol *s);
void midicommon_portchanged(t_midicommon *x, t_midiportinfo *changed);
// The common methods and the "name" and "matchport" attributes.
void midicommon_addmethods(t_class *c, bool inletinfo);
// The bus of the name, made on first use and kept (one reference).
t_through *midicommon_bus(const char *name);

// The class buses of the channel messages, and the registry's hold on the
// MIDI layer's port changes (both once).
void stdin_makebuses();
void midicommon_install();

// The channel-message families.
void stdin_addmethods(t_class *c, bool threebytes);
void stdin_free(t_stdin *x);
void stdout_addmethods(t_class *c, bool threebytes);
void stdout_setup(t_stdout *x, t_atom_long portid, t_atom_long channel, short abbreviation, short found,
                  unsigned char statusbase, char dataorder, unsigned char length, long inlets);
void stdout_int(t_stdout *x, t_atom_long v);

// The scheduler's hooks.
void stdin_sendinput(t_scheduler *s, t_midiinputstate *in, t_midiportinfo *port, unsigned char *data);
void stdin_handlemapping(t_midiinputstate *in, t_midiportinfo *port, unsigned char *data);
void midiin_sendinput(t_midiportinfo *port, void *index, unsigned char *bytes, void *count);

// The registering functions, by row of the MIDI table.
void bendin_initclass();
void ctlin_initclass();
void notein_initclass();
void pgmin_initclass();
void polyin_initclass();
void touchin_initclass();
void midiin_initclass();
void rtin_initclass();
void sysexin_initclass();
void bendout_initclass();
void ctlout_initclass();
void noteout_initclass();
void pgmout_initclass();
void polyout_initclass();
void touchout_initclass();
void midiout_initclass();
void midiformat_initclass();
void midiparse_initclass();

}  // namespace zel::message
