/*
 * Checks conversions between ticks, milliseconds, samples, bars/beats/units and atom lists on a
 * transport that is never started. The fixture makes a fresh transport for each test, and the
 * larger checks walk a table of rows under a SCOPED_TRACE that names the failing row. Expected
 * numbers rest on the starting state: 480 ticks per quarter, 120 bpm, 4/4 and 44100 samples per
 * second, so a bar is 1920 ticks and 1 ms is 0.96 ticks. Tests that change the resolution rely on
 * the base TearDown to put 480 back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kernel/core/atom_testing.h"
#include "tests/kernel/sys/itm_testing.h"

namespace {

using namespace zel::test;

// Floats get an "f" suffix, so an expected string checks atom types as well as values: long 1920
// gives "1920", float 240 gives "240f". Atoms that are neither long nor float are read as symbols,
// so pass no other type.
std::string text(long count, const t_atom *atoms) {
  std::string out;
  for (long i = 0; i < count; ++i) {
    if (i) out += " ";
    switch (atom_gettype(&atoms[i])) {
      case atomtype_long:
        out += std::to_string(atom_getlong(&atoms[i]));
        break;
      case atomtype_float: {
        char buf[64];
        snprintf(buf, sizeof buf, "%g", atom_getfloat(&atoms[i]));
        out += std::string(buf) + "f";
        break;
      }
      default:
        out += atom_getsym(&atoms[i])->s_name;
    }
  }
  return out;
}

class TimeText : public TransportTest {
 protected:
  t_itm *t = nullptr;
  void SetUp() override {
    // The base goes first: make() needs the initialized class and the private scheduler.
    TransportTest::SetUp();
    t = make();
  }
};

TEST_F(TimeText, MillisecondsTicksAndSamples) {
  EXPECT_EQ(itm_tickstoms(t, 480), 500);
  EXPECT_EQ(itm_mstoticks(t, 1000), 960);
  object_attr_setfloat(t, gensym("tempo"), 60);
  EXPECT_EQ(itm_tickstoms(t, 480), 1000);
  EXPECT_EQ(itm_mstoticks(t, 1000), 480);
  // Written straight to the field, because the attribute setter refuses 0 and keeps the old tempo.
  t->tempo = 0;  // a source tempo of 0 counts as 120
  EXPECT_EQ(itm_tickstoms(t, 480), 500);
  EXPECT_EQ(itm_mstoticks(t, 1000), 960);
  EXPECT_DOUBLE_EQ(itm_sampstoms(t, 441), 10);
  EXPECT_DOUBLE_EQ(itm_mstosamps(t, 10), 441);
  itm_setresolution(960);
  EXPECT_EQ(itm_tickstoms(t, 480), 500) << "ms conversions count 480 per quarter whatever R";
}

TEST_F(TimeText, TicksAndBarsBeatsUnits) {
  struct Row {
    double ticks;
    bool position;
    t_atom_long bars, beats;
    double units;
  };
  // Positions count bars and beats from 1, durations from 0. Tick 1919 is 3 * 480 + 479, the last
  // unit of the first bar. A negative duration wraps into one bar and loses its bar count: -100 +
  // 1920 = 1820 = 3 * 480 + 380.
  const Row rows[] = {
      {0, true, 1, 1, 0},     {1919, true, 1, 4, 479}, {1920, true, 2, 1, 0},   {0, false, 0, 0, 0},
      {1919, false, 0, 3, 479}, {1920, false, 1, 0, 0}, {2400, false, 1, 1, 0}, {-480, false, 0, 3, 0},
      {-100, false, 0, 3, 380},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << row.ticks << (row.position ? " position" : " duration"));
    t_atom_long bars = -9, beats = -9;
    double units = -9;
    itm_tickstobarbeatunits(t, row.ticks, &bars, &beats, &units, row.position);
    EXPECT_EQ(bars, row.bars);
    EXPECT_EQ(beats, row.beats);
    EXPECT_EQ(units, row.units);
    // Negative rows cannot make the round trip: the 0 3 0 that -480 gives would come back as 1440.
    if (row.ticks < 0) continue;
    double back = -1;
    itm_barbeatunitstoticks(t, row.bars, row.beats, row.units, &back, row.position);
    EXPECT_EQ(back, row.ticks);
  }
  double ticks = -1;
  itm_barbeatunitstoticks(t, 0, 1, 0, &ticks, 1);
  EXPECT_EQ(ticks, 0) << "bar 0 reads as bar 1";
  itm_barbeatunitstoticks(t, -1, 1, 0, &ticks, 1);
  EXPECT_EQ(ticks, -1920) << "bar -1 is the bar before bar 1";
}

TEST_F(TimeText, ASignatureAlone) {
  t_atom_long bars, beats;
  double units;
  // A 3/4 bar is 3 * 480 = 1440 ticks, so 1500 is one bar and 60 units: 2 1 60 as a position, 1 0
  // 60 as a duration.
  itm_tickstobarbeatunits_timesig(3, 4, &bars, &beats, &units, 1, 1500);
  EXPECT_EQ(bars, 2);
  EXPECT_EQ(beats, 1);
  EXPECT_EQ(units, 60);
  itm_tickstobarbeatunits_timesig(3, 4, &bars, &beats, &units, 0, 1500);
  EXPECT_EQ(bars, 1);
  EXPECT_EQ(beats, 0);
  double ticks = 0;
  itm_barbeatunitstoticks_timesig(3, 4, 2, 1, 60, &ticks, 1);
  EXPECT_EQ(ticks, 1500);
  // In 6/8 a beat is an eighth, 240 ticks, and six of them fill the 1440-tick bar.
  itm_barbeatunitstoticks_timesig(6, 8, 1, 1, 0, &ticks, 0);
  EXPECT_EQ(ticks, 1440 + 240);
}

struct ParseRow {
  std::vector<t_atom> atoms;
  t_atom_long flags;
  long result;
  // Whichever of the two the parse does not produce is expected to be 0; neither is checked when
  // result is not 0.
  double ticks, ms;
  const char *unit;
  std::vector<t_atom_long> bbu;  // empty: not set
};

TEST_F(TimeText, Parsing) {
  // The position flag turns 1.1.0 from 1920 + 480 = 2400 ticks into tick 0. Digits after the dot
  // of a clock time count milliseconds, so 0:00:01.5 is 1005. The text 1:2 is read from the hours
  // down (3720000 ms), but the atoms 1 2 from the seconds up (62000 ms). 500 ticks as a note value
  // go up to 640, not down to 480. An unknown note such as 5n still succeeds, with 0 ticks, while
  // x fails.
  const ParseRow rows[] = {
      {{S("1.1.0")}, time_flag_position, 0, 0, 0, "bbu", {1, 1, 0}},
      {{S("1.1.0")}, 0, 0, 2400, 0, "bbu", {1, 1, 0}},
      {{S("4n")}, 0, 0, 480, 0, "notevalues", {}},
      {{S("5n")}, 0, 0, 0, 0, "notevalues", {}},
      {{S("4n")}, time_flag_fixedonly, 0, 0, 500, "ms", {}},
      {{S("0:01:02.250")}, 0, 0, 0, 62250, "hh:mm:ss", {}},
      {{S("0:00:01.5")}, 0, 0, 0, 1005, "hh:mm:ss", {}},
      {{S("1:2")}, 0, 0, 0, 3720000, "hh:mm:ss", {}},
      {{L(1), L(2), S("hh:mm:ss")}, 0, 0, 0, 62000, "hh:mm:ss", {}},
      {{L(100), S("hz")}, 0, 0, 0, 10, "hz", {}},
      {{L(100), S("hz")}, time_flag_ticksonly, 0, 9.6, 0, "ticks", {}},
      {{L(0), S("hz")}, 0, 0, 0, 0, "hz", {}},
      {{L(2), L(3), L(40)}, 0, 0, 2 * 1920 + 3 * 480 + 40, 0, "bars.beats.units", {2, 3, 40}},
      {{L(3), L(40)}, 0, 0, 3 * 480 + 40, 0, "bars.beats.units", {0, 3, 40}},
      {{L(1), L(2), S("x")}, 0, -1, 0, 0, nullptr, {}},
      {{S("x")}, 0, -1, 0, 0, nullptr, {}},
      {{L(250)}, 0, 0, 0, 250, "ms", {}},
      {{F(250.5)}, time_flag_ticksonly, 0, 250.5, 0, "ticks", {}},
      {{L(960), S("ticks")}, time_flag_fixedonly, 0, 0, 1000, "ms", {}},
      {{L(500), S("notevalues")}, 0, 0, 640, 0, "notevalues", {}},
      {{L(1920), S("bbu")}, 0, 0, 1920, 0, "bbu", {1, 0, 0}},
      {{L(1920), S("bbu")}, time_flag_ticksonly, 0, 0, 0, "bbu", {1, 0, 0}},
      {{L(441), S("samples")}, 0, 0, 0, 10, "samples", {}},
      {{S("4n"), S("bars.beats.units")}, 0, 0, 480, 0, "bars.beats.units", {0, 1, 0}},
      {{S("4n"), S("ms")}, 0, 0, 0, 500, "ms", {}},
      {{L(-5), S("ms")}, time_flag_positiveminimum, 0, 0, 0, "ms", {}},
  };
  for (const ParseRow &row : rows) {
    std::vector<t_atom> atoms = row.atoms;
    SCOPED_TRACE(testing::Message() << text((long)atoms.size(), atoms.data()) << " flags " << row.flags);
    // Every output starts at a value that no row expects, so an expected 0 proves that the parse
    // wrote it.
    double ticks = -1, ms = -1;
    t_symbol *unit = gensym("kept");
    t_atom_long bbu[3] = {-7, -7, -7};
    char bbuset = -1;
    long result = itm_parse(t, (long)atoms.size(), atoms.data(), row.flags, &ticks, &ms, &unit, bbu, &bbuset);
    EXPECT_EQ(result, row.result);
    // Must leave the loop body here: unit is null in failing rows and may not reach gensym below.
    if (row.result != 0) {
      EXPECT_EQ(unit, gensym("kept")) << "a failed parse keeps the unit";
      continue;
    }
    EXPECT_DOUBLE_EQ(ticks, row.ticks);
    EXPECT_DOUBLE_EQ(ms, row.ms);
    EXPECT_EQ(unit, gensym(row.unit));
    EXPECT_EQ(bbuset, row.bbu.empty() ? 0 : 1);
    if (!row.bbu.empty()) {
      EXPECT_EQ(std::vector<t_atom_long>(bbu, bbu + 3), row.bbu);
    }
  }
  EXPECT_EQ(itm_parse(t, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(TimeText, NoteValuesFollowTheResolution) {
  // Unlike the ms conversions, which stay at 480 per quarter, a note value scales with the
  // resolution: 4n becomes 960 ticks.
  itm_setresolution(960);
  t_atom a = S("4n");
  double ticks = 0;
  t_symbol *unit = nullptr;
  ASSERT_EQ(itm_parse(t, 1, &a, 0, &ticks, nullptr, &unit, nullptr, nullptr), 0);
  EXPECT_EQ(ticks, 960);
}

TEST_F(TimeText, Formatting) {
  struct Row {
    const char *unit;
    t_atom_long flags;
    double ms, ticks;
    const char *expected;
  };
  // 3723004 ms is 3600000 + 120000 + 3000 + 4, hence 1 2 3 4. A length of 4 ms is 1000 / 4 = 250
  // hz. 500 ticks take the next larger note value, 2nt (640), and 3000 ticks give a plain 0.
  const Row rows[] = {
      {"notevalues", 0, 0, 500, "2nt notevalues"},
      {"notevalues", 0, 0, 3000, "0f notevalues"},
      {"hh:mm:ss", 0, 3723004, 0, "1 2 3 4 hh:mm:ss"},
      {"bbu", time_flag_position, 0, 1919, "1 4 479 bbu"},
      {"bars.beats.units", 0, 0, 1920, "1 0 0 bars.beats.units"},
      {"ms", time_flag_nounit, 12.5, 0, "12.5f"},
      {"ticks", 0, 0, 240, "240f ticks"},
      {"hz", 0, 4, 0, "250f hz"},
      {"samples", 0, 10, 0, "441f samples"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expected);
    // Five atoms hold the longest result, the four hh:mm:ss numbers and the unit. count goes in as
    // the room available and comes back as the number used.
    t_atom atoms[5];
    long count = 5;
    t_atom *out = atoms;
    itm_format(t, row.flags, gensym(row.unit), &count, &out, row.ms, row.ticks);
    EXPECT_EQ(out, atoms) << "the caller's atoms are used";
    EXPECT_EQ(text(count, out), row.expected);
  }
  // With no room and a null pointer, itm_format allocates the atoms itself, and the caller must
  // release them with sysmem_freeptr.
  long count = 0;
  t_atom *made = nullptr;
  itm_format(t, 0, gensym("hh:mm:ss"), &count, &made, 61000, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(text(count, made), "0 1 1 0 hh:mm:ss");
  sysmem_freeptr(made);
}

}  // namespace
