// The help texts of the MIDI boxes' inlets and outlets, some of which depend
// on the box's arguments or its "hires" attribute.

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "tests/objects/message/midi/midi_testing.h"

namespace zel::test {
namespace {

using MidiHelp = MidiObjects;

// Each row makes a box from its text, fetches its "assist" method and calls it directly with the
// row's kind and index. The comparison is exact, so the leading space that some texts have and
// others lack counts.
TEST_F(MidiHelp, InletAndOutletTexts) {
  // Rows for one box with and without arguments show the outlets shifting: outlet 1 of "ctlin" is
  // the controller number, but of "ctlin 7" the channel.
  struct Case {
    const char *box;
    long kind;  // 1 inlet, 2 outlet
    long index;
    const char *text;
  } cases[] = {
      {"notein", 1, 0, " port Message Sets MIDI Input Port/Device"},
      {"notein", 2, 0, " Pitch"},
      {"notein", 2, 1, " Velocity"},
      {"notein", 2, 2, " MIDI Channel"},
      {"ctlin", 2, 1, " Controller Number"},
      {"ctlin 7", 2, 1, " MIDI Channel"},
      {"polyin 60", 2, 1, " MIDI Channel"},
      {"polyin", 2, 1, " Key Number"},
      {"pgmin", 2, 0, " Program Change"},
      {"xmidiin", 2, 1, " Port Name of MIDI Input"},
      {"rtin", 2, 0, " Incoming MIDI Clock Messages"},
      {"sysexin", 2, 0, " System-Exclusive Messages"},
      {"noteout", 1, 1, " Velocity (0 for Note-off)"},
      {"ctlout", 1, 2, " MIDI Channel"},
      {"bendout", 1, 0, " Pitch Bend Amount"},
      {"midiout", 1, 0, " Raw MIDI Messages"},
      {"midiformat", 1, 5, "Pitch Bend (0-127)"},
      {"midiformat @hires 1", 1, 5, "Pitch Bend (-1 to 1)"},
      {"midiformat", 1, 6, " Set MIDI Channel"},
      {"midiformat", 2, 1, "midievent Message Output"},
      {"midiparse @hires 2", 2, 5, "Pitch Bend (-8192 to 8191)"},
      {"midiparse", 2, 7, "midievent Message"},
  };
  for (const Case &c : cases) {
    std::string box(c.box);
    // "midiformat @hires 1" splits into the class "midiformat" and the arguments "@hires 1";
    // without a space, substr up to npos takes the whole string as the class.
    size_t space = box.find(' ');
    t_object *x = make(box.substr(0, space).c_str(), space == std::string::npos ? "" : box.substr(space + 1));
    ASSERT_NE(x, nullptr) << c.box;
    method m = object_getmethod(x, gensym("assist"));
    ASSERT_NE(m, nullptr) << c.box;
    // Starts empty, so a method that writes nothing fails the comparison instead of leaving it to
    // read stray memory.
    char text[zel::message::kAssistSize] = "";
    zel::invoke(m, x, (void *)nullptr, (void *)(t_ptr_int)c.kind, (void *)(t_ptr_int)c.index, (char *)text);
    EXPECT_STREQ(text, c.text) << c.box << " " << c.kind << " " << c.index;
  }
}

}  // namespace
}  // namespace zel::test
