// midiformat and midiparse: the messages built from each inlet, pitch bend
// by "hires", the channel inlet's modulo rule, and the parser's running
// status, bend decoding and ignored bytes.

#include "tests/objects/message/midi/midi_testing.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

// Table-driven checks of both boxes: each row names a box, the messages to send to its inlets and
// the full output expected, and one parameterised test replays the rows. A row gets a new object,
// so state such as the channel or a half-read message carries over only between inputs of the same
// row. Output is compared as one ordered list, so the sequence in which the outlets fire is part
// of what is checked. A separate test asks midiformat which of its inlets are cold.
struct ConvertCase {
  const char *box;
  // Sent in order to the same object, so an earlier entry can prepare a later one: {6, "0"} sets
  // the channel that {4, "1"} then uses.
  std::vector<std::pair<long, std::string>> inputs;  // inlet, message
  // One "outlet selector atoms" line per message; an empty list means the box has to stay silent.
  std::vector<std::string> heard;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConvertCase; a failure then names the box.
void PrintTo(const ConvertCase &c, std::ostream *os) { *os << c.box; }

// MessageTest is already a fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class MidiConvert : public MessageTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(MidiConvert, SendsTheMessages) {
  const ConvertCase &c = GetParam();
  std::string box(c.box);
  // Splits at the first space only: "midiformat @hires 1" becomes the class "midiformat" and the
  // arguments "@hires 1".
  size_t space = box.find(' ');
  // The npos check matters for the arguments: npos + 1 wraps to 0, and substr(0) would pass the
  // class name as an argument.
  t_object *x = make(box.substr(0, space).c_str(), space == std::string::npos ? "" : box.substr(space + 1));
  ASSERT_NE(x, nullptr);
  Probe &p = probe(x);
  for (const auto &in : c.inputs) p.send(in.first, in.second);
  EXPECT_EQ(p.take(), c.heard);
}

// Channel n adds n - 1 to the status: "midiformat 2" gives 144 + 1 = 145. Note data keeps its low
// seven bits (300 becomes 44), while a plain bend clips (200 becomes 127). Bends send the low byte
// first: in hires 2, -1 becomes 8192 - 1 = 8191 = 63 * 128 + 127, hence "127 63". The parser
// reverses this: 0 + 64 * 128 - 8192 = 0. A third note element turns velocity 0 into a note-off
// carrying that release velocity; without it the status stays 144.
const ConvertCase kFormat[] = {
    {"midiformat 2", {{0, "60 100"}}, {"1 midievent 145 60 100", "0 int 145", "0 int 60", "0 int 100"}},
    {"midiformat", {{0, "60 0 64"}}, {"1 midievent 128 60 64", "0 int 128", "0 int 60", "0 int 64"}},
    {"midiformat", {{0, "60 0"}}, {"1 midievent 144 60 0", "0 int 144", "0 int 60", "0 int 0"}},
    {"midiformat", {{0, "188 300"}}, {"1 midievent 144 60 44", "0 int 144", "0 int 60", "0 int 44"}},
    {"midiformat", {{0, "60"}}, {}},
    {"midiformat", {{1, "60 5"}}, {"1 midievent 160 60 5", "0 int 160", "0 int 60", "0 int 5"}},
    {"midiformat 16", {{2, "7 90"}}, {"1 midievent 191 7 90", "0 int 191", "0 int 7", "0 int 90"}},
    {"midiformat 17", {{3, "4"}}, {"1 midievent 192 4", "0 int 192", "0 int 4"}},
    {"midiformat", {{4, "9"}}, {"1 midievent 208 9", "0 int 208", "0 int 9"}},
    // Pitch bend by "hires".
    {"midiformat", {{5, "64"}}, {"1 midievent 224 0 64", "0 int 224", "0 int 0", "0 int 64"}},
    {"midiformat", {{5, "200"}}, {"1 midievent 224 0 127", "0 int 224", "0 int 0", "0 int 127"}},
    {"midiformat", {{5, "64.9"}}, {"1 midievent 224 0 64", "0 int 224", "0 int 0", "0 int 64"}},
    {"midiformat @hires 1", {{5, "1."}}, {"1 midievent 224 127 127", "0 int 224", "0 int 127", "0 int 127"}},
    {"midiformat @hires 1", {{5, "-1."}}, {"1 midievent 224 0 0", "0 int 224", "0 int 0", "0 int 0"}},
    {"midiformat @hires 1", {{5, "0."}}, {"1 midievent 224 0 64", "0 int 224", "0 int 0", "0 int 64"}},
    {"midiformat @hires 1", {{5, "5."}}, {"1 midievent 224 127 127", "0 int 224", "0 int 127", "0 int 127"}},
    {"midiformat @hires 1", {{5, "1"}}, {"1 midievent 224 127 127", "0 int 224", "0 int 127", "0 int 127"}},
    // -0.5 * 8192 = -4096 exactly; 0.00006 * 8191 = 0.49 rounds to 0.
    {"midiformat @hires 1", {{5, "-0.5"}}, {"1 midievent 224 0 32", "0 int 224", "0 int 0", "0 int 32"}},
    {"midiformat @hires 2", {{5, "-9000"}}, {"1 midievent 224 0 0", "0 int 224", "0 int 0", "0 int 0"}},
    {"midiformat @hires 2", {{5, "9000"}}, {"1 midievent 224 127 127", "0 int 224", "0 int 127", "0 int 127"}},
    {"midiformat @hires 2", {{5, "0"}}, {"1 midievent 224 0 64", "0 int 224", "0 int 0", "0 int 64"}},
    {"midiformat @hires 2", {{5, "-1"}}, {"1 midievent 224 127 63", "0 int 224", "0 int 127", "0 int 63"}},
    // The channel inlet: (value - 1) modulo 16, for 0 and negatives too.
    {"midiformat", {{6, "0"}, {4, "1"}}, {"1 midievent 223 1", "0 int 223", "0 int 1"}},
    {"midiformat", {{6, "-1"}, {4, "1"}}, {"1 midievent 222 1", "0 int 222", "0 int 1"}},
    {"midiformat", {{6, "18"}, {4, "1"}}, {"1 midievent 209 1", "0 int 209", "0 int 1"}},
    {"midiformat 0", {{4, "1"}}, {"1 midievent 223 1", "0 int 223", "0 int 1"}},
    // midiparse.
    {"midiparse",
     {{0, "144"}, {0, "60"}, {0, "100"}, {0, "62"}, {0, "90"}},
     {"7 midievent 144 60 100", "6 int 1", "0 list 60 100", "7 midievent 144 62 90", "6 int 1", "0 list 62 90"}},
    {"midiparse", {{0, "128"}, {0, "60"}, {0, "64"}}, {"7 midievent 128 60 64", "6 int 1", "0 list 60 0"}},
    {"midiparse", {{0, "163"}, {0, "60"}, {0, "5"}}, {"7 midievent 163 60 5", "6 int 4", "1 list 60 5"}},
    {"midiparse", {{0, "178"}, {0, "7"}, {0, "72"}}, {"7 midievent 178 7 72", "6 int 3", "2 list 7 72"}},
    {"midiparse",
     {{0, "192"}, {0, "5"}, {0, "6"}},
     {"7 midievent 192 5", "6 int 1", "3 int 5", "7 midievent 192 6", "6 int 1", "3 int 6"}},
    {"midiparse", {{0, "223"}, {0, "9"}}, {"7 midievent 223 9", "6 int 16", "4 int 9"}},
    {"midiparse", {{0, "224"}, {0, "5"}, {0, "64"}}, {"7 midievent 224 5 64", "6 int 1", "5 int 64"}},
    {"midiparse @hires 2", {{0, "224"}, {0, "0"}, {0, "64"}}, {"7 midievent 224 0 64", "6 int 1", "5 int 0"}},
    {"midiparse @hires 2", {{0, "224"}, {0, "0"}, {0, "0"}}, {"7 midievent 224 0 0", "6 int 1", "5 int -8192"}},
    {"midiparse @hires 1", {{0, "224"}, {0, "0"}, {0, "64"}}, {"7 midievent 224 0 64", "6 int 1", "5 float 0."}},
    {"midiparse @hires 1", {{0, "224"}, {0, "127"}, {0, "127"}}, {"7 midievent 224 127 127", "6 int 1", "5 float 1."}},
    {"midiparse @hires 1", {{0, "224"}, {0, "0"}, {0, "0"}}, {"7 midievent 224 0 0", "6 int 1", "5 float -1."}},
    // Data bytes without a status, after "bang", or after a system status.
    {"midiparse", {{0, "60"}, {0, "100"}}, {}},
    {"midiparse", {{0, "144"}, {0, "60"}, {0, "bang"}, {0, "61"}, {0, "100"}}, {}},
    {"midiparse", {{0, "144"}, {0, "60"}, {0, "240"}, {0, "61"}, {0, "100"}}, {}},
    {"midiparse",
     {{0, "144"}, {0, "60"}, {0, "144"}, {0, "61"}, {0, "100"}},
     {"7 midievent 144 61 100", "6 int 1", "0 list 61 100"}},
    {"midiparse", {{0, "144.5"}, {0, "60.2"}, {0, "100"}}, {"7 midievent 144 60 100", "6 int 1", "0 list 60 100"}},
};

// Cases are numbered by their position in the table, so inserting a row shifts the test names of
// those after it.
INSTANTIATE_TEST_SUITE_P(Boxes, MidiConvert, ::testing::ValuesIn(kFormat));

// Inlets count from 0 here, so index 6 is the channel inlet, which stores its value and sends
// nothing by itself.
TEST_F(MessageTest, MidiformatSixthInletIsCold) {
  t_object *x = make("midiformat");
  ASSERT_NE(x, nullptr);
  method m = object_getmethod(x, gensym("inletinfo"));
  ASSERT_NE(m, nullptr);
  for (long i = 0; i <= 6; ++i) {
    // Reset for each inlet, so an answer for one can't leak into the next, and a method that
    // leaves the flag alone reads as hot.
    char cold = 0;
    // The index travels in a pointer-sized argument, hence the cast through t_ptr_int; the answer
    // comes back through the address of cold.
    zel::invoke(m, x, (void *)nullptr, (void *)(t_ptr_int)i, &cold);
    EXPECT_EQ(cold != 0, i == 6) << i;
  }
}

}  // namespace
}  // namespace zel::test
