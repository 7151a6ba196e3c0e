// A MIDI world for the MIDI box tests: the message objects started, a fresh
// MIDI layer with the loopback driver (inputs and outputs "Loop 1" and
// "Loop 2", channel offsets 0 and 16; bytes sent to output N come back on
// input N), packets put on an input port and the scheduler polled until
// the queue is empty.
#pragma once

#include <string>
#include <vector>

#include "tests/objects/message/message_testing.h"

namespace zel::test {

class MidiObjects : public MessageTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Polls the scheduler until no packet waits.
  void poll();
  // Queues one packet on input port 0 or 1 and polls.
  void inject(int port, const std::vector<unsigned char> &bytes);
  // Packets written as "port: b b b", e.g. "1: 0x90 60 100", one per entry.
  void injectAll(const std::vector<std::string> &packets);

  t_midiportinfo *in[2] = {nullptr, nullptr};
  t_midiportinfo *out[2] = {nullptr, nullptr};
  t_sysmididriver *loop = nullptr;
  // Freed after the objects the test made (plug interfaces, schedulers).
  std::vector<t_object *> freeLast;
};

// Frees an object at the end of a scope.
struct Freed {
  t_object *x;
  ~Freed() {
    if (x) freeobject(x);
  }
};

}  // namespace zel::test
