// MIDI packets meet the scheduler here: each packet, from a poll or from a
// driver outside one, sets the scheduler's logical time to the packet's
// time and goes to the MIDI objects' hooks. The port keeps the state of the
// message being received (running status, system-exclusive in progress),
// so a message split across packets reaches the hooks whole.

#include <cstring>

#include "kernel/core/object_method_internal.h"
#include "kernel/sys/midiport_internal.h"
#include "kernel/sys/sched_internal.h"

namespace {

// Message kinds the MIDI-input hook is told.
constexpr t_atom_long kRealtime = 1;
constexpr t_atom_long kMessage = 2;
constexpr t_atom_long kSysex = 3;

void toInputHook(t_midiportinfo *port, t_atom_long kind, unsigned char *bytes, long length) {
  if (method m = zel::sched::midiInputHook())
    zel::invoke(m, port, (void *)(t_ptr_int)kind, bytes, (void *)(t_ptr_int)length);
}

}  // namespace

namespace zel::sched {

void dispatchMidi(t_midiportinfo *port, unsigned char *bytes, long length, t_scheduler *s, bool fromPoll,
                  double time) {
  if (!s) s = global();
  if (!port || !bytes || length <= 0) return;
  t_midiinputstate &in = port->input;
  in.data = (t_atom_long)(t_ptr_int)bytes;
  in.length = length;
  scheduler_settime(s, time);
  unsigned char first = bytes[0];
  if (first >= 0xF8) {
    toInputHook(port, kRealtime, bytes, 1);
    return;
  }
  toInputHook(port, kMessage, bytes, length);
  if (first & 0x80) {
    in.kind = (first >> 4) & 7;
    in.channel = (first & 0x0F) + port->channeloffset;
    if (first == 0xF0 || first == 0xF7) {
      in.sysex = 1;
    } else {
      in.data = (t_atom_long)(t_ptr_int)(bytes + 1);
      in.length = length - 1;
    }
  }
  auto *passed = reinterpret_cast<unsigned char *>((t_ptr_int)in.data);
  if (fromPoll) {
    if (method m = stdinMappingHook()) zel::invoke(m, &in, port, passed);
    if (method m = stdinInputHook()) zel::invoke(m, s, &in, port, passed);
  }
  if (in.sysex) {
    toInputHook(port, kSysex, bytes, (long)in.length);
    if (std::memchr(bytes, 0xF7, (size_t)length)) in.sysex = 0;
  }
}

}  // namespace zel::sched

extern "C" {

void sched_midipacket_scheduler(void *port, unsigned char *bytes, long length, t_scheduler *s, double time) {
  zel::sched::dispatchMidi(static_cast<t_midiportinfo *>(port), bytes, length, s, false, time);
}

}  // extern "C"
