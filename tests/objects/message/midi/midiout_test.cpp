// The MIDI output boxes against the loopback driver: what each class sends
// for its inlets, on which port, with clipping, and when it stays silent.
// The bytes come back through the loopback to a midiin on each port.

#include "tests/objects/message/midi/midi_testing.h"

namespace zel::test {
namespace {

// Each row drives one output box and checks the bytes that return on both loopback ports. Two
// midiin objects are created first, one per port, then the box gets its inputs, the driver is
// polled, and the ints each midiin sent are joined into one string. Checking both ports catches
// bytes sent to the wrong one as well as missing bytes. The remaining tests cover creation failure
// and the port listing, and read the console instead.
struct OutputCase {
  const char *box;
  std::vector<std::pair<long, std::string>> inputs;  // inlet, message
  // Decimal bytes separated by single spaces, with no mark between messages; "" requires that
  // nothing arrives on that port.
  const char *onA;                                   // bytes back on input a
  const char *onB;
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.box; }

// Flattens what a probe heard into the form used by onA and onB, so {144, 60, 0} becomes "144 60
// 0".
std::string joined(Probe &p) {
  std::string s;
  for (const Heard &h : p.heard()) {
    // Only int messages carry bytes; skipping others also keeps atoms[0] from being read on a
    // message without atoms.
    if (h.selector != "int") continue;
    if (!s.empty()) s += ' ';
    s += std::to_string(atom_getlong(&h.atoms[0]));
  }
  return s;
}

class MidiOutput : public MidiObjects, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(MidiOutput, SendsTheBytes) {
  const OutputCase &c = GetParam();
  // Both listeners have to exist before the box gets its inputs, or its bytes would have no midiin
  // to report them.
  Probe &a = probe(make("midiin", "a"));
  Probe &b = probe(make("midiin", "b"));
  std::string box(c.box);
  size_t space = box.find(' ');
  t_object *x = make(box.substr(0, space).c_str(), space == std::string::npos ? "" : box.substr(space + 1));
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  for (const auto &in : c.inputs) p.send(in.first, in.second);
  poll();
  EXPECT_EQ(joined(a), c.onA);
  EXPECT_EQ(joined(b), c.onB);
}

// Channels 17 to 32 fall on port b: 18 gives 224 + 1 = 225 there, and 100 clips to 32, giving 144
// + 15 = 159. Data clips to 0 .. 127 instead of wrapping, so 200 becomes 127. pgmout subtracts 1
// before clipping: 1 and 0 both send 0, and 129 sends 127; "zerobased" skips the subtraction.
const OutputCase kOutputs[] = {
    {"noteout 2", {{1, "100"}, {0, "60"}}, "145 60 100", ""},
    {"noteout", {{0, "60"}}, "144 60 0", ""},
    {"noteout", {{0, "200"}, {0, "-5"}, {1, "300"}, {0, "1"}}, "144 127 0 144 0 0 144 1 127", ""},
    {"noteout", {{0, "60.7"}}, "144 60 0", ""},
    {"noteout 17", {{0, "60"}}, "", "144 60 0"},
    {"noteout b 3", {{0, "60"}}, "", "146 60 0"},
    // The channel inlet clips to 1 .. 32 and moves the port with it.
    {"noteout", {{2, "17"}, {0, "60"}, {2, "100"}, {0, "61"}, {2, "-4"}, {0, "62"}}, "144 62 0", "144 60 0 159 61 0"},
    {"noteout nosuchport @matchport 1", {{0, "60"}}, "", ""},
    {"noteout", {{0, "enable 0"}, {0, "60"}}, "", ""},
    {"ctlout", {{0, "5"}}, "176 1 5", ""},
    {"ctlout 7 2", {{0, "5"}, {1, "200"}, {0, "6"}}, "177 7 5 177 127 6", ""},
    {"polyout 60 2", {{0, "10"}}, "161 60 10", ""},
    {"pgmout", {{0, "1"}, {0, "0"}, {0, "129"}}, "192 0 192 0 192 127", ""},
    {"pgmout @zerobased 1", {{0, "0"}, {0, "5"}}, "192 0 192 5", ""},
    {"bendout", {{0, "64"}}, "224 0 64", ""},
    {"bendout 18", {{0, "64"}}, "", "225 0 64"},
    {"touchout 3", {{0, "9"}}, "210 9", ""},
    {"touchout", {{1, "0"}, {0, "9"}}, "208 9", ""},
    {"midiout", {{0, "144 60 foo 100"}}, "144 60 100", ""},
    {"midiout 1", {{0, "192"}, {0, "3.9"}}, "", "192 3"},
    {"midiout b", {{0, "port a"}, {0, "192 4"}}, "192 4", ""},
};

INSTANTIATE_TEST_SUITE_P(Boxes, MidiOutput, ::testing::ValuesIn(kOutputs));

using MidiOutputObjects = MidiObjects;

TEST_F(MidiOutputObjects, AFloatArgumentFailsCreation) {
  for (const char *name : {"noteout", "ctlout", "notein"}) {
    // Empties the console so that a line left by the previous name can't satisfy this check.
    console_.take();
    EXPECT_EQ(make(name, "1.5"), nullptr) << name;
    bool told = false;
    // Accepts the message anywhere among the lines, so other console output doesn't fail the test.
    for (const ConsoleLine &line : console_.take()) told = told || line.text == std::string(name) + ": bad argument";
    EXPECT_TRUE(told) << name;
  }
}

TEST_F(MidiOutputObjects, InfoListsThePorts) {
  t_object *x = make("midiout");
  // Drops whatever creation printed, leaving only the answer to "info" to be searched.
  console_.take();
  Probe &p = probe(x);
  p.send(0, "info");
  std::string all;
  for (const ConsoleLine &line : console_.take()) all += line.text + "\n";
  EXPECT_NE(all.find("Loop 1"), std::string::npos) << all;
  EXPECT_NE(all.find("Loop 2"), std::string::npos) << all;
}

}  // namespace
}  // namespace zel::test
