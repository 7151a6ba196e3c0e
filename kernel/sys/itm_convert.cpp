// Musical time arithmetic: ticks, milliseconds and samples (480 ticks per
// quarter note whatever the resolution), bars.beats.units under a signature
// (the resolution R ticks per quarter note), and the note-value table.
// Bars and beats count from 0 in the duration form and from the transport's
// origin in the position form.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/sys/itm_internal.h"
#include "zel/symbol.h"

namespace {

// Ticks per quarter note of the millisecond conversions and note values.
constexpr double kTicksPerQuarter = 480.0;
constexpr double kDefaultResolution = 480.0;

// One value for all transports. The bar and beat arithmetic uses it; the millisecond conversions
// and note values stay at 480.
double g_resolution = kDefaultResolution;

// The table has to stay in ascending order, because noteValueAtOrAbove returns the first entry
// that is long enough.
struct NoteValue {
  const char *name;
  double ticks;
};

// Ascending ticks. "128nd" is 22 as the system has always had it.
constexpr NoteValue kNoteValues[] = {
    {"128n", 15},  {"128nd", 22}, {"64n", 30},  {"32nt", 40}, {"64nd", 45},  {"32n", 60},
    {"16nt", 80},  {"32nd", 90},  {"16n", 120}, {"8nt", 160}, {"16nd", 180}, {"8n", 240},
    {"4nt", 320},  {"8nd", 360},  {"4n", 480},  {"2nt", 640}, {"4nd", 720},  {"2n", 960},
    {"1nt", 1280}, {"2nd", 1440}, {"1n", 1920}, {"1nd", 2880}};

// At resolution 480 a 4/4 bar is 1920 ticks and a 6/8 bar 1440. The denominator must not be 0,
// which the makers of a Meter here see to.
double barTicks(const zel::itm::Meter &m) { return m.num * m.resolution * 4.0 / m.den; }
double beatTicks(const zel::itm::Meter &m) { return 4.0 / m.den * m.resolution; }

// trunc(|x|) mod trunc(B), as integers; a beat shorter than a tick counts as 1.
double unitsRemainder(double x, double beat) {
  long long b = (long long)beat;
  if (b <= 0) b = 1;
  return (double)((long long)std::fabs(x) % b);
}

// Ticks counted from bar 1, beat 1, ignoring the origin; 0 is read as 1. In 4/4 at 480, 2.3.10 is
// 1920 + 960 + 10 = 2890.
double absoluteTicks(const zel::itm::Meter &m, t_atom_long bars, t_atom_long beats, double units) {
  double L = barTicks(m), B = beatTicks(m);
  t_atom_long k1 = beats == 0 ? 0 : beats - 1;
  if (bars >= 0) {
    t_atom_long b1 = bars == 0 ? 0 : bars - 1;
    return (double)b1 * L + B * (double)k1 + units;
  }
  // Bar -1 is the one that ends at tick 0, so its beats are counted back from the bar's end:
  // -1.4.0 is one beat before zero, -480 in 4/4.
  double mm = (double)(std::llabs(bars) - 1);
  return -(mm * L) - std::fmax(m.num - (double)k1, 0.0) * B + units;
}

}  // namespace

namespace zel::itm {

// In the duration form 2890 ticks of 4/4 at 480 are 1.2.10; as a position with the default origin
// they are 2.3.10.
Bbu ticksToBbu(const Meter &m, double x, bool position) {
  double L = barTicks(m), B = beatTicks(m);
  Bbu out{};
  if (!position) {
    double bars = std::trunc(x / L);
    double r = unitsRemainder(x, B);
    out.bars = (t_atom_long)bars;
    if (x >= 0) {
      out.beats = (t_atom_long)std::trunc((x - L * bars) / B);
      out.units = r;
    } else {
      // Below zero the beat and units count up from the start of the bar. For -2390 in 4/4, bars
      // is -1, the 470 ticks left give beat 3, and the units are 480 - 470 = 10.
      out.beats = (t_atom_long)std::trunc(m.num - (std::fabs(x) - L * std::fabs(bars)) / B);
      out.units = r != 0 ? B - r : 0;
    }
    return out;
  }
  double b = x - m.originticks;
  double bars = std::trunc(b / L);
  double r = unitsRemainder(b, B);
  double beatsIn, u;
  if (b >= 0) {
    beatsIn = (b - L * bars) / B;
    u = r;
  } else {
    beatsIn = m.num - (std::fabs(b) - L * std::fabs(bars)) / B;
    u = r != 0 ? B - r : 0;
  }
  // unitsRemainder works in whole ticks, so the fraction of a tick is put back here.
  u += m.originunits + (b - std::trunc(b));
  // The origin's units can push the sum past a quarter note: 300 + 200 at resolution 480 become 20
  // units and one more beat.
  double carry = u >= m.resolution ? 1 : 0;
  out.units = u - carry * m.resolution;
  out.beats = (t_atom_long)std::trunc(beatsIn) + m.originbeat + (t_atom_long)carry;
  out.bars = (t_atom_long)bars;
  t_atom_long num = (t_atom_long)m.num;
  // The origin beat and the carry can run past the bar, so beat 5 of 4/4 becomes beat 1 of the
  // next bar. Without the test a numerator of 0 would loop for ever.
  if (num > 0)
    while (out.beats > num) {
      out.beats -= num;
      out.bars += 1;
    }
  out.bars += m.originbar;
  return out;
}

double bbuToTicks(const Meter &m, t_atom_long bars, t_atom_long beats, double units, bool position) {
  double L = barTicks(m), B = beatTicks(m);
  if (!position) {
    if (bars >= 0) return (double)bars * L + B * (double)beats + units;
    return -((double)std::llabs(bars) * L) - std::fmax(m.num - (double)beats, 0.0) * B + units;
  }
  // Bars ahead of the origin bar are not measured from the origin but counted from bar 1.
  if (bars < m.originbar) return absoluteTicks(m, bars, beats, units);
  double du = units - m.originunits;
  double borrow = 0;
  // Units below the origin's borrow a quarter note from the beats, so du is not left negative by a
  // small difference.
  if (du < 0) {
    borrow = 1;
    du += m.resolution;
  }
  double db = (double)(beats - m.originbeat) - borrow;
  double dB = (double)(bars - m.originbar);
  double h;
  // An earlier beat in a later bar gives up one bar for num beats: from origin 2.3.0 to 3.1.0 in
  // 4/4, db is -2 and dB is 1, which makes 960 ticks. An earlier beat in the origin's own bar
  // comes out below zero in 4/4 and is passed to absoluteTicks.
  if (db >= 0)
    h = dB * L + db * B + du;
  else if (dB >= 1)
    h = (dB - 1) * L + (db + m.num) * B + du;
  else
    h = -L - std::fabs(db) * B + du;
  if (h < 0) return absoluteTicks(m, bars, beats, units);
  return m.originticks + h;
}

// Copies signature, origin and resolution, so a conversion works on one set of values. A null
// transport gives 4/4, and a denominator of 0 becomes 1.
Meter meterOf(t_itm *t) {
  if (!t) return Meter{4, 4, g_resolution};
  Meter m{(double)t->num, t->den ? (double)t->den : 1.0, g_resolution};
  m.originticks = t->originticks;
  m.originbar = t->originbar;
  m.originbeat = t->originbeat;
  m.originunits = t->originunits;
  return m;
}

double bbuRecordTicks(t_itm *t, const t_atom_long *bbu, bool position) {
  return bbuToTicks(meterOf(t), bbu[0], bbu[1], (double)bbu[2], position);
}

// The record holds integers, so a fraction of a unit is cut off.
void ticksToBbuRecord(t_itm *t, double ticks, bool position, t_atom_long *bbu) {
  Bbu b = ticksToBbu(meterOf(t), ticks, position);
  bbu[0] = b.bars;
  bbu[1] = b.beats;
  bbu[2] = (t_atom_long)b.units;
}

// The name must match exactly; -1 means unknown, as the table's values are above zero.
double noteValueTicks(const char *name) {
  for (const NoteValue &v : kNoteValues)
    if (std::strcmp(v.name, name) == 0) return v.ticks;
  return -1;
}

// Rounds up: 100 ticks give "16n" (120). Above 2880 there is no entry and the result is null.
t_symbol *noteValueAtOrAbove(double ticks) {
  for (const NoteValue &v : kNoteValues)
    if (v.ticks >= ticks) return gensym(v.name);
  return nullptr;
}

}  // namespace zel::itm

extern "C" {

// Zero and negative values are ignored, as others divide by the resolution. A transport's tick
// rate takes the new value in when updateTickRate next runs.
void itm_setresolution(double resolution) {
  if (resolution > 0) g_resolution = resolution;
}

double itm_getresolution(void) { return g_resolution; }

// At 120, 500 ms are 480 ticks. Without a transport the tempo is taken as 120.
double itm_mstoticks(t_itm *t, double ms) {
  double tempo = t ? zel::itm::sourceTempo(t) : 120.0;
  return ms * (tempo / 60000.0) * kTicksPerQuarter;
}

double itm_tickstoms(t_itm *t, double ticks) {
  double tempo = t ? zel::itm::sourceTempo(t) : 120.0;
  return ticks / kTicksPerQuarter * (60000.0 / tempo);
}

double itm_sampstoms(t_itm *t, double samples) {
  double sr = t ? zel::itm::sourceSampleRate(t) : 44100.0;
  return samples / (sr * 0.001);
}

double itm_mstosamps(t_itm *t, double ms) {
  double sr = t ? zel::itm::sourceSampleRate(t) : 44100.0;
  return sr * ms * 0.001;
}

void itm_tickstobarbeatunits(t_itm *t, double ticks, t_atom_long *bars, t_atom_long *beats, double *units,
                             long position) {
  if (!t) return;
  zel::itm::Bbu b = zel::itm::ticksToBbu(zel::itm::meterOf(t), ticks, position != 0);
  if (bars) *bars = b.bars;
  if (beats) *beats = b.beats;
  if (units) *units = b.units;
}

void itm_barbeatunitstoticks(t_itm *t, t_atom_long bars, t_atom_long beats, double units, double *ticks,
                             long position) {
  if (!t || !ticks) return;
  *ticks = zel::itm::bbuToTicks(zel::itm::meterOf(t), bars, beats, units, position != 0);
}

// Uses the given signature and no origin. One-based, 2890 ticks of 4/4 at 480 are 2.3.10.
void itm_tickstobarbeatunits_timesig(t_atom_long num, t_atom_long den, t_atom_long *bars, t_atom_long *beats,
                                     double *units, long onebased, double x) {
  zel::itm::Meter m{(double)num, den ? (double)den : 1.0, g_resolution};
  double L = barTicks(m), B = beatTicks(m);
  double whole = std::trunc(x / L);
  double f = onebased ? 1 : 0;
  double r = unitsRemainder(x, B);
  t_atom_long outBars = (t_atom_long)whole;
  // One-based bars have no 0: bar -1 comes straight before bar 1, so -470 ticks in 4/4 read as
  // -1.4.10.
  if (onebased) outBars += x >= 0 ? 1 : -1;
  t_atom_long outBeats;
  double outUnits;
  if (x >= 0) {
    outBeats = (t_atom_long)std::trunc((x - L * whole) / B + f);
    outUnits = r;
  } else {
    outBeats = (t_atom_long)std::trunc(m.num + f - (std::fabs(x) - L * std::fabs(whole)) / B);
    outUnits = r != 0 ? B - r : 0;
  }
  if (bars) *bars = outBars;
  if (beats) *beats = outBeats;
  if (units) *units = outUnits;
}

void itm_barbeatunitstoticks_timesig(t_atom_long num, t_atom_long den, t_atom_long bars, t_atom_long beats,
                                     double units, double *ticks, long onebased) {
  if (!ticks) return;
  zel::itm::Meter m{(double)num, den ? (double)den : 1.0, g_resolution};
  double L = barTicks(m), B = beatTicks(m);
  // One-based 0 and 1 both mean the first, so 0 does not step back a bar or beat.
  auto less = [](t_atom_long v) { return v == 0 ? 0 : v - 1; };
  if (bars >= 0) {
    if (onebased) {
      bars = less(bars);
      beats = less(beats);
    }
    *ticks = (double)bars * L + B * (double)beats + units;
    return;
  }
  if (onebased) beats = less(beats);
  // Undoes the negative case above: one-based -1.4.10 in 4/4 takes no whole bars, one beat back
  // and 10 units forward, giving -470.
  double mm = (double)std::llabs(bars) - (onebased ? 1 : 0);
  *ticks = -(mm * L) - std::fmax(m.num - (double)beats, 0.0) * B + units;
}

}  // extern "C"
