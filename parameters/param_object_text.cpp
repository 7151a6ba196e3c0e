// Value texts: the display text (with units) and edit text (a bare number
// in the base unit) of a linear value, and the way back from typed text.
// Owner classes may supply their own conversions. Texts land in the
// caller's new 256-byte block when the caller gives a place, else in the
// record's buffer; a caller on another thread must give its own place.
// The number-and-unit grammar works on a capitalised copy, never on the
// caller's text (which is often a symbol's).

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "parameters/param_object_internal.h"
#include "zel/host/message_neighbours.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::parameters {
namespace {

// Both possible text targets are written with this one limit, so the record's own buffer must hold
// at least this many bytes.
constexpr long kTextSize = 256;
constexpr long kEvalSize = 4096;
// The index is the semitone within the octave, 0 to 11. Only sharps are listed, so a flat is
// neither written nor found by name.
const char *const kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// All letters are capitals, so this matches only text that was capitalised first. ST stands before
// S because the first fitting alternative wins: otherwise "2 ST" would stop at S. Both groups may
// be empty, so a bare number or a bare unit still matches.
const char *const kValueUnit = "([-+]?[0-9]*\\.?[0-9]+|-INF|) *(ST|HZ|KHZ|DB|S|MS|%|L|R|)";
const char *const kNote = "([0-9]*[A-G,a-g]?#?) *([\\+|-]?\\d|)";

// With a result pointer the caller owns the new block and must free it. Without one the text sits
// in the record and the next such call overwrites it. A failed allocation comes back as null,
// which both text getters test for.
char *resultBuffer(t_param_object *x, char **result) {
  if (!result) return x->text;
  *result = static_cast<char *>(sysmem_newptrclear(kTextSize));
  return *result;
}

double clampd(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Clamps while the value is still linear, since the limits apply to that scale, and only then
// bends it. An exponent of 1 skips the bend.
double displayValue(const t_param_object *x, double linear) {
  double v = clampd(linear, param_object_parameter_do_mmin_get(x), param_object_parameter_do_mmax_get(x));
  return x->exponent != 1.0 ? param_object_bend(x, v) : v;
}

// An enum shows its items whatever unit style is set. Styles from kUnitCustom upward have no
// number format of their own, so the type picks one and the custom units are added later by the
// string getter.
int32_t displayStyle(const t_param_object *x) {
  if (x->type == kEnum) return kUnitNative;
  if (x->unitstyle < kUnitCustom) return x->unitstyle;
  return x->type == kFloat ? kUnitFloat : x->type == kInt ? kUnitInt : kUnitNative;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long rounded(double v) { return (long)param_round(v); }

// "%.2f"/"%.1f"/"%.0f" by magnitude, then the larger unit past 1000.
void scaled(char *buf, double v, const char *unit, const char *bigunit) {
  // The magnitude picks the format, so negative values scale alike. With ms and s, 5 gives "5.00
  // ms", 250 gives "250 ms", 1500 gives "1.50 s" and 12345 gives "12.3 s".
  double t = std::fabs(v);
  if (t < 10)
    std::snprintf(buf, kTextSize, "%.2f %s", v, unit);
  else if (t < 100)
    std::snprintf(buf, kTextSize, "%.1f %s", v, unit);
  else if (t < 1000)
    std::snprintf(buf, kTextSize, "%.0f %s", v, unit);
  else if (t < 10000)
    std::snprintf(buf, kTextSize, "%.2f %s", v / 1000, bigunit);
  else
    std::snprintf(buf, kTextSize, "%.1f %s", v / 1000, bigunit);
}

void nativeError(t_param_object *x) { object_error(x->owner, "error in native unit style resolution"); }

void enumText(const t_param_object *x, char *buf, double v) {
  long i = rounded(v);
  // An index outside the item list gives an empty text instead of reading past the array.
  const char *t = i >= 0 && i < x->enum_count ? atom_getsym(&x->enum_items[i])->s_name : "";
  std::snprintf(buf, kTextSize, "%s", t);
}

// False when nothing was written (native style on a type without items).
bool displayText(t_param_object *x, char *buf, int32_t style, double v) {
  double t = std::fabs(v);
  switch (style) {
    case kUnitInt: std::snprintf(buf, kTextSize, "%ld", rounded(v)); break;
    case kUnitFloat: std::snprintf(buf, kTextSize, "%.2f", v); break;
    case kUnitTime: scaled(buf, v, "ms", "s"); break;
    case kUnitHz: scaled(buf, v, "Hz", "kHz"); break;
    case kUnitDb:
      // Magnitudes below 10 keep one decimal. From -70 downward the text is "-inf dB", so -69
      // still shows as a number and -70 does not.
      if (t < 10)
        std::snprintf(buf, kTextSize, "%.1f dB", v);
      else if (v > -70)
        std::snprintf(buf, kTextSize, "%.0f dB", v);
      else
        std::snprintf(buf, kTextSize, "-inf dB");
      break;
    case kUnitPercent:
      if (x->type == kInt)
        std::snprintf(buf, kTextSize, "%ld %%", (long)v);
      else if (t < 10)
        std::snprintf(buf, kTextSize, "%.2f %%", v);
      else if (t < 100)
        std::snprintf(buf, kTextSize, "%.1f %%", v);
      else
        std::snprintf(buf, kTextSize, "%.0f %%", v);
      break;
    case kUnitPan: {
      // Rounds the magnitude and lets the letter carry the side: -12.6 gives "13L", 12.6 gives
      // "13R", and -0.3 rounds to 0 and gives "C".
      long n = (long)(t + 0.5);
      if (n == 0)
        std::snprintf(buf, kTextSize, "C");
      else if (v < 0)
        std::snprintf(buf, kTextSize, "%ldL", n);
      else
        std::snprintf(buf, kTextSize, "%ldR", (long)(v + 0.5));
      break;
    }
    case kUnitSemitone:
      // The cast cuts toward zero, so the half must be added on the value's own side: -2.6 gives
      // "-3 st" and 2.6 gives "+3 st". The plus is written by hand, while the minus comes from the
      // number.
      if (v < 0)
        std::snprintf(buf, kTextSize, "%ld st", (long)(v - 0.5));
      else if (v > 0)
        std::snprintf(buf, kTextSize, "+%ld st", (long)(v + 0.5));
      else
        std::snprintf(buf, kTextSize, "0 st");
      break;
    case kUnitMidiNote: param_utils_parameter_num2note(rounded(v), buf, kTextSize); break;
    default:
      if (x->type == kEnum) {
        enumText(x, buf, v);
        break;
      }
      nativeError(x);
      return false;
  }
  return true;
}

// Fills each placeholder of the "sprintf" object made from the units and
// formats; false when there is no object or it reports no placeholder.
bool customText(t_param_object *x, char *buf, double v) {
  // buf must already hold the plain text, because symbol placeholders receive it. On false buf is
  // unchanged, so the caller can still append the units to it.
  t_atom arg;
  atom_setsym(&arg, x->units);
  auto *fmt = static_cast<t_object *>(object_new_typed(ps_box, ps_sprintf, 1, &arg));
  if (!fmt) return false;
  long count = 0;
  t_atom *atoms = nullptr;
  object_method(fmt, ps_getargs, &count, &atoms);
  if (count <= 0 || !atoms) {
    sysmem_freeptr(atoms);
    object_free(fmt);
    return false;
  }
  // Keeps the plain text as a symbol before buf is overwritten with the finished text.
  t_symbol *text = gensym(buf);
  for (long i = 0; i < count; ++i) {
    // The atom types tell what each placeholder expects: the plain text, the unrounded value or
    // the rounded one. Other types stay as reported.
    if (atoms[i].a_type == atomtype_sym)
      atom_setsym(&atoms[i], text);
    else if (atoms[i].a_type == atomtype_float)
      atom_setfloat(&atoms[i], v);
    else if (atoms[i].a_type == atomtype_long)
      atom_setlong(&atoms[i], rounded(v));
  }
  std::string out(kEvalSize, '\0');
  object_method(fmt, ps_eval, &out[0], (void *)(t_ptr_int)count, atoms);
  std::snprintf(buf, kTextSize, "%.255s", out.c_str());
  // The argument atoms belong to this function once getargs has returned them, so they are freed
  // here as well as on the early exit.
  sysmem_freeptr(atoms);
  object_free(fmt);
  return true;
}

void appendUnits(char *buf, t_symbol *units) {
  size_t used = std::strlen(buf);
  // Writes only into the space left after the number, so long units are cut off at the end of the
  // buffer.
  std::snprintf(buf + used, kTextSize - used, " %s", units->s_name);
}

bool editText(t_param_object *x, char *buf, int32_t style, double v) {
  double t = std::fabs(v);
  switch (style) {
    case kUnitDb:
      // Same bands as the display text but without a unit. Where that shows "-inf dB", this gives
      // -140, a number the edit reader can parse and then clamp to the record's minimum.
      if (t < 10)
        std::snprintf(buf, kTextSize, "%.1f", v);
      else if (v <= -70)
        std::snprintf(buf, kTextSize, "-140");
      else
        std::snprintf(buf, kTextSize, "%ld", rounded(v));
      return true;
    case kUnitPercent:
      if (x->type == kInt) {
        std::snprintf(buf, kTextSize, "%ld", (long)v);
        return true;
      }
      [[fallthrough]];
    case kUnitTime:
    case kUnitHz:
      // The number stays in the base unit here: 1500 Hz gives "1500", not "1.50", because the edit
      // reader ignores units.
      if (t < 10)
        std::snprintf(buf, kTextSize, "%.2f", v);
      else if (t < 100)
        std::snprintf(buf, kTextSize, "%.1f", v);
      else
        std::snprintf(buf, kTextSize, "%ld", rounded(v));
      return true;
    case kUnitFloat: std::snprintf(buf, kTextSize, "%.2f", v); return true;
    case kUnitNative:
      if (x->type == kEnum) {
        std::snprintf(buf, kTextSize, "%ld", rounded(v));
        return true;
      }
      nativeError(x);
      return false;
    default: std::snprintf(buf, kTextSize, "%ld", rounded(v)); return true;
  }
}

// The first match's groups through a "zelpcre" object; false for none.
template <typename Fn>
bool matchGroups(const char *pattern, const char *text, Fn &&use) {
  // The class has to be set up before an object of it can be made.
  zel::message::neighbours::zelpcre_initclass();
  auto *re = static_cast<t_object *>(object_new(ps_nobox, ps_zelpcre, (void *)pattern, nullptr));
  if (!re) return false;
  t_atomarray *result = nullptr;
  object_method(re, ps_execute, text, &result, nullptr);
  bool found = false;
  long n = 0;
  t_atom *all = nullptr;
  // The second entry of the result must be an array object holding the groups. Anything else
  // counts as no match.
  if (result && atomarray_getatoms(result, &n, &all) == 0 && n >= 2 && all[1].a_type == atomtype_obj) {
    long gn = 0;
    t_atom *groups = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(all[1].a_w.w_obj), &gn, &groups);
    if (gn >= 2) {
      // The atoms belong to the result, so the callback has to finish with them before the result
      // is freed below.
      use(groups[0], groups[1]);
      found = true;
    }
  }
  if (result) object_free(result);
  object_free(re);
  return found;
}

// Gives 0 when nothing matches, and unit then keeps what the caller put there.
double parsedNumber(t_param_object *, const char *text, char unit[4]) {
  double v = 0;
  param_utils_get_value_and_unit(text, &v, unit);
  return v;
}

}  // namespace

namespace {

// The text the owner's own conversion writes, when its class has one.
bool ownerText(t_param_object *x, t_symbol *conversion, char *buf, double linear) {
  if (!param_answers(x->owner, conversion)) return false;
  object_method(x->owner, conversion, buf, (void *)(t_ptr_int)kTextSize, &linear);
  return true;
}

}  // namespace

const char *param_object_parameter_string_get(t_param_object *x, char **result, double linear) {
  // Without a record or owner the answer is a constant empty text that must not be freed, and
  // *result is not set.
  char *buf = x && x->owner ? resultBuffer(x, result) : nullptr;
  if (!buf) return "";
  // The owner's conversion gets the linear value as passed in, neither clamped nor bent.
  if (ownerText(x, ps_valuetostring, buf, linear)) return buf;
  double v = displayValue(x, linear);
  if (!displayText(x, buf, displayStyle(x), v)) return buf;
  // Runs after displayText because the custom format builds on its text. If the format has no
  // placeholder, the units are simply appended: 3 with units "bars" gives "3 bars".
  if (x->unitstyle == kUnitCustom && x->units != ps_ && !customText(x, buf, v)) appendUnits(buf, x->units);
  return buf;
}

const char *param_object_parameter_editstring_get(t_param_object *x, char **result, double linear) {
  char *buf = x && x->owner ? resultBuffer(x, result) : nullptr;
  if (!buf) return "";
  if (!ownerText(x, ps_valuetoeditstring, buf, linear)) editText(x, buf, displayStyle(x), displayValue(x, linear));
  return buf;
}

// Yields the number in display terms, without clamping or unbending it. For types other than enum,
// an empty text leaves *out as it was.
void param_object_parameter_stringtovalue(t_param_object *x, double *out, const char *text) {
  if (!x || !x->owner || !out || !text) return;
  if (x->type == kEnum) {
    *out = -1;
    // The match is exact, including case, and the first of equal items wins. With no match the
    // result stays -1.
    for (t_atom_long i = 0; i < x->enum_count; ++i)
      if (std::strcmp(atom_getsym(&x->enum_items[i])->s_name, text) == 0) {
        *out = (double)i;
        break;
      }
    return;
  }
  if (!*text) return;
  char unit[4] = "";
  int32_t style = x->unitstyle;
  if (style >= kUnitCustom) {
    // Under a custom style a typed unit is parsed but has no effect: "2.5 kHz" gives 2.5.
    if (x->type == kFloat) {
      *out = parsedNumber(x, text, unit);
      return;
    }
    if (x->type != kInt) {
      *out = parsedNumber(x, text, unit);
      nativeError(x);
      return;
    }
    style = kUnitInt;
  }
  if (style == kUnitMidiNote) {
    *out = (double)param_utils_parameter_note2num(text);
    return;
  }
  double v = parsedNumber(x, text, unit);
  switch (style) {
    // Cuts the fraction instead of rounding: "3.7" gives 3.
    case kUnitInt: v = (double)(int32_t)v; break;
    // The unit arrives capitalised, so "1.5 s" becomes 1500, while "MS" or no unit is already in
    // the base unit.
    case kUnitTime: if (!std::strcmp(unit, "S")) v *= 1000; break;
    case kUnitHz: if (!std::strcmp(unit, "KHZ")) v *= 1000; break;
    case kUnitPan:
      // The letter decides the side, whatever sign was typed: "13L" gives -13 and "13R" gives 13.
      // Without a letter the typed sign stands.
      if (!std::strcmp(unit, "L"))
        v = -(double)(long)(std::fabs(v) + 0.5);
      else if (!std::strcmp(unit, "R"))
        v = std::fabs(v);
      break;
    default: break;
  }
  *out = v;
}

double param_object_parameter_value_get(t_param_object *x, const char *text) {
  double v = 0;
  if (!x || !x->owner) return 0;
  if (param_answers(x->owner, ps_stringtovalue))
    object_method(x->owner, ps_stringtovalue, &v, text);
  else
    param_object_parameter_stringtovalue(x, &v, text);
  return v;
}

double param_object_parameter_value_get_editstring(t_param_object *x, const char *text) {
  double v = 0;
  if (!x || !x->owner) return 0;
  if (param_answers(x->owner, ps_editstringtovalue)) {
    object_method(x->owner, ps_editstringtovalue, &v, text);
    return v;
  }
  // Reads only the leading number, so "12 Hz" gives 12. Text that does not start with a number
  // gives 0.
  if (!text || std::sscanf(text, "%lf", &v) != 1) return 0;
  // Undoes displayValue in reverse: the typed number is limited, then unbent to linear. Rounding
  // for non-float types comes last, since unbending can leave a fraction.
  v = clampd(v, param_object_parameter_do_mmin_get(x), param_object_parameter_do_mmax_get(x));
  if (x->exponent != 1.0) v = param_object_unbend(x, v);
  return x->type == kFloat ? v : param_round(v);
}

void param_utils_parameter_cnote2str(long note, char *buffer, long size, long shift) {
  if (!buffer || size <= 0) return;
  // The shift comes before the range test, so 120 with shift becomes 132 and prints "+". Notes 0
  // to 127 print as "C-2" to "G8".
  if (shift) note += 12;
  if (note < 0)
    std::snprintf(buffer, size, "-");
  else if (note >= 128)
    std::snprintf(buffer, size, "+");
  else
    param_utils_parameter_num2note(note, buffer, size);
}

void param_utils_parameter_num2note(long note, char *buffer, long size) {
  if (!buffer || size <= 0) return;
  // Note 60 has octave 5 and index 0, shown as "C3". Below 24 the shown octave is negative, so the
  // sign is in the format and the digit is negated: note 11 gives "B-2".
  long octave = note / 12, index = note - 12 * octave;
  if (index < 0 || index > 11) index = 0;
  long shown = octave - 2;
  if (note < 24)
    std::snprintf(buffer, size, "%s-%c", kNoteNames[index], (char)('0' - shown));
  else
    std::snprintf(buffer, size, "%s%c", kNoteNames[index], (char)('0' + shown));
}

long param_utils_parameter_note2num(const char *text) {
  long note = -1;
  if (!text) return -1;
  bool found = matchGroups(kNote, text, [&](const t_atom &name, const t_atom &octave) {
    // A numeric first group is taken as the note number itself, not as a name.
    if (name.a_type == atomtype_long || name.a_type == atomtype_float) {
      note = (long)atom_getlong(&name);
    } else {
      std::string n = atom_getsym(&name)->s_name;
      // Keeps at most the letter and the sharp, capitalised to match the table.
      n = n.substr(0, 2);
      for (char &c : n) c = (char)std::toupper((unsigned char)c);
      note = -1;
      for (int i = 0; i < 12; ++i)
        if (n == kNoteNames[i]) note = 24 + i;
    }
    // Inverse of num2note: the name counts from 24, which is C in octave 0, so "C#3" gives 25 + 36
    // = 61 and "C-2" gives 24 - 24 = 0.
    if (octave.a_type == atomtype_long || octave.a_type == atomtype_float) note += 12 * (long)atom_getlong(&octave);
  });
  return found ? note : -1;
}

// Without a match both outputs stay as they were, so callers must preset them. Either output may
// be null.
void param_utils_get_value_and_unit(const char *text, double *out, char unit[4]) {
  if (!text) return;
  std::string upper(text);
  for (char &c : upper) c = (char)std::toupper((unsigned char)c);
  matchGroups(kValueUnit, upper.c_str(), [&](const t_atom &number, const t_atom &u) {
    // Four bytes hold the longest unit, KHZ, and its terminator.
    if (unit && u.a_type == atomtype_sym) std::snprintf(unit, 4, "%s", atom_getsym(&u)->s_name);
    if (!out) return;
    // A number group that arrives as a symbol, such as "-INF", goes through strtod, which reads
    // that as minus infinity.
    if (number.a_type == atomtype_sym)
      *out = std::strtod(atom_getsym(&number)->s_name, nullptr);
    else
      *out = atom_getfloat(&number);
  });
}

}  // namespace zel::parameters
