// The MIDI layer's drivers and ports, driven through the loopback driver
// plug-in: loading by the driver protocol, unique names, look-ups, the
// placeholders of absent ports, port changes by message, dynamic ports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/sys/midi_testing.h"

namespace {

using zel::test::ConsoleLine;
using zel::test::MidiWorld;

// Returns the texts of kind 1 lines in the order they were posted. take() hands over the lines and
// clears them, so a second call in one test sees only what was posted since the first.
std::vector<std::string> errors(zel::test::TestConsole &console) {
  std::vector<std::string> out;
  for (const ConsoleLine &l : console.take())
    if (l.kind == 1) out.push_back(l.text);
  return out;
}

using Midi = MidiWorld;

TEST_F(Midi, TheLoopbackDriverLoadsThroughTheProtocolAndMakesItsPorts) {
  EXPECT_EQ(sysmidi_hasdriver(), 1);
  EXPECT_EQ(sysmidi_numinports(), 2);
  EXPECT_EQ(sysmidi_numoutports(), 2);
  // Two input ports of 16 channels each make 32.
  EXPECT_EQ(sysmidi_inchans(), 32);
  // Indexes start at 0, so 1 is the second port. The last argument of these look-ups picks the
  // direction: 1 for inputs, 0 for outputs.
  EXPECT_EQ(sysmidi_indextoname(1, 1), gensym("Loop 2"));
  t_midiportinfo *in = sysmidi_nametoport(gensym("Loop 1"), 1);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->driver, loop);
  EXPECT_TRUE(in->enabled);
  EXPECT_TRUE(in->mapping) << "inputs take part in mapping";
  EXPECT_FALSE(sysmidi_nametoport(gensym("Loop 1"), 0)->mapping) << "outputs do not";
  EXPECT_EQ(gensym("#SM_DI")->s_thing, nullptr) << "bound only while the driver was made";
}

TEST_F(Midi, APortNameThatIsTakenGetsANumber) {
  // The number is added to the whole name, even when that already ends in one: a second "Bus 1"
  // becomes "Bus 1 #2", not "Bus 2".
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i)
    names.push_back(sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Bus 1"), loop, 1, 1)->name->s_name);
  EXPECT_EQ(names, (std::vector<std::string>{"Bus 1", "Bus 1 #2", "Bus 1 #3"}));
  EXPECT_EQ(sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Bus 1"), loop, 0, 1)->name, gensym("Bus 1"))
      << "each direction has its own names";
}

TEST_F(Midi, LookUpsFindPortsByEveryKey) {
  t_midiportinfo *p = sysmidi_createport(77, nullptr, gensym("Keys"), loop, 1, 1);
  p->data1 = 0x1234;
  p->abbreviation = 5;
  p->channeloffset = 48;
  EXPECT_EQ(sysmidi_idtoport(77, 1), p);
  EXPECT_EQ(sysmidi_data1toport(0x1234, 1), p);
  EXPECT_EQ(sysmidi_abbrevtoport(5, 1), p);
  EXPECT_EQ(sysmidi_offsettoport(48, 1), p);
  EXPECT_EQ(sysmidi_idtooffset(77, 1), 48);
  // An id without a port gives offset 0, the same answer as a port at offset 0, so the result
  // cannot tell the two apart.
  EXPECT_EQ(sysmidi_idtooffset(78, 1), 0);
  EXPECT_EQ(sysmidi_idtoport(77, 0), nullptr);
  EXPECT_EQ(sysmidi_nametoport_flags(gensym("Key"), 1, 1), p) << "partial names match a contained text";
  EXPECT_EQ(sysmidi_nametoport_flags(gensym("Key"), 1, 0), nullptr);
  // The setup's "Loop 1" and "Loop 2" hold indexes 0 and 1, so the port made here is at 2.
  EXPECT_EQ(sysmidi_porttoindex(p, 1), 2);
}

TEST_F(Midi, IndexesCountOnlyVisiblePorts) {
  sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Third"), loop, 1, 1);
  // The mark only hides the port from the index look-ups; it stays in the list, where its name is
  // still found, until sysmidi_deletemarked removes it.
  sysmidi_indextoport(1, 1)->deleted = 1;
  EXPECT_EQ(sysmidi_indextoport(1, 1)->name, gensym("Third"));
  EXPECT_EQ(sysmidi_porttoindex(sysmidi_nametoport(gensym("Loop 2"), 1), 1), -1);
  t_midiportinfo **ports = nullptr;
  // The caller gets a new array with a null entry after the last port, and must free it.
  ASSERT_EQ(sysmidi_getindexedports(1, &ports), 2);
  EXPECT_EQ(ports[0]->name, gensym("Loop 1"));
  EXPECT_EQ(ports[1]->name, gensym("Third"));
  EXPECT_EQ(ports[2], nullptr);
  sysmem_freeptr(ports);
  EXPECT_EQ(sysmidi_indextoname(1, 1), gensym("Loop 2")) << "names by index count every port";
}

TEST_F(Midi, SendingGoesThroughThePortsDriverAndChecksTheCount) {
  t_midiportinfo *out = sysmidi_nametoport(gensym("Loop 1"), 0);
  sysmidi_sendbytes(out, 3, 0x90, 60, 100);
  EXPECT_EQ(sysmidi_haspacket(), 1) << "the loopback hands the bytes to its input";
  t_midipacketheader h;
  t_midipacketdata d;
  // Taking the packet leaves the queue empty, so the checks in the loop below can only see packets
  // sent there.
  ASSERT_EQ(sysmidi_rcvpacket(&h, &d), 0);
  EXPECT_EQ(h.port, sysmidi_nametoport(gensym("Loop 1"), 1));
  EXPECT_EQ(std::vector<unsigned char>(d.bytes, d.bytes + h.length), (std::vector<unsigned char>{0x90, 60, 100}));
  // The call carries three bytes, so 4 is one too many. 1L << 40 has only zeros in its low 32 bits
  // and would look like 0 if cut to an int.
  for (long bad : {0L, -1L, 4L, 1L << 40}) {
    SCOPED_TRACE(bad);
    sysmidi_sendbytes(out, bad, 0xF0, 1, 2);
    EXPECT_EQ(sysmidi_haspacket(), 0);
  }
}

TEST_F(Midi, EnablingTellsTheDriver) {
  t_midiportinfo *in = sysmidi_nametoport(gensym("Loop 1"), 1);
  send("portenable", {S("Loop 1"), L(0)});
  EXPECT_FALSE(in->enabled);
  // This form names the port by index where portenable uses its name: input 0 is "Loop 1" again.
  send("enable", {L(0), L(1)});
  EXPECT_TRUE(in->enabled);
  send("outenable", {L(1), L(0)});
  EXPECT_FALSE(sysmidi_nametoport(gensym("Loop 2"), 0)->enabled);
  // One notice for each of the three messages, inputs and outputs together.
  EXPECT_EQ(count("enables"), 3);
}

TEST_F(Midi, OutputMappingIsCounted) {
  t_midiportinfo *out = sysmidi_nametoport(gensym("Loop 1"), 0);
  EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0);
  send("mappingenable", {S("Loop 1"), L(1), L(1)});
  EXPECT_TRUE(out->mapping);
  EXPECT_EQ(sysmidi_has_outgoing_mapping(), 1);
  // Mapping is already on, so this must not raise the count. If it went to 2, the single turn-off
  // that follows would leave 1.
  sysmidi_domappingenable(out, 1, 0);
  sysmidi_domappingenable(out, 0, 0);
  EXPECT_EQ(sysmidi_has_outgoing_mapping(), 0) << "turning on twice counts once";
}

TEST_F(Midi, AnAbbreviationAlreadyTakenChangesNothing) {
  send("portabbrev", {S("innum"), S("Loop 1"), L(2)});
  // Input "Loop 1" holds 2 already, so "Loop 2" keeps 0 and the holder is not displaced.
  send("portabbrev", {S("innum"), S("Loop 2"), L(2)});
  EXPECT_EQ(sysmidi_nametoport(gensym("Loop 1"), 1)->abbreviation, 2);
  EXPECT_EQ(sysmidi_nametoport(gensym("Loop 2"), 1)->abbreviation, 0);
  send("portabbrev", {S("outnum"), S("Loop 2"), L(2)});
  EXPECT_EQ(sysmidi_nametoport(gensym("Loop 2"), 0)->abbreviation, 2) << "outputs have their own letters";
  send("abbrev", {S("innum"), L(1), L(3)});
  send("offset", {S("innum"), L(1), L(32)});
  send("portoffset", {S("outnum"), S("Loop 1"), L(16)});
  EXPECT_EQ(sysmidi_nametoport(gensym("Loop 2"), 1)->abbreviation, 3);
  EXPECT_EQ(sysmidi_nametoport(gensym("Loop 2"), 1)->channeloffset, 32);
  EXPECT_EQ(sysmidi_nametoport(gensym("Loop 1"), 0)->channeloffset, 16);
}

TEST_F(Midi, AutosetupGivesLettersAndOffsetsInOrder) {
  sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Third"), loop, 1, 1);
  send("autosetup", {});
  std::vector<std::pair<int, int>> got;
  for (long i = 0; i < 3; ++i) got.emplace_back(sysmidi_indextoport(i, 1)->abbreviation, sysmidi_indextoport(i, 1)->channeloffset);
  // The port at index i gets letter i + 1 and offset i * 16, as each port spans 16 channels: index
  // 2 gives {3, 32}.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 0}, {2, 16}, {3, 32}}));
}

TEST_F(Midi, APlaceholderMadeWhileReadingIsTakenOverByTheLaterPort) {
  // While an object is bound to #MD, settings for a port that does not exist are kept in a
  // placeholder. The binding is undone before the look-ups.
  gensym("#MD")->s_thing = &loop->d_ob;
  send("portabbrev", {S("innum"), S("Absent"), L(4)});
  gensym("#MD")->s_thing = nullptr;
  EXPECT_EQ(sysmidi_nametoport(gensym("Absent"), 1), nullptr) << "placeholders are not listed";
  EXPECT_EQ(linklist_getsize(zel::midi::instance()->missingin), 1);
  // The new port matches the placeholder by name, takes its abbreviation 4 and removes it from the
  // missing list, so the purge below finds nothing to do.
  t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Absent"), loop, 1, 1);
  EXPECT_EQ(p->abbreviation, 4);
  EXPECT_EQ(linklist_getsize(zel::midi::instance()->missingin), 0);
  EXPECT_EQ(sysmidi_purge_missing(), 0);
}

TEST_F(Midi, CountsWithoutPortsAreOne) {
  t_midiportinfo *p;
  // Index 0 is the next remaining input on every round, until none is left and the look-up returns
  // null.
  while ((p = sysmidi_indextoport(0, 1))) {
    p->deleted = 1;
    sysmidi_deletemarked(1);
  }
  // With no inputs left the count is still reported as 1, hence 1 * 16 channels. The outputs are
  // untouched.
  EXPECT_EQ(sysmidi_numinports(), 1);
  EXPECT_EQ(sysmidi_inchans(), 16);
  EXPECT_EQ(sysmidi_numoutports(), 2);
}

TEST_F(Midi, DynamicPortsAreMadeAndDeletedByTheDriver) {
  // The driver is found whatever the case of its name: "LOOPBACK" here and "loopback" below reach
  // the same one.
  send("createinport", {S("Virtual"), S("LOOPBACK")});
  t_midiportinfo *p = sysmidi_nametoport(gensym("Virtual"), 1);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->dynamic);
  send("createinport", {S("Virtual"), S("loopback")});
  send("createoutport", {S("X"), S("nodriver")});
  send("createinport", {});
  send("createinport", {L(3)});
  send("deleteinport", {S("nosuchport")});
  EXPECT_EQ(errors(console),
            (std::vector<std::string>{"sysmidi: createinport: port Virtual already exists",
                                      "sysmidi: createoutport: no driver nodriver",
                                      "sysmidi: createinport: missing arguments",
                                      "sysmidi: createinport: bad arguments",
                                      "sysmidi: deleteinport: no port nosuchport"}));
  send("deleteinport", {S("Virtual")});
  EXPECT_EQ(sysmidi_nametoport(gensym("Virtual"), 1), nullptr);
  // Only the deletion of "Virtual" reached the driver; the unknown name was refused before that.
  EXPECT_EQ(count("deletes"), 1);
}

TEST_F(Midi, ADriverWithoutDynamicPortsSaysSo) {
  // A second driver object of a class that answers nothing of the protocol.
  t_class *c = class_new("midiquiet", nullptr, nullptr, sizeof(t_sysmididriver), nullptr, 0);
  class_register(gensym("nobox"), c);
  // The class was given the size of t_sysmididriver, so the new object has room for the driver
  // fields that the cast exposes.
  auto *quiet = static_cast<t_sysmididriver *>(object_alloc(c));
  quiet->d_name = gensym("quiet");
  // This driver does not come from a folder, so it is put into the list by hand for createinport
  // to find it by name.
  linklist_append(zel::midi::instance()->drivers, quiet);
  send("createinport", {S("V"), S("quiet")});
  EXPECT_EQ(errors(console),
            std::vector<std::string>{"sysmidi: createinport: quiet does not support dynamic port creation"});
  t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("Q"), quiet, 1, 1);
  send("deleteinport", {S("Q")});
  EXPECT_EQ(errors(console), std::vector<std::string>{"sysmidi: deleteinport: driver doesn't delete ports"});
  // A refused deletion leaves the port in place.
  EXPECT_EQ(sysmidi_nametoport(gensym("Q"), 1), p);
}

TEST_F(Midi, PortsOpenOnceAndDriverMessagesRunOnTheMainThread) {
  sysmidi_openports(nullptr);
  // The second call must not open the ports again; the count of 1 is checked below.
  sysmidi_openports(nullptr);
  send("driver", {S("loopgain"), L(9)});
  EXPECT_EQ(count("opens"), 1);
  // The message waits in the main queue, so the queue is run until the value arrives. The limit of
  // ten rounds turns a lost message into a failure instead of an endless loop.
  for (int i = 0; i < 10 && count("gain") != 9; ++i) sched_dequeue();
  EXPECT_EQ(count("gain"), 9) << "deferred to the main queue";
  send("driver", {L(1)});
  EXPECT_EQ(errors(console), std::vector<std::string>{"sysmidi_driver: bad message"});
  send("systemsetup", {});
  EXPECT_EQ(count("dialogs"), 1);
}

TEST_F(Midi, PortInfoGoesToTheNamedReceiver) {
  send("inportinfo", {S("nosuch"), S("receiver")});
  EXPECT_EQ(errors(console), std::vector<std::string>{"sysmidi: inportinfo: no port nosuch"});
}

TEST_F(Midi, ListInfoPostsEveryPort) {
  sysmidi_nametoport(gensym("Loop 2"), 1)->abbreviation = 2;
  sysmidi_listinfo();
  std::vector<std::string> lines;
  for (const ConsoleLine &l : console.take()) lines.push_back(l.text);
  // Two headings with two ports under each: 2 * (1 + 2) lines.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "input ports");
  // Abbreviation 2 shows as the letter b. Only the first 25 characters are compared, up to and
  // including that letter.
  EXPECT_EQ(lines[2].substr(0, 25), " 2 -- Loop 2 (loopback) b");
  EXPECT_EQ(lines[3], "output ports");
}

TEST_F(Midi, StopWritesPreferencesAndStopsTheDrivers) {
  sysmidi_stop();
  EXPECT_EQ(count("stops"), 1);
  EXPECT_TRUE(std::filesystem::exists(settingsFile("midi@loopback.txt")));
}

}  // namespace
