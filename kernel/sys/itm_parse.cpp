// The time text grammar: atoms as typed into a box become a time (a note
// value "4n", clock time "0:01:02.250", bars.beats.units "1.2.0", a number
// with a unit, or a list of numbers), and a time becomes atoms in a unit.
// A time value keeps the unit it was given; the flags ask for results in
// ticks only or in milliseconds only.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/sys/itm_internal.h"
#include "zel/atom.h"
#include "zel/symbol.h"

namespace {

using zel::itm::units;

// The milliseconds and ticks a parse arrives at, with its unit and bbu.
struct Parsed {
  t_itm *t;
  t_atom_long flags;
  // A parse fills either ticks or ms and leaves the other at 0; unit tells the caller which of
  // them to read.
  double ticks = 0;
  double ms = 0;
  t_symbol *unit = nullptr;
  // Must point at three elements, since the parse steps write there without a null test; itm_parse
  // supplies a scratch array when the caller gives none.
  t_atom_long *bbu = nullptr;
  char bbuset = 0;

  bool position() const { return flags & time_flag_position; }
  bool ticksOnly() const { return flags & time_flag_ticksonly; }
  bool fixedOnly() const { return flags & time_flag_fixedonly; }
};

bool isBbuUnit(t_symbol *u) { return u == units().bbu || u == units().barsbeatsunits; }

double msToTicks(t_itm *t, double ms) { return itm_mstoticks(t, ms); }
double ticksToMs(t_itm *t, double ticks) { return itm_tickstoms(t, ticks); }
double sampsToMs(t_itm *t, double samples) { return itm_sampstoms(t, samples); }
// The same formula serves both ways: 4 Hz gives 250 ms, and itm_format uses it to turn 250 ms back
// into 4 Hz. 0 maps to 0 to avoid the division.
double hzToMs(double v) { return v == 0 ? 0 : 1000.0 / v; }

bool isNumber(const t_atom &a) {
  long type = atom_gettype(&a);
  return type == atomtype_long || type == atomtype_float;
}

// Reads the text of a symbol; x in ms (clock time) or ticks (otherwise).
bool readSymbolText(Parsed &p, const char *text, double *x) {
  if (std::strchr(text, 'n')) {
    // The table counts 480 ticks per quarter note, so the result is scaled to the resolution in
    // use. A name the table does not know gives 0 and still counts as a note value.
    double ticks = zel::itm::noteValueTicks(text);
    *x = ticks < 0 ? 0 : itm_getresolution() / 480.0 * ticks;
    p.unit = units().notevalues;
    return true;
  }
  if (std::strchr(text, ':')) {
    long h = 0, m = 0, s = 0, rest = 0;
    // "0:01:02.250" gives 60000 + 2000 + 250 = 62250 ms.
    std::sscanf(text, "%ld:%ld:%ld.%ld", &h, &m, &s, &rest);
    *x = (double)h * 3600000.0 + (double)m * 60000.0 + (double)s * 1000.0 + (double)rest;
    p.unit = units().hhmmss;
    return true;
  }
  if (std::strchr(text, '.')) {
    long bars = 0, beats = 0, u = 0;
    std::sscanf(text, "%ld.%ld.%ld", &bars, &beats, &u);
    p.bbu[0] = bars;
    p.bbu[1] = beats;
    p.bbu[2] = u;
    p.bbuset = 1;
    *x = zel::itm::bbuRecordTicks(p.t, p.bbu, p.position());
    p.unit = units().bbu;
    return true;
  }
  return false;
}

// textUnit (may be null) receives the unit the text itself names.
bool parseSymbol(Parsed &p, t_symbol *s, t_symbol *hint, t_symbol **textUnit = nullptr) {
  double x = 0;
  if (!s || !readSymbolText(p, s->s_name, &x)) return false;
  if (textUnit) *textUnit = p.unit;
  if (hint) p.unit = hint;
  const auto &u = units();
  if (p.fixedOnly()) {
    if (p.unit == u.hhmmss) {
      p.ms = x;
    } else if (p.unit == u.notevalues || isBbuUnit(p.unit)) {
      p.ms = ticksToMs(p.t, x);
      p.unit = u.ms;
    } else {
      p.ms = 0;
      p.unit = u.ms;
    }
  } else if (p.ticksOnly()) {
    if (p.unit == u.hhmmss) {
      p.ticks = msToTicks(p.t, x);
      p.unit = u.ticks;
    } else {
      // The record is written again from the ticks, so it holds the form ticksToBbuRecord gives
      // rather than the figures as typed.
      if (isBbuUnit(p.unit)) zel::itm::ticksToBbuRecord(p.t, x, p.position(), p.bbu);
      p.ticks = x;
    }
  } else if (p.unit == u.hhmmss) {
    p.ms = x;
  } else if (p.unit == u.ms || p.unit == u.hz || p.unit == u.samples) {
    p.ms = ticksToMs(p.t, x);
  } else {
    if (isBbuUnit(p.unit)) zel::itm::ticksToBbuRecord(p.t, x, p.position(), p.bbu);
    p.ticks = x;
  }
  return true;
}

// Only the first four atoms are read, and one of them not being a number fails the whole list
// before anything in p has changed. Fractions are dropped, as the values are taken as integers.
bool parseList(Parsed &p, long n, const t_atom *atoms, t_symbol *hint) {
  long read = n < 4 ? n : 4;
  long long a[4] = {0, 0, 0, 0};
  for (long i = 0; i < read; ++i) {
    if (!isNumber(atoms[i])) return false;
    a[i] = (long long)atom_getlong(&atoms[i]);
  }
  bool hintFixed = hint && itm_isunitfixed(hint);
  if (p.fixedOnly() || hintFixed) {
    double ms;
    // The length decides what the first number means: 1 2 3 is hours, minutes and seconds, 3723000
    // ms, while 2 3 is minutes and seconds, 123000 ms. A fourth number adds milliseconds.
    if (n >= 4)
      ms = a[0] * 3600000.0 + a[1] * 60000.0 + a[2] * 1000.0 + (double)a[3];
    else if (n == 3)
      ms = a[0] * 3600000.0 + a[1] * 60000.0 + a[2] * 1000.0;
    else if (n == 2)
      ms = a[0] * 60000.0 + a[1] * 1000.0;
    else
      ms = a[0] * 1000.0;
    p.ms = ms;
    p.unit = hintFixed ? hint : units().hhmmss;
    return true;
  }
  // Shorter lists are filled from the right: two numbers are beats and units with 0 bars.
  if (n >= 3) {
    p.bbu[0] = a[0], p.bbu[1] = a[1], p.bbu[2] = a[2];
  } else if (n == 2) {
    p.bbu[0] = 0, p.bbu[1] = a[0], p.bbu[2] = a[1];
  } else {
    p.bbu[0] = 0, p.bbu[1] = 0, p.bbu[2] = a[0];
  }
  p.bbuset = 1;
  p.ticks = zel::itm::bbuRecordTicks(p.t, p.bbu, p.position());
  p.unit = hint ? hint : units().barsbeatsunits;
  return true;
}

// A number followed by a unit.
void parseNumberWithUnit(Parsed &p, double v, t_symbol *U) {
  const auto &u = units();
  bool fixedUnit = itm_isunitfixed(U) != 0;
  if (p.fixedOnly() && !fixedUnit) {
    if (U == u.ticks)
      p.ms = ticksToMs(p.t, v);
    else
      p.ms = v;
    p.unit = u.ms;
    return;
  }
  if (fixedUnit) {
    // Hertz and samples are converted to milliseconds; with the other fixed units, clock time
    // included, the number is already taken as milliseconds.
    double ms = U == u.hz ? hzToMs(v) : U == u.samples ? sampsToMs(p.t, v) : v;
    if (p.ticksOnly()) {
      p.ticks = msToTicks(p.t, ms);
      p.unit = u.ticks;
    } else {
      p.ms = ms;
      p.unit = U;
    }
    return;
  }
  if (U == u.ticks) {
    p.ticks = v;
    p.unit = u.ticks;
  } else if (isBbuUnit(U)) {
    zel::itm::ticksToBbuRecord(p.t, v, p.position(), p.bbu);
    p.bbuset = 1;
    p.unit = U;
    if (!p.ticksOnly()) p.ticks = v;
  } else {  // notevalues
    // The number is read as ticks and raised to the nearest note value that is not shorter; beyond
    // the longest one in the table the result is 0.
    t_symbol *name = zel::itm::noteValueAtOrAbove(std::trunc(v));
    p.ticks = name ? zel::itm::noteValueTicks(name->s_name) : 0;
    p.unit = u.notevalues;
  }
}

bool parseWithUnit(Parsed &p, long count, const t_atom *atoms, t_symbol *U) {
  if (atom_gettype(&atoms[0]) == atomtype_sym) {
    t_symbol *textUnit = nullptr;
    parseSymbol(p, atom_getsym(&atoms[0]), U, &textUnit);
    if (itm_isunitfixed(U)) {
      p.unit = p.ticksOnly() ? units().ticks : U;
    } else if (U != textUnit) {
      p.unit = U;
      // The text named another unit, so the record is made here from the ticks and marked as set.
      if (isBbuUnit(U)) {
        zel::itm::ticksToBbuRecord(p.t, p.ticks, p.position(), p.bbu);
        p.bbuset = 1;
      }
    }
    return true;
  }
  // A single number with its unit keeps its fraction and is handled on its own; more numbers go to
  // parseList, with the unit left out of the count.
  if (count == 2 && isNumber(atoms[0])) {
    parseNumberWithUnit(p, atom_getfloat(&atoms[0]), U);
    return true;
  }
  return parseList(p, count - 1, atoms, U);
}

void setFloat(t_atom *a, double v) { atom_setfloat(a, v); }

}  // namespace

namespace zel::itm {

const Units &units() {
  // Filled by position, so the order must match the fields of Units. It is built on the first call
  // and then kept, so the symbols must already exist by that time.
  static const Units u = {ps_ms,   ps_hh_mm_ss, ps_hz,
                          ps_samples, ps_ticks, ps_bbu,
                          ps_bars_beats_units, ps_notevalues, ps_list};
  return u;
}

bool isUnit(t_symbol *s) {
  // list is deliberately not matched here, so it is not accepted as the trailing unit of a time.
  const Units &u = units();
  return s == u.ms || s == u.hhmmss || s == u.hz || s == u.samples || s == u.ticks || s == u.bbu ||
         s == u.barsbeatsunits || s == u.notevalues;
}

}  // namespace zel::itm

extern "C" {

// Fixed units measure real time and do not depend on the tempo; their values travel in ms, those
// of the other units in ticks.
long itm_isunitfixed(t_symbol *unit) {
  const auto &u = units();
  return unit == u.ms || unit == u.hhmmss || unit == u.hz || unit == u.samples;
}

// Returns 0 on success and -1 on failure, in which case none of the outputs has been written. Each
// output may be null. A lone number means milliseconds, or ticks under the ticks-only flag.
long itm_parse(t_itm *t, long count, t_atom *atoms, t_atom_long flags, double *ticks, double *ms,
               t_symbol **unit, t_atom_long *bbu, char *bbuset) {
  if (count <= 0 || !atoms) return -1;
  t_atom_long scratch[3] = {0, 0, 0};
  Parsed p{t, flags};
  p.unit = unit ? *unit : nullptr;
  p.bbu = bbu ? bbu : scratch;
  bool ok;
  if (count == 1) {
    if (atom_gettype(atoms) == atomtype_sym) {
      ok = parseSymbol(p, atom_getsym(atoms), nullptr);
    } else if (isNumber(atoms[0])) {
      double v = atom_getfloat(atoms);
      if (p.ticksOnly()) {
        p.ticks = v;
        p.unit = units().ticks;
      } else {
        p.ms = v;
        p.unit = units().ms;
      }
      ok = true;
    } else {
      ok = false;
    }
  } else {
    const t_atom &last = atoms[count - 1];
    t_symbol *U = atom_gettype(&last) == atomtype_sym ? atom_getsym(&last) : nullptr;
    // A trailing symbol counts as a unit only if isUnit knows it; otherwise it is left among the
    // atoms for parseList, which rejects it within the first four.
    if (U && zel::itm::isUnit(U))
      ok = parseWithUnit(p, count, atoms, U);
    else
      ok = parseList(p, count, atoms, nullptr);
  }
  if (!ok) return -1;
  if (flags & time_flag_positiveminimum) {
    if (p.ticks < 0) p.ticks = 0;
    if (p.ms < 0) p.ms = 0;
  }
  if (ticks) *ticks = p.ticks;
  if (ms) *ms = p.ms;
  if (unit) *unit = p.unit;
  if (bbuset) *bbuset = p.bbuset;
  return 0;
}

void itm_format(t_itm *t, t_atom_long flags, t_symbol *unit, long *count, t_atom **atoms, double ms,
                double ticks) {
  if (!count || !atoms) return;
  const auto &u = units();
  // Clock time needs four atoms and bars.beats.units three; the unit, when wanted, takes one more
  // place after the values.
  long values = unit == u.hhmmss ? 4 : (unit == u.bbu || unit == u.barsbeatsunits) ? 3 : 1;
  bool withUnit = !(flags & time_flag_nounit);
  if (atom_alloc_array(values + (withUnit ? 1 : 0), count, atoms, nullptr) != KERR_NONE) return;
  t_atom *a = *atoms;
  if (unit == u.hhmmss) {
    // Each step takes off the larger part: 3723250 ms becomes 1 2 3 250. Truncation goes toward
    // zero, so a negative time gives negative parts, and a fraction of a millisecond is dropped.
    double h = std::trunc(ms / 3600000.0);
    double rest = ms - h * 3600000.0;
    double m = std::trunc(rest / 60000.0);
    rest -= m * 60000.0;
    double s = std::trunc(rest / 1000.0);
    rest -= s * 1000.0;
    atom_setlong(&a[0], (t_atom_long)h);
    atom_setlong(&a[1], (t_atom_long)m);
    atom_setlong(&a[2], (t_atom_long)s);
    atom_setlong(&a[3], (t_atom_long)std::trunc(rest));
  } else if (unit == u.bbu || unit == u.barsbeatsunits) {
    t_atom_long bbu[3];
    zel::itm::ticksToBbuRecord(t, ticks, (flags & time_flag_position) != 0, bbu);
    for (int i = 0; i < 3; ++i) atom_setlong(&a[i], bbu[i]);
  } else if (unit == u.ms) {
    setFloat(a, ms);
  } else if (unit == u.ticks) {
    setFloat(a, ticks);
  } else if (unit == u.hz) {
    setFloat(a, hzToMs(ms));
  } else if (unit == u.notevalues) {
    if (t_symbol *name = zel::itm::noteValueAtOrAbove(std::trunc(ticks)))
      atom_setsym(a, name);
    else
      setFloat(a, 0);
  } else if (unit == u.samples) {
    setFloat(a, itm_mstosamps(t, ms));
  }
  if (withUnit) atom_setsym(&a[values], unit);
}

}  // extern "C"
