// Source names: readable and internal names of MIDI controls and keys, both
// ways, the one-way equality of 14-bit names, and the key layout's tables.

#include "parameters/mapping/keylayout_testing.h"
#include "tests/parameters/mapping/mapping_testing.h"

using namespace zel::test;
using namespace zel::mapping;

namespace {

class MappingNames : public MappingTest {
 protected:
  void SetUp() override {
    MappingTest::SetUp();
    // The "us" layout, whatever the machine's environment says.
    parameter_map_keylayout_setnames("evdev", "pc105", "us", "", "");
    parameter_map_keylayout_reset();
  }
  static std::string set(const char *type, const char *readable) {
    t_symbol *s = parameter_map_srcname_fromreadable(gensym(type), gensym(readable));
    return s ? s->s_name : "none";
  }
  static std::string get(const char *type, const char *internal) {
    t_symbol *s = parameter_map_readablesrcname_fromsrcname(gensym(type), gensym(internal));
    return s ? s->s_name : "none";
  }
};

TEST_F(MappingNames, ReadableAndInternalNamesBothWays) {
  struct Case {
    const char *type, *readable, *internal;
    bool back;  // the internal name reads as the readable one
  } cases[] = {
      {"midi", "CC#7", "7.ctrl.0.chan.midi", false},
      {"midi", "CC#7/1", "7.ctrl.0.chan.midi", true},
      {"midi", "CC#7/16/c", "7.ctrl.15.chan.3.port.midi", true},
      {"midi", "CC#128/1", "none", false},
      {"midi", "CC#7/0", "none", false},
      {"midi", "CC#7/321", "none", false},
      {"midi", "CC14#1/1", "1.ctrl14.0.chan.midi", true},
      {"midi", "BEND", "none", false},
      {"midi", "bend", "bend.0.chan.midi", false},
      {"midi", "NOTE#60/1", "60.note.0.chan.midi", true},
      {"midi", "BEND/3/b", "bend.2.chan.2.port.midi", true},
      {"key", "<space>", "0.modifiers.-2.code.key", true},
      {"key", "Cmd+Shift+<up>", "3.modifiers.-9.code.key", true},
      {"key", "a", "97.char.key", true},
      {"key", "shift + a", "2.modifiers.38.code.key", false},
      {"key", "Shift+a", "2.modifiers.38.code.key", true},
      {"key", "<enter>", "10.char.key", true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(set(c.type, c.readable), c.internal) << c.readable;
    if (c.back) EXPECT_EQ(get(c.type, c.internal), c.readable) << c.internal;
  }
}

TEST_F(MappingNames, UnreadableNamesGiveNothingForMidiAndThemselvesForKeys) {
  EXPECT_EQ(get("midi", "7.knob.0.chan.midi"), "none");
  EXPECT_EQ(get("key", "7.knob.key"), "7.knob.key");
  EXPECT_EQ(get("key", "nothing"), "nothing");
  // A code without a special name reads as the internal name.
  EXPECT_EQ(get("key", "0.modifiers.-99.code.key"), "0.modifiers.-99.code.key");
  // Fields longer than the parser's room do not read.
  std::string longWord = "1." + std::string(400, 'x') + ".key";
  EXPECT_EQ(get("key", longWord.c_str()), longWord);
  std::string longCode = "0.modifiers.-2." + std::string(400, 'c') + ".key";
  EXPECT_EQ(get("key", longCode.c_str()), longCode);
}

TEST_F(MappingNames, FourteenBitEqualsItsMostSignificantControllerOneWay) {
  t_parameter_map_source *midi = parameter_map_global_source(gensym("midi"));
  ASSERT_NE(midi, nullptr);
  auto eq = [&](const char *a, const char *b) { return parameter_map_source_isequal(midi, gensym(a), gensym(b)); };
  EXPECT_TRUE(eq("7.ctrl14.0.chan.midi", "7.ctrl.0.chan.midi"));
  EXPECT_FALSE(eq("7.ctrl.0.chan.midi", "7.ctrl14.0.chan.midi"));
  EXPECT_FALSE(eq("7.ctrl14.0.chan.midi", "7.ctrl.1.chan.midi"));
  EXPECT_FALSE(eq("7.ctrl14.0.chan.midi", "8.ctrl.0.chan.midi"));
  EXPECT_TRUE(eq("60.note.0.chan.midi", "60.note.0.chan.midi"));
  // Keys compare by identity.
  t_parameter_map_source *key = parameter_map_global_source(gensym("key"));
  EXPECT_FALSE(parameter_map_source_isequal(key, gensym("97.char.key"), gensym("0.modifiers.38.code.key")));
}

TEST_F(MappingNames, TheLayoutTablesFollowThePhysicalKey) {
  EXPECT_EQ(parameter_map_keylayout_codefortext('a'), 38);
  EXPECT_STREQ(parameter_map_keylayout_textforcode(38), "a");
  EXPECT_STREQ(parameter_map_keylayout_textforcode(3), "");
  EXPECT_EQ(parameter_map_keylayout_codefortext(0x2603), -1);
  // Another layout moves the letters: "a" is where "q" is on a French keyboard.
  parameter_map_keylayout_setnames("evdev", "pc105", "fr", "", "");
  parameter_map_keylayout_reset();
  EXPECT_EQ(parameter_map_keylayout_codefortext('a'), 24);
  EXPECT_EQ(get("key", "0.modifiers.24.code.key"), "a");
}

}  // namespace
