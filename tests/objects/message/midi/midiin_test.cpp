// The MIDI input boxes against the loopback driver: arguments and port
// choice, the channel filters (port-relative with a bound port, absolute
// when listening to every port), the outlets of each class, the byte
// classes, and packets too short for their status.

#include "tests/objects/message/midi/midi_testing.h"

namespace zel::test {
namespace {

struct InputCase {
  const char *box;
  std::vector<std::string> messages;  // sent to the left inlet first
  std::vector<std::string> packets;   // "port: bytes"
  std::vector<std::string> heard;
};

void PrintTo(const InputCase &c, std::ostream *os) { *os << c.box; }

class MidiInput : public MidiObjects, public ::testing::WithParamInterface<InputCase> {};

TEST_P(MidiInput, ReportsWhatArrives) {
  const InputCase &c = GetParam();
  std::string box(c.box);
  size_t space = box.find(' ');
  t_object *x = make(box.substr(0, space).c_str(), space == std::string::npos ? "" : box.substr(space + 1));
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  for (const std::string &m : c.messages) p.send(0, m);
  p.take();
  injectAll(c.packets);
  EXPECT_EQ(p.take(), c.heard);
}

const InputCase kInputs[] = {
    // Without arguments: every port, with a channel outlet (absolute channels).
    {"notein",
     {},
     {"0: 0x90 60 100", "1: 0x91 61 90"},
     {"2 int 1", "1 int 100", "0 int 60", "2 int 18", "1 int 90", "0 int 61"}},
    // A note-off reports velocity 0 before the pitch.
    {"notein", {}, {"0: 0x80 60 64"}, {"2 int 1", "1 int 0", "0 int 60"}},
    // Port b on all channels: channels relative to the port.
    {"notein b", {}, {"0: 0x90 60 100", "1: 0x91 61 90"}, {"2 int 2", "1 int 90", "0 int 61"}},
    // All ports, only absolute channel 3.
    {"notein 3", {}, {"0: 0x92 60 100", "1: 0x92 61 90", "0: 0x90 62 80"}, {"1 int 100", "0 int 60"}},
    // A port whose offset is 16 with a channel: compared port-relative.
    {"notein b 3", {}, {"1: 0x92 61 90", "0: 0x92 60 100", "1: 0x93 62 80"}, {"1 int 90", "0 int 61"}},
    // The fixed-number path compares the same way.
    {"ctlin b 7 3", {}, {"1: 0xB2 7 50", "1: 0xB2 8 51", "0: 0xB2 7 52"}, {"0 int 50"}},
    {"ctlin", {}, {"0: 0xB0 7 33"}, {"2 int 1", "1 int 7", "0 int 33"}},
    {"ctlin 7", {}, {"0: 0xB0 7 33", "0: 0xB0 8 34"}, {"1 int 1", "0 int 33"}},
    {"ctlin 7", {"set -1"}, {"0: 0xB0 8 34", "0: 0xB0 7 35"}, {"1 int 1", "0 int 35"}},
    {"ctlin", {"set 9"}, {"0: 0xB0 8 34", "0: 0xB0 9 35"}, {"2 int 1", "0 int 35"}},
    {"ctlin 128", {}, {"0: 0xB0 0 5", "0: 0xB0 1 6"}, {"1 int 1", "0 int 5"}},
    {"ctlin 200", {}, {"0: 0xB0 100 5"}, {"2 int 1", "1 int 100", "0 int 5"}},
    {"polyin b 2", {}, {"1: 0xA1 60 10", "1: 0xA0 60 11"}, {"1 int 60", "0 int 10"}},
    {"polyin 60", {}, {"0: 0xA0 60 10", "0: 0xA0 61 11"}, {"1 int 1", "0 int 10"}},
    {"pgmin", {}, {"0: 0xC0 0"}, {"1 int 1", "0 int 1"}},
    {"pgmin @zerobased 1", {}, {"0: 0xC0 0"}, {"1 int 1", "0 int 0"}},
    {"bendin", {}, {"0: 0xE0 5 64"}, {"1 int 1", "0 int 64"}},
    {"touchin", {}, {"1: 0xD4 9"}, {"1 int 21", "0 int 9"}},
    // A note-on with one data byte reaches no bus; running status goes on.
    {"notein", {}, {"0: 0x90 60", "0: 62 90"}, {"2 int 1", "1 int 90", "0 int 62"}},
    {"bendin", {}, {"0: 0xE0 5"}, {}},
    // A system-exclusive message that never ends does not silence the channel messages after it.
    {"notein", {}, {"0: 0xF0 1 2", "0: 3 4", "0: 0x90 60 100"}, {"2 int 1", "1 int 100", "0 int 60"}},
    // Port messages.
    {"notein", {"port none"}, {"0: 0x90 60 100"}, {}},
    {"notein", {"port none", "port all"}, {"0: 0x90 60 100"}, {"2 int 1", "1 int 100", "0 int 60"}},
    {"notein", {"port nosuchport"}, {"1: 0x90 60 100"}, {"2 int 17", "1 int 100", "0 int 60"}},
    {"notein", {"b"}, {"0: 0x90 60 100", "1: 0x90 61 100"}, {"2 int 1", "1 int 100", "0 int 61"}},
    {"notein nosuchport @matchport 1", {}, {"0: 0x90 60 100", "1: 0x90 61 100"}, {}},
    {"notein", {"enable 0"}, {"0: 0x90 60 100"}, {}},
    {"notein", {"enable 0", "enable 1"}, {"0: 0xB0 60 100", "0: 0x90 60 100"}, {"2 int 1", "1 int 100", "0 int 60"}},
    // Byte classes.
    {"midiin", {}, {"0: 0x90 60 100", "1: 0x90 61 100", "0: 0xF8"}, {"0 int 144", "0 int 60", "0 int 100"}},
    {"midiin 1", {}, {"0: 0x90 60 100", "1: 0x90 61 100"}, {"0 int 144", "0 int 61", "0 int 100"}},
    {"midiin all", {}, {"0: 0x90 60 100", "1: 0xC0 1"}, {"0 int 144", "0 int 60", "0 int 100", "0 int 192", "0 int 1"}},
    {"midiin", {"enable 0"}, {"0: 0x90 60 100"}, {}},
    {"rtin", {}, {"0: 0x90 60 100", "1: 0xF8", "0: 0xFA"}, {"0 int 248", "0 int 250"}},
    {"sysexin",
     {},
     {"0: 0xF0 1 2", "0: 3 4", "0: 5 0xF7", "0: 0x90 60 100"},
     {"0 int 240", "0 int 1", "0 int 2", "0 int 3", "0 int 4", "0 int 5", "0 int 247"}},
    {"xmidiin",
     {"lastport"},
     {"0: 0xC0 1", "0: 0xC0 2", "1: 0xC0 3"},
     {"1 port Loop 1", "0 int 192", "0 int 1", "0 int 192", "0 int 2", "1 port Loop 2", "0 int 192", "0 int 3"}},
};

INSTANTIATE_TEST_SUITE_P(Boxes, MidiInput, ::testing::ValuesIn(kInputs));

using MidiInputObjects = MidiObjects;

TEST_F(MidiInputObjects, XmidiinRepeatsTheLastPortOnRequest) {
  t_object *x = make("xmidiin");
  Probe &p = probe(x);
  injectAll({"1: 0xC0 3"});
  p.take();
  p.send(0, "lastport");
  EXPECT_EQ(p.take(), std::vector<std::string>{"1 port Loop 2"});
}

TEST_F(MidiInputObjects, ChannelOutletOnlyWithoutAValidChannel) {
  struct Case {
    const char *box;
    long outlets;
  } cases[] = {{"notein", 3},     {"notein 3", 2}, {"notein 32", 2}, {"notein 33", 3}, {"notein 40", 3},
               {"notein 0", 3},   {"ctlin", 3},    {"ctlin 7", 2},   {"ctlin 7 2", 1}, {"polyin b", 3},
               {"polyin b 2", 2}, {"bendin", 2},   {"bendin 1", 1},  {"xmidiin", 2},   {"midiin", 1}};
  for (const Case &c : cases) {
    std::string box(c.box);
    size_t space = box.find(' ');
    t_object *x = make(box.substr(0, space).c_str(), space == std::string::npos ? "" : box.substr(space + 1));
    ASSERT_NE(x, nullptr) << c.box;
    EXPECT_EQ(outlet_count(x), c.outlets) << c.box;
  }
}

TEST_F(MidiInputObjects, NameReadsTheBoundPort) {
  struct Case {
    const char *box;
    std::vector<std::string> messages;
    const char *name;
  } cases[] = {{"notein", {}, "all"},
               {"notein b", {}, "Loop 2"},
               {"notein", {"port none"}, "none"},
               {"notein @matchport 1", {}, "none"},
               {"midiin all", {}, "none"},
               {"midiin 1", {}, "Loop 2"},
               {"notein", {"port a"}, "Loop 1"}};
  for (const Case &c : cases) {
    std::string box(c.box);
    size_t space = box.find(' ');
    t_object *x = make(box.substr(0, space).c_str(), space == std::string::npos ? "" : box.substr(space + 1));
    ASSERT_NE(x, nullptr) << c.box;
    Probe &p = probe(x);
    for (const std::string &m : c.messages) p.send(0, m);
    EXPECT_STREQ(object_attr_getsym(x, gensym("name"))->s_name, c.name) << c.box;
  }
}

}  // namespace
}  // namespace zel::test
