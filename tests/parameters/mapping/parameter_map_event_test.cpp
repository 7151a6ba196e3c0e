// Applying MIDI and key events: 14-bit pairs, notes and triggers, steps and
// curves, takeover, relative encoders, keys' two forms, and where mappings
// do nothing.

#include "kernel/core/target_flags_internal.h"
#include "tests/parameters/mapping/mapping_testing.h"
#include <cmath>

using namespace zel::test;
using namespace zel::mapping;

namespace {

class MappingEvents : public MappingTest {
 protected:
  void SetUp() override {
    MappingTest::SetUp();
    // The half-received pair is kept outside the fixture, so a first half left by one test could
    // otherwise join a controller sent by the next.
    parameter_map_reset_fourteenbit();
  }
};

TEST_F(MappingEvents, AFourteenBitPairIsDispatchedOnceAsItsPair) {
  t_object *p = patcherWith({"seven", "fourteen", "thirtynine"});
  file(p, "midi", "7.ctrl.0.chan.midi", "seven", 0, 127);
  file(p, "midi", "7.ctrl14.0.chan.midi", "fourteen", 0, 16383);
  file(p, "midi", "39.ctrl.0.chan.midi", "thirtynine", 0, 127);
  setAttr(rec(p, "obj-2"), "parameter_range", "0 16383");
  // A value other than the 5 sent below, so a stray dispatch to this parameter would show.
  setValue(p, "thirtynine", 1);
  // Both are zeroed and used with port number 0, so only their addresses tell them apart.
  t_midiportinfo portA{}, portB{};
  midi(3, 7, 100, 0, &portA, 0);
  EXPECT_NEAR(valueOf(p, "seven"), 100, 1e-9);
  // Controller 39 is 7 + 32, the second half of the pair: 100 * 128 + 5 = 12805 goes to the 14-bit
  // mapping, and the 7-bit mapping of 39 gets nothing.
  midi(3, 39, 5, 0, &portA, 0);
  EXPECT_NEAR(valueOf(p, "fourteen"), 100 * 128 + 5, 1e-6);
  EXPECT_EQ(valueOf(p, "thirtynine"), 1);
  // From another port the same controller is a 7-bit event of its own.
  midi(3, 7, 100, 0, &portA, 0);
  midi(3, 39, 5, 0, &portB, 0);
  EXPECT_NEAR(valueOf(p, "thirtynine"), 5, 1e-9);
}

TEST_F(MappingEvents, NoteOffAndVelocityZeroAreReleases) {
  t_object *p = patcherWith({"toggle", "momentary"});
  file(p, "midi", "60.note.0.chan.midi", "toggle", 10, 100, "trigger 0");
  file(p, "midi", "60.note.0.chan.midi", "momentary", 10, 100, "trigger 1");
  setValue(p, "toggle", 100);
  setValue(p, "momentary", 100);
  // The two spellings of a release: kind 0 with velocity 64 and kind 1 with velocity 0. The
  // momentary mapping drops to its min of 10 while the toggle stays. The momentary value is put
  // back to 100 each time, so the second round has to move it again.
  for (unsigned kind : {0u, 1u}) {
    midi(kind, 60, kind == 0 ? 64 : 0);
    EXPECT_EQ(valueOf(p, "toggle"), 100) << kind;
    EXPECT_EQ(valueOf(p, "momentary"), 10) << kind;
    setValue(p, "momentary", 100);
  }
  // A press toggles to the end farther away and holds the momentary at max.
  midi(1, 60, 90);
  EXPECT_EQ(valueOf(p, "toggle"), 10);
  EXPECT_EQ(valueOf(p, "momentary"), 100);
}

TEST_F(MappingEvents, StepsAndTheCurveShapeTheValue) {
  t_parameter_mapinfo r{};
  r.min = 0;
  r.max = 1;
  r.exponent = 1;
  // With 4 steps, 0.3 * 4 = 1.2 rounds to 1 and gives 0.25, while 0.375 * 4 = 1.5 rounds up to 2
  // and gives 0.5. A single step gives the max even for 0.01, and steps 0 leaves just the curve,
  // 0.5 squared being 0.25.
  struct Case {
    t_atom_long steps;
    double exponent, v, out;
  } cases[] = {{4, 1, 0.3, 0.25}, {4, 1, 0.375, 0.5}, {1, 1, 0.01, 1}, {0, 2, 0.5, 0.25}, {0, 2, 0, 0}, {0, 1, 0.3, 0.3}};
  for (const Case &c : cases) {
    r.steps = c.steps;
    r.exponent = c.exponent;
    EXPECT_NEAR(parameter_map_default_mapping(&r, c.v), c.out, 1e-12) << c.steps << " " << c.v;
  }
  // An inverted mapping runs downwards.
  r.steps = 0;
  r.exponent = 1;
  r.min = 80;
  r.max = 20;
  // 80 + 0.25 * (20 - 80) = 65.
  EXPECT_NEAR(parameter_map_default_mapping(&r, 0.25), 65, 1e-12);
}

TEST_F(MappingEvents, CycleStepsThroughIntegersAndWrapsToMin) {
  t_object *p = patcherWith({"mode"});
  setAttr(rec(p, "obj-1"), "parameter_type", "1");
  file(p, "midi", "1.note.0.chan.midi", "mode", 0, 3, "trigger 2");
  setValue(p, "mode", 2);
  midi(1, 1, 100);
  EXPECT_EQ(valueOf(p, "mode"), 3);
  // The release must not advance the cycle. The next press would go past the max of 3, so it
  // returns to 0.
  midi(1, 1, 0);
  EXPECT_EQ(valueOf(p, "mode"), 3);
  midi(1, 1, 100);
  EXPECT_EQ(valueOf(p, "mode"), 0);
}

TEST_F(MappingEvents, TheHostEditionAndDeviceHostsIgnoreMappings) {
  t_object *p = patcherWith({"cutoff"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127);
  // The flags are put back before the value is checked. The same event is then sent again to show
  // that the mapping itself works and only the flag held it back.
  long flags = zel::core::targetFlags();
  zel::core::setTargetFlags(flags | 8);
  midi(3, 7, 100);
  zel::core::setTargetFlags(flags);
  EXPECT_EQ(valueOf(p, "cutoff"), 0);
  midi(3, 7, 100);
  EXPECT_NEAR(valueOf(p, "cutoff"), 100, 1e-9);
}

TEST_F(MappingEvents, PickupWaitsUntilTheControlReachesTheParameter) {
  t_object *p = patcherWith({"cutoff"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127, "pickup 1");
  setValue(p, "cutoff", 63.5);
  // 0.1, 0.2, ... of the control's 0..127.
  auto move = [&](double v) { midi(3, 7, (unsigned)std::lround(v * 127)); };
  for (double v : {0.1, 0.2, 0.3, 0.4}) {
    move(v);
    EXPECT_EQ(valueOf(p, "cutoff"), 63.5) << v;
  }
  move(0.5);
  EXPECT_NEAR(valueOf(p, "cutoff"), 64, 1e-9);
  // A jump across the parameter's position also catches it (a mapping
  // filed again starts its takeover again).
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 0, 127, "pickup 1");
  setValue(p, "cutoff", 63.5);
  move(0.3);
  move(0.4);
  EXPECT_EQ(valueOf(p, "cutoff"), 63.5);
  // Goes from 51 to 76, passing 63.5 without landing near it.
  move(0.6);
  EXPECT_NEAR(valueOf(p, "cutoff"), std::lround(0.6 * 127), 1e-9);
}

TEST_F(MappingEvents, ScaleClosesTheGapInProportionToTheRemainingTravel) {
  t_object *p = patcherWith({"cutoff"});
  setAttr(rec(p, "obj-1"), "parameter_range", "0 1");
  file(p, "midi", "bend.0.chan.midi", "cutoff", 0, 1, "pickup 2");
  setValue(p, "cutoff", 0.8);
  auto bend = [&](double v) {
    long l = std::lround(v * 16383);
    // The low seven bits go first: 0.4 gives 6553, sent as 25 and 51, since 51 * 128 + 25 = 6553.
    midi(6, l & 0x7F, (l >> 7) & 0x7F);
  };
  bend(0.4);
  EXPECT_NEAR(valueOf(p, "cutoff"), 0.8, 1e-9);
  // The first bend only sets the starting point. From 0.4 to 0.7 the control covers 0.3 of the 0.6
  // left above it, so the parameter covers half of its own remaining 0.2 and reaches 0.9.
  bend(0.7);
  EXPECT_NEAR(valueOf(p, "cutoff"), 0.9, 1e-4);
}

TEST_F(MappingEvents, TakeoverWithAnEmptyRangeFollowsAtOnce) {
  t_object *p = patcherWith({"cutoff"});
  file(p, "midi", "7.ctrl.0.chan.midi", "cutoff", 50, 50, "pickup 1");
  setValue(p, "cutoff", 10);
  // With min equal to max there is no position to wait for, so any control value gives 50.
  midi(3, 7, 3);
  EXPECT_EQ(valueOf(p, "cutoff"), 50);
}

TEST_F(MappingEvents, RelativeEncodersMoveByStepsFromTheCurrentValue) {
  t_object *p = patcherWith({"wide", "unit", "mid"});
  setAttr(rec(p, "obj-2"), "parameter_range", "0 1");
  file(p, "midi", "20.ctrl.0.chan.midi", "wide", 0, 127, "relative 2 flags 2");
  file(p, "midi", "21.ctrl.0.chan.midi", "unit", 0, 1, "relative 2 flags 2");
  file(p, "midi", "22.ctrl.0.chan.midi", "mid", 20, 80, "relative 2 flags 2");
  setValue(p, "wide", 50);
  // 64 is the centre: 65 moves up by one step, 63 down by one, and 64 not at all. The distance is
  // not linear, as 70 lies 6 above the centre yet moves the value by 20.
  midi(3, 20, 65);
  EXPECT_NEAR(valueOf(p, "wide"), 51, 1e-9);
  midi(3, 20, 63);
  EXPECT_NEAR(valueOf(p, "wide"), 50, 1e-9);
  midi(3, 20, 64);
  EXPECT_NEAR(valueOf(p, "wide"), 50, 1e-9);
  midi(3, 20, 70);
  EXPECT_NEAR(valueOf(p, "wide"), 70, 1e-9);
  setValue(p, "unit", 0.5);
  midi(3, 21, 65);
  EXPECT_NEAR(valueOf(p, "unit"), 0.51, 1e-9);
  // A mapping that does not start at 0 moves from where the parameter is.
  setValue(p, "mid", 50);
  midi(3, 22, 65);
  EXPECT_NEAR(valueOf(p, "mid"), 51, 1e-9);
  midi(3, 22, 58);
  EXPECT_NEAR(valueOf(p, "mid"), 31, 1e-9);
  // Without the relative flag the value is absolute.
  file(p, "midi", "23.ctrl.0.chan.midi", "unit", 0, 1, "relative 2");
  midi(3, 23, 127);
  EXPECT_NEAR(valueOf(p, "unit"), 1, 1e-9);
}

TEST_F(MappingEvents, AKeyOffersItsCodeFormFirst) {
  t_object *p = patcherWith({"bycode", "bychar"});
  file(p, "key", "97.char.key", "bychar", 0, 127, "trigger 1");
  // No mapping has the code form yet, so the key falls through to its character form, 97 being the
  // code of 'a'.
  key(true, 'a', 38);
  EXPECT_EQ(valueOf(p, "bychar"), 127);
  key(false, 'a', 38);
  EXPECT_EQ(valueOf(p, "bychar"), 0);
  file(p, "key", "0.modifiers.38.code.key", "bycode", 0, 127, "trigger 1");
  key(true, 'a', 38);
  EXPECT_EQ(valueOf(p, "bycode"), 127);
  // The code form used it, so the character form was not offered.
  EXPECT_EQ(valueOf(p, "bychar"), 0);
  // A special key's own code, with the modifiers.
  file(p, "key", "2.modifiers.-2.code.key", "bychar", 0, 127, "trigger 1");
  // The last argument, -2, takes the place of key code 65 in the name that is looked up.
  key(true, ' ', 65, 2, -2);
  EXPECT_EQ(valueOf(p, "bychar"), 127);
}

}  // namespace
