// midiformat and midiparse: MIDI channel messages built from numbers and
// taken apart again, without a port. midiparse keeps running status.

#include <cmath>

#include "objects/message/message_internal.h"
#include "objects/message/midi_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Translates in both directions between plain numbers and the bytes of MIDI channel messages, with
// one box for each direction. On the building side setChannel prepares one status byte per message
// kind, the number and list handlers choose a kind by inlet, and emit sends the result. On the
// parsing side parseInt gathers data bytes under the last status byte, and parseEvent reports a
// finished message before its values go out. Both boxes share the hires attribute and these help
// texts, whose order follows the attribute's values 0 to 2. The init functions must run before a
// box is made, because the constructors allocate from the class pointers they store.
const char *const kBendHelp[3] = {"Pitch Bend (0-127)", "Pitch Bend (-1 to 1)", "Pitch Bend (-8192 to 8191)"};

// The caller passes the type because the two boxes store hires in fields of different width, char
// and long. Type and offset must describe the same field, or setting the attribute would touch the
// bytes next to it. The stored value is an index into the enumvals list.
void addHiresAttr(t_class *c, t_symbol *type, long offset) {
  class_addattr(c, attr_offset_new("hires", type, 0, nullptr, nullptr, offset));
  class_attr_addattr_format(c, "hires", "style", ps_symbol, 0, "s", ps_enumindex);
  class_attr_addattr_format(c, "hires", "enumvals", ps_symbol, 0, "sss", gensym("Off (0-127)"),
                            gensym("Float (-1 to 1)"), gensym("14-bit Fixed (-8192 to 8191)"));
  setAttrLabel(c, "hires", "High-resolution Pitch Bend");
  class_attr_addattr_format(c, "hires", "category", ps_symbol, 0, "s", ps_Behavior);
  class_attr_addattr_format(c, "hires", "basic", ps_long, 0, "l", 1);
  class_attr_addattr_format(c, "hires", "introduced", ps_symbol, 0, "s", ps_7_2_0);
  class_attr_addattr_format(c, "hires", "default", ps_symbol, 0, "s", ps_0);
}

// Keeps the index into kBendHelp within its three entries whatever hires holds: -1 gives 0 and 5
// gives 2.
long hiresIndex(t_atom_long h) { return h < 0 ? 0 : h > 2 ? 2 : (long)h; }

// ---- midiformat

enum Status { kNoteOff, kPoly, kNoteOn, kControl, kProgram, kPressure, kBend, kStatusCount };
// Listed in the order of Status, which is not numeric: poly pressure, 0xA0, stands before note-on,
// 0x90. A new kind must be added at the same position in both.
constexpr t_atom_long kBases[kStatusCount] = {0x80, 0xA0, 0x90, 0xB0, 0xC0, 0xD0, 0xE0};

struct t_midiformat {
  t_object ob;
  void *byteout;
  void *eventout;
  // Complete status bytes, with the channel already in the low four bits, so sending needs no
  // channel arithmetic.
  t_atom_long status[kStatusCount];
  char hires;
  // Another pointer to proxies[5], not a second object; it is freed through the array.
  void *bendproxy;
  void *proxies[7];
  t_atom_long inletnum;
};

t_class *g_format = nullptr;

// Sends nothing; the new channel shows in the next message. An index of 2 turns 0x90 into 0x92,
// and it has to stay within 0 to 15 or it would change the message kind.
void setChannel(t_midiformat *x, t_atom_long channel) {
  long index = channelIndex(channel);
  for (int i = 0; i < kStatusCount; ++i) x->status[i] = kBases[i] | index;
}

// Data bytes wrap to seven bits instead of being clipped, so 200 goes out as 72. The status byte
// is left unmasked because it needs its high bit. With a count of 2, b2 is ignored.
void emit(t_midiformat *x, long count, t_atom_long b0, t_atom_long b1, t_atom_long b2) {
  t_atom atoms[3];
  t_atom_long bytes[3] = {b0, b1 & 0x7F, b2 & 0x7F};
  for (long i = 0; i < count; ++i) atom_setlong(atoms + i, bytes[i]);
  outlet_anything(x->eventout, ps_midievent, (short)count, atoms);
  // The bytes come from the local array, so a channel change set off by the event outlet cannot
  // alter the message halfway.
  for (long i = 0; i < count; ++i) zel::outlet::sendInt(x->byteout, bytes[i]);
}

void *formatNew(t_symbol *, long count, t_atom *atoms) {
  auto *x = static_cast<t_midiformat *>(object_alloc(g_format));
  if (!x) return nullptr;
  // Counts the arguments before the first attribute, so a box typed with only attributes still
  // gets channel 1.
  long leading = attr_args_offset(count, atoms);
  setChannel(x, leading > 0 && isNumber(atoms) ? longOf(atoms) : 1);
  x->hires = 0;
  // Inlet 0 is the object's own inlet, so that cords reach it as inlet 0.
  x->proxies[0] = nullptr;
  // Made from right to left, the order in which the host lays out extra inlets.
  for (long i = 6; i >= 1; --i) x->proxies[i] = proxy_new(x, i, &x->inletnum);
  x->bendproxy = x->proxies[5];
  // The first outlet made is the rightmost, so the event outlet lies to the right of the byte
  // outlet, and emit serves them from right to left.
  x->eventout = outlet_new(x, nullptr);
  x->byteout = outlet_new(x, nullptr);
  // Runs after the default for hires is set, otherwise the default would overwrite a typed
  // attribute.
  attr_args_process(x, count, atoms);
  return x;
}

void formatFree(t_midiformat *x) {
  for (void *p : x->proxies)
    if (p) freeobject(static_cast<t_object *>(p));
}

long inletOf(t_midiformat *x) { return (long)proxy_getinlet(&x->ob); }

// A pitch bend value into its two data bytes.
void bendBytes(t_midiformat *x, const t_atom *a, t_atom_long *lsb, t_atom_long *msb) {
  // Mode 1 takes a fraction, mode 2 a signed 14-bit number. In the remaining case the value
  // becomes the high byte alone, so 64 gives 64 * 128 = 8192, the centre.
  if (x->hires == 1) {
    double v = floatOf(a);
    // NaN fails both comparisons of the clamp and would reach the integer cast, where its result
    // is undefined.
    if (std::isnan(v)) v = 0.0;
    v = v < -1.0 ? -1.0 : v > 1.0 ? 1.0 : v;
    // The two scales let both ends be reached exactly: -1 gives -8192 and 1 gives 8191. For 0.5
    // the product 4095.5 rounds to 4096, so lsb is 0 and msb is 12288 >> 7 = 96.
    auto n = (t_atom_long)std::round(v < 0 ? v * 8192.0 : v * 8191.0);  // halves away from zero
    *lsb = n & 0x7F;
    *msb = ((n + 8192) >> 7) & 0x7F;
  } else if (x->hires == 2) {
    t_atom_long n = longOf(a);
    // The clamp keeps n + 8192 within 0 to 16383, so msb fits seven bits. The low byte needs no
    // offset because 8192 is a multiple of 128: -1 gives lsb 127 and msb 63, together 8191.
    n = n < -8192 ? -8192 : n > 8191 ? 8191 : n;
    *lsb = n & 0x7F;
    *msb = (n + 8192) >> 7;
  } else {
    *lsb = 0;
    *msb = clip127(longOf(a));
  }
}

// Serves the inlets that need just one value. A single number in inlets 0 to 2 falls to the
// default and is dropped, since those messages need a pair.
void formatNumber(t_midiformat *x, const t_atom *a) {
  switch (inletOf(x)) {
    case 3:
      emit(x, 2, x->status[kProgram], longOf(a), 0);
      break;
    case 4:
      emit(x, 2, x->status[kPressure], longOf(a), 0);
      break;
    case 5: {
      t_atom_long lsb = 0, msb = 0;
      bendBytes(x, a, &lsb, &msb);
      emit(x, 3, x->status[kBend], lsb, msb);
      break;
    }
    case 6:
      setChannel(x, longOf(a));
      break;
    default:
      break;
  }
}

void formatInt(t_midiformat *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  formatNumber(x, &a);
}

// Keeps the fraction in the atom, which the bend inlet needs when hires is 1.
void formatFloat(t_midiformat *x, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  formatNumber(x, &a);
}

void formatList(t_midiformat *x, t_symbol *, long count, t_atom *atoms) {
  long in = inletOf(x);
  // A list of one element acts like a plain number, and an empty list does nothing.
  if (count < 2) {
    if (count == 1) formatNumber(x, atoms);
    return;
  }
  t_atom_long first = longOf(atoms), second = longOf(atoms + 1);
  switch (in) {
    case 0:
      // Only a third element above zero makes a real note-off, with that element as release
      // velocity: 60 0 64 sends 0x80 60 64 on channel 1, while 60 0 sends 0x90 60 0.
      if (count >= 3 && second == 0 && longOf(atoms + 2) > 0) emit(x, 3, x->status[kNoteOff], first, longOf(atoms + 2));
      else emit(x, 3, x->status[kNoteOn], first, second);
      break;
    case 1:
      emit(x, 3, x->status[kPoly], first, second);
      break;
    case 2:
      emit(x, 3, x->status[kControl], first, second);
      break;
    default:
      // The single-value inlets use the first element and ignore the rest.
      formatNumber(x, atoms);
  }
}

void formatAssist(t_midiformat *x, void *, long msg, long arg, char *dst) {
  static const char *const ins[] = {" Note-on or Note-off (list: Pitch, Velocity)",
                                    " Poly Key Pressure (list: Key, Value)",
                                    " Control Change (list: Controller Number, Value)",
                                    " Program Change",
                                    " After Touch",
                                    nullptr,
                                    " Set MIDI Channel"};
  if (msg == 1) {
    // The table holds a null for inlet 5 because its text depends on hires, so this test must come
    // first.
    if (arg == 5) assistf(dst, "%s", kBendHelp[hiresIndex(x->hires)]);
    else if (arg >= 0 && arg <= 6) assistf(dst, "%s", ins[arg]);
  } else {
    assistf(dst, "%s", arg == 0 ? " MIDI Message Output" : "midievent Message Output");
  }
}

void formatInletinfo(t_midiformat *, void *, long index, char *cold) {
  // Inlet 6 is cold because a channel is only stored and triggers no output.
  if (cold) *cold = index == 6;
}

// ---- midiparse

struct t_midiparse {
  t_object ob;
  void *outlets[8];  // note, poly, control, program, pressure, bend, channel,
                     // midievent
  t_atom_long status;
  // The first data byte of a three-byte message while the second is awaited, or -1 when none is
  // held.
  t_atom_long first;
  t_atom_long hires;
};

t_class *g_parse = nullptr;

void *parseNew(t_symbol *, long count, t_atom *atoms) {
  auto *x = static_cast<t_midiparse *>(object_alloc(g_parse));
  if (!x) return nullptr;
  // Created from the highest index down, so that outlets[0] ends up leftmost.
  for (long i = 7; i >= 0; --i) x->outlets[i] = outlet_new(x, nullptr);
  x->status = -1;
  x->first = -1;
  x->hires = 0;
  attr_args_process(x, count, atoms);
  return x;
}

// Runs before the caller sends the values, so a receiver already has the event and the channel
// when they arrive. Status 0x92 reports channel 3. With a count of 2 the third atom is left out.
void parseEvent(t_midiparse *x, long count, t_atom_long b0, t_atom_long b1, t_atom_long b2) {
  t_atom atoms[3];
  atom_setlong(atoms, b0);
  atom_setlong(atoms + 1, b1);
  atom_setlong(atoms + 2, b2);
  outlet_anything(x->outlets[7], ps_midievent, (short)count, atoms);
  zel::outlet::sendInt(x->outlets[6], (b0 & 15) + 1);
}

void parseInt(t_midiparse *x, t_atom_long v) {
  if (v >= 128) {
    // A new status byte drops a half-collected message. It stays in force after a message
    // completes, so later data bytes can follow without repeating it.
    x->status = v & 0xFF;
    x->first = -1;
    return;
  }
  if (x->status < 0) return;
  t_atom_long data = v & 0x7F;
  // Turns the high nibble into 0 to 6: 0x93 gives 1 and 0xE0 gives 6. Status bytes from 0xF0 up
  // give 7, so their data is dropped below.
  t_atom_long kind = ((x->status & 0xF0) - 0x80) >> 4;
  if (kind < 0 || kind > 6) return;
  // Program change and channel pressure are complete after one data byte.
  if (kind == 4 || kind == 5) {
    parseEvent(x, 2, x->status, data, 0);
    zel::outlet::sendInt(x->outlets[kind == 4 ? 3 : 4], data);
    return;
  }
  if (x->first < 0) {
    x->first = data;
    return;
  }
  t_atom_long first = x->first;
  // Cleared before anything is sent, so a byte fed back from an outlet starts a new message
  // instead of pairing with the old one.
  x->first = -1;
  parseEvent(x, 3, x->status, first, data);
  if (kind == 6) {
    // The low seven bits arrive first: 0 then 64 gives 8192, the centre.
    t_atom_long n = data * 128 + first;
    // Dividing by 8191 above the centre and 8192 below it mirrors bendBytes, so 16383 gives
    // exactly 1 and 0 gives exactly -1.
    if (x->hires == 1) zel::outlet::sendFloat(x->outlets[5], (double)(n - 8192) / (n > 8191 ? 8191.0 : 8192.0));
    else if (x->hires == 2) zel::outlet::sendInt(x->outlets[5], n - 8192);
    else zel::outlet::sendInt(x->outlets[5], data);
    return;
  }
  t_atom pair[2];
  atom_setlong(pair, first);
  // A note-off leaves as velocity 0; its release velocity appears only in the midievent message.
  atom_setlong(pair + 1, kind == 0 ? 0 : data);
  // Note-off and note-on share outlet 0. Kinds 4 to 6 have returned by now, so four entries are
  // enough.
  static const long outletOfKind[4] = {0, 0, 1, 2};
  outlet_list(x->outlets[outletOfKind[kind]], nullptr, 2, pair);
}

void parseFloat(t_midiparse *x, double v) { parseInt(x, truncated(v)); }

// Forgets the status too, so data bytes are ignored until the next status byte.
void parseBang(t_midiparse *x) {
  x->status = -1;
  x->first = -1;
}

void parseAssist(t_midiparse *x, void *, long msg, long arg, char *dst) {
  static const char *const outs[] = {"Note-on and Note-off (list: Pitch, Velocity)",
                                     "Poly Key Pressure (list: Key, Value)",
                                     "Control Change (list: Controller Number, Value)",
                                     "Program Change",
                                     "Aftertouch",
                                     nullptr,
                                     "MIDI Channel",
                                     "midievent Message"};
  if (msg == 1) assistf(dst, "%s", " MIDI Message Input");
  else if (arg == 5) assistf(dst, "%s", kBendHelp[hiresIndex(x->hires)]);
  else if (arg >= 0 && arg <= 7) assistf(dst, "%s", outs[arg]);
}

}  // namespace

void midiformat_initclass() {
  t_class *c = class_new("midiformat", asMethod(formatNew), asMethod(formatFree), sizeof(t_midiformat), nullptr,
                         atomtype_gimme, 0);
  class_addmethod(c, asMethod(formatInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(formatFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(formatList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(formatAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(formatInletinfo), "inletinfo", atomtype_cant, 0);
  // ps_char has to match the char field in t_midiformat.
  addHiresAttr(c, ps_char, offsetof(t_midiformat, hires));
  class_register(ps_box, c);
  g_format = c;
}

void midiparse_initclass() {
  // No free function is given: unlike midiformat, this box creates no proxies.
  t_class *c = class_new("midiparse", asMethod(parseNew), nullptr, sizeof(t_midiparse), nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(parseInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(parseFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(parseBang), "bang", 0);
  class_addmethod(c, asMethod(parseAssist), "assist", atomtype_cant, 0);
  addHiresAttr(c, ps_long, offsetof(t_midiparse, hires));
  class_register(ps_box, c);
  g_parse = c;
}

}  // namespace zel::message
