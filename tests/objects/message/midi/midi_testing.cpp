// The helpers of midi_testing.h.

#include "tests/objects/message/midi/midi_testing.h"

#include <sstream>

#include "kernel/sys/midi_internal.h"

namespace zel::test {

// Every test gets a new MIDI instance with the loopback driver loaded, and the ports are looked up
// by name only after the automatic set-up has run. Packets written as text are parsed to bytes,
// queued on an input port and delivered by polling the scheduler.
void MidiObjects::SetUp() {
  MessageTest::SetUp();
  sysmidi_createinstance();
  ASSERT_NE(sysmidi_getinstance(), nullptr);
  short path = 0;
  char file[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(ZEL_TEST_BUNDLES "/zelmidiloop.zlo", &path, file), 0);
  t_fourcc type = 0;
  fileformat_cstrtofiletype("iLaX", &type);
  ASSERT_EQ(sysmidi_trydriver(type, path, "zelmidiloop.zlo"), 0);
  // Letters a, b and channel offsets 0, 16 for both directions.
  object_method(sysmidi_getinstance(), gensym("autosetup"));
  loop = zel::midi::findDriver(gensym("loopback"));
  ASSERT_NE(loop, nullptr);
  for (int i = 0; i < 2; ++i) {
    t_symbol *name = gensym(i ? "Loop 2" : "Loop 1");
    in[i] = sysmidi_nametoport(name, 1);
    out[i] = sysmidi_nametoport(name, 0);
    ASSERT_NE(in[i], nullptr);
    ASSERT_NE(out[i], nullptr);
  }
  ASSERT_EQ(in[1]->channeloffset, 16);
}

void MidiObjects::TearDown() {
  // Delivers waiting packets while the boxes still exist; the MIDI instance goes last, after
  // everything made on top of it.
  poll();
  MessageTest::TearDown();
  for (t_object *x : freeLast) freeobject(x);
  freeLast.clear();
  zel::midi::destroyInstance();
}

void MidiObjects::poll() {
  // The bound ends the loop even if deliveries keep queuing new packets; the check comes after the
  // poll, so the scheduler runs at least once.
  for (int spins = 0; spins < 1000; ++spins) {
    double now = 0;
    clock_getftime(&now);
    sched_takepoll(1, now);
    if (!sysmidi_haspacket()) break;
  }
}

void MidiObjects::inject(int port, const std::vector<unsigned char> &bytes) {
  std::vector<unsigned char> copy(bytes);
  sysmidi_enqbigpacket(in[port], copy.data(), (t_atom_long)copy.size(), 0, 0.0);
  poll();
}

void MidiObjects::injectAll(const std::vector<std::string> &packets) {
  for (const std::string &p : packets) {
    std::istringstream text(p);
    int port = 0;
    char colon = 0;
    // For "1: 0x90 60 100" this reads 1 and the colon; base 0 below then takes 0x90 as 144 and 60
    // as decimal.
    text >> port >> colon;
    std::vector<unsigned char> bytes;
    std::string b;
    while (text >> b) bytes.push_back((unsigned char)std::stoul(b, nullptr, 0));
    inject(port, bytes);
  }
}

}  // namespace zel::test
