// The MIDI output boxes: six channel-message classes on the output family
// of the common layer, and midiout, which sends bytes as they come.

#include "objects/message/message_internal.h"
#include "objects/message/midi_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Sends numbers out as MIDI, either as channel messages or as raw bytes. For channel messages each
// row of g_out describes one box, and stdoutNew passes its status, length and data order to
// stdout_setup, after which incoming values go through stdout_int. The raw byte box skips all that
// and sends each integer to its port as a message of length one. The enum values index g_out, so
// both must keep the same order, and a class must be initialised before its boxes are made.
enum class Out { note, poly, ctl, bend, touch, pgm };

struct OutClass {
  const char *name;
  unsigned char statusbase;
  unsigned char length;
  // 1 where the left inlet carries the second data byte: a control change sends the controller
  // number before the value. noteout has 0 because its left inlet, the pitch, goes first.
  char dataorder;
  long inlets;  // extra inlets
  // One text per inlet, the left one included, so a row with one extra inlet leaves the last entry
  // null.
  const char *help[3];
  t_class *c;
};

OutClass g_out[] = {
    {"noteout", 0x90, 3, 0, 2, {" Pitch", " Velocity (0 for Note-off)", " MIDI Channel"}, nullptr},
    {"polyout", 0xA0, 3, 1, 2, {" Key Pressure", " Key Number", " MIDI Channel"}, nullptr},
    {"ctlout", 0xB0, 3, 1, 2, {" Controller Value", " Controller Number", " MIDI Channel"}, nullptr},
    {"bendout", 0xE0, 3, 1, 1, {" Pitch Bend Amount", " MIDI Channel", nullptr}, nullptr},
    {"touchout", 0xD0, 2, 0, 1, {" After Touch", " MIDI Channel", nullptr}, nullptr},
    {"pgmout", 0xC0, 2, 0, 1, {" Program Change", " MIDI Channel", nullptr}, nullptr},
};

template <Out K>
void *stdoutNew(t_atom_long portid, t_atom_long first, t_atom_long second, short count, short abbreviation,
                short found) {
  const OutClass &k = g_out[(int)K];
  auto *x = static_cast<t_stdout *>(object_alloc(k.c));
  if (!x) return nullptr;
  bool keyed = K == Out::poly || K == Out::ctl;
  // For polyout and ctlout the first argument is the key or controller number, so the channel is
  // the second: ctlout 7 2 means controller 7 on channel 2. The others read the channel first.
  t_atom_long channel = keyed ? (count >= 2 ? second : 0) : (count >= 1 ? first : 0);
  x->zerobased = 0;
  stdout_setup(x, portid, channel, abbreviation, found, k.statusbase, k.dataorder, k.length, k.inlets);
  // Presets the number that goes with the left inlet's value, so the box can send before its
  // number inlet is used. Without an argument polyout uses key 0 and ctlout controller 1.
  if (K == Out::poly) x->data = (int16_t)(count >= 1 ? clip127(first) : 0);
  if (K == Out::ctl) x->data = (int16_t)(count >= 1 ? clip127(first) : 1);
  return x;
}

template <Out K>
void *stdoutConstruct(t_symbol *, long count, t_atom *atoms) {
  return getmidiargs(stdoutNew<K>, 0, g_out[(int)K].name, count, atoms);
}

template <Out K>
void stdoutIntMethod(t_stdout *x, t_atom_long v) {
  // Programs count from 1 unless zerobased is on, while the MIDI byte counts from 0: 1 is passed
  // on as 0.
  if (K == Out::pgm && !x->zerobased) --v;
  stdout_int(x, v);
}

template <Out K>
void stdoutAssist(t_stdout *, void *, long msg, long arg, char *dst) {
  const OutClass &k = g_out[(int)K];
  // The bound on arg keeps the index within the row's own inlets.
  if (msg == 1 && arg >= 0 && arg <= k.inlets && k.help[arg]) assistf(dst, "%s", k.help[arg]);
}

void stdoutFree(t_stdout *x) { midicommon_free(&x->c); }

template <Out K>
void stdoutClass() {
  OutClass &k = g_out[(int)K];
  t_class *c = class_new(k.name, asMethod(stdoutConstruct<K>), asMethod(stdoutFree), sizeof(t_stdout), nullptr,
                         atomtype_gimme, 0);
  // stdoutNew allocates from this pointer, so it must be stored before a box can be created.
  k.c = c;
  class_addmethod(c, asMethod(stdoutIntMethod<K>), "int", atomtype_long, 0);
  // The flag is true for noteout, polyout and ctlout, the classes with two extra inlets.
  stdout_addmethods(c, k.inlets > 1);
  class_addmethod(c, asMethod(stdoutAssist<K>), "assist", atomtype_cant, 0);
  if (K == Out::pgm) addOnOffAttr(c, "zerobased", offsetof(t_stdout, zerobased), "Zero-Based");
  class_register(ps_box, c);
}

// ---- midiout

t_class *g_midiout = nullptr;

void *midioutNew(t_atom_long portid, t_atom_long first, t_atom_long, short count, short abbreviation, short found) {
  // The common part is the whole object here, since raw bytes need no stored status or data.
  auto *x = static_cast<t_midicommon *>(object_alloc(g_midiout));
  if (!x) return nullptr;
  midicommon_setup(x, portid, count >= 1 ? first : 0, abbreviation, found, 0);
  return x;
}

void *midioutConstruct(t_symbol *, long count, t_atom *atoms) {
  return getmidiargs(midioutNew, 0, "midiout", count, atoms);
}

void midioutInt(t_midicommon *x, t_atom_long v) {
  if (!x->enabled) return;
  midicommon_getport(x);
  // The port is looked up for each byte, and without one the byte is dropped silently. The value
  // is passed on without masking, so status bytes go through as well.
  if (x->port) sysmidi_sendbytes(x->port, 1, (long)v, 0, 0);
}

void midioutFloat(t_midicommon *x, double v) { midioutInt(x, truncated(v)); }

void midioutList(t_midicommon *x, t_symbol *, long count, t_atom *atoms) {
  // Only integers are sent, each as its own byte: 144 60.5 64 sends 144 and 64. Floats and symbols
  // are skipped, unlike a single float, which midioutFloat truncates.
  for (long i = 0; i < count; ++i)
    if (atom_gettype(atoms + i) == atomtype_long) midioutInt(x, atom_getlong(atoms + i));
}

void midioutInfo(t_midicommon *) {
  // Does nothing when there is no MIDI driver to list.
  if (sysmidi_hasdriver()) sysmidi_listinfo();
}

void midioutAssist(t_midicommon *, void *, long msg, long, char *dst) {
  if (msg == 1) assistf(dst, "%s", " Raw MIDI Messages");
}

void midioutFree(t_midicommon *x) { midicommon_free(x); }

}  // namespace

void noteout_initclass() { stdoutClass<Out::note>(); }
void polyout_initclass() { stdoutClass<Out::poly>(); }
void ctlout_initclass() { stdoutClass<Out::ctl>(); }
void bendout_initclass() { stdoutClass<Out::bend>(); }
void touchout_initclass() { stdoutClass<Out::touch>(); }
void pgmout_initclass() { stdoutClass<Out::pgm>(); }

void midiout_initclass() {
  t_class *c = class_new("midiout", asMethod(midioutConstruct), asMethod(midioutFree), sizeof(t_midicommon), nullptr,
                         atomtype_gimme, 0);
  // midioutNew allocates from this pointer.
  g_midiout = c;
  class_addmethod(c, asMethod(midioutInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(midioutFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(midioutList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(midioutInfo), "info", 0);
  class_addmethod(c, asMethod(midioutAssist), "assist", atomtype_cant, 0);
  midicommon_addmethods(c, false);
  class_register(ps_box, c);
}

}  // namespace zel::message
