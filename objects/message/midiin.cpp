// The MIDI input boxes: six channel-message classes fed by the class buses
// of the common layer, and the byte classes midiin, xmidiin, rtin and
// sysexin fed by the byte hook through three byte buses. The byte hook hands
// every subscriber one copy of the packet, freed once after the last one
// (queued subscribers on other schedulers included) has had it.

#include <atomic>
#include <cstring>

#include "objects/message/message_internal.h"
#include "objects/message/midi_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// ---- channel-message inputs

enum class In { note, poly, ctl, bend, touch, pgm };

// One row per channel-message class, indexed by the In value. The templates read the texts and
// flags from it, and stdinClass fills in c, which stdinNew allocates from.
struct InClass {
  const char *name;
  // True where the message carries a key or controller number besides its value, which is what
  // calls for a number outlet.
  bool threebytes;
  const char *value, *number, *channel;
  t_class *c;
};

// The rows must keep the order of In, or a template would build its box from another class's row.
InClass g_in[] = {
    {"notein", true, " Pitch", " Velocity", " MIDI Channel", nullptr},
    {"polyin", true, " Key Pressure", " Key Number", " MIDI Channel", nullptr},
    {"ctlin", true, " Controller Value", " Controller Number", " MIDI Channel", nullptr},
    {"bendin", false, " Pitch Bend Amount", nullptr, " MIDI Channel", nullptr},
    {"touchin", false, " After Touch", nullptr, " MIDI Channel", nullptr},
    {"pgmin", false, " Program Change", nullptr, " MIDI Channel", nullptr},
};

// A fixed key or controller number from an argument: 0 to 127 stand, 128 becomes 0, and others
// give -1, which means no fixed number.
t_atom_long fixedOf(t_atom_long n) { return n >= 0 && n <= 127 ? n : n == 128 ? 0 : -1; }

template <In K>
void *stdinNew(t_atom_long portid, t_atom_long first, t_atom_long second, short count, short abbreviation,
               short found) {
  const InClass &k = g_in[(int)K];
  t_atom_long channel = count >= 1 ? first : 0;
  t_atom_long fixed = -1;
  // For ctlin the number comes before the channel: arguments 7 2 listen to controller 7 on channel
  // 2.
  if (K == In::ctl) {
    fixed = count >= 1 ? fixedOf(first) : -1;
    channel = count >= 2 ? second : 0;
  } else if (K == In::poly) {
    // While this symbol carries an object, polyin reads its first argument as the channel and
    // takes no fixed key; otherwise it reads key and channel as ctlin does.
    bool portArgument = ps_hashsysmidi_savedportname->s_thing != nullptr;
    if (!portArgument) {
      fixed = count >= 1 ? fixedOf(first) : -1;
      channel = count >= 2 ? second : 0;
    }
  }
  auto *x = static_cast<t_stdin *>(object_alloc(k.c));
  if (!x) return nullptr;
  // Zero or a channel above the number of input channels does not count as a filter, and the box
  // then keeps its channel outlet.
  bool filtered = channel >= 1 && channel <= sysmidi_inchans();
  midicommon_setup(&x->c, portid, channel, abbreviation, found, 1);
  x->fixed = fixed;
  x->numberfirst = K == In::ctl || K == In::poly;
  x->programs = K == In::pgm;
  // Outlets are made from right to left: channel, number, value. A box bound to one channel has no
  // channel outlet, as it would only repeat that channel.
  x->channelout = filtered ? nullptr : outlet_new(x, nullptr);
  // A fixed number makes the number outlet needless. This is settled once here, and a later set
  // message does not add or remove outlets.
  bool numbered = k.threebytes && (K == In::note || fixed < 0);
  x->numberout = numbered ? outlet_new(x, nullptr) : nullptr;
  x->valueout = outlet_new(x, nullptr);
  return x;
}

template <In K>
void *stdinConstruct(t_symbol *, long count, t_atom *atoms) {
  return getmidiargs(stdinNew<K>, 1, g_in[(int)K].name, count, atoms);
}

template <In K>
void stdinAssist(t_stdin *x, void *, long msg, long arg, char *dst) {
  const InClass &k = g_in[(int)K];
  if (msg == 1) {
    assistf(dst, "%s", " port Message Sets MIDI Input Port/Device");
    return;
  }
  const char *text = k.channel;
  if (arg == 0) text = k.value;
  else if (arg == 1 && x->numberout) text = k.number;
  assistf(dst, "%s", text);
}

// Numbers above 127 are clipped, so 200 selects controller 127. A negative number returns to all
// controllers only if there is a number outlet to tell them apart; otherwise it is ignored.
void ctlinSet(t_stdin *x, t_atom_long v) {
  if (v >= 0) x->fixed = v > 127 ? 127 : v;
  else if (x->numberout) x->fixed = -1;
}

template <In K>
void stdinClass() {
  // Taken by reference because the class pointer must be written back into the table.
  InClass &k = g_in[(int)K];
  t_class *c =
      class_new(k.name, asMethod(stdinConstruct<K>), asMethod(stdin_free), sizeof(t_stdin), nullptr, atomtype_gimme, 0);
  k.c = c;
  stdin_addmethods(c, k.threebytes);
  class_addmethod(c, asMethod(stdinAssist<K>), "assist", atomtype_cant, 0);
  if (K == In::ctl) class_addmethod(c, asMethod(ctlinSet), "set", atomtype_long, 0);
  if (K == In::pgm) addOnOffAttr(c, "zerobased", offsetof(t_stdin, zerobased), "Zero-Based");
  class_register(ps_box, c);
}

// ---- byte inputs

struct t_midiin {
  // Has to stay first: the host sees the box as an object through it.
  t_midicommon c;
  void *byteout;
  void *portout;  // xmidiin only
  // The port name last seen, kept so that it is sent again only when it changes or when lastport
  // asks for it.
  t_symbol *lastname;
  long listening;  // the index of the byte bus counted for it
};

enum class Bytes { midiin, xmidiin, rtin, sysexin };

struct ByteClass {
  const char *name;
  const char *help;
  t_class *c;
};

ByteClass g_bytes[] = {
    {"midiin", " Raw MIDI Messages", nullptr},
    {"xmidiin", " Raw MIDI Messages", nullptr},
    {"rtin", " Incoming MIDI Clock Messages", nullptr},
    {"sysexin", " System-Exclusive Messages", nullptr},
};

// Slot 0 stays unused, which lets a listening value of 0 mean that the box was never counted.
t_through *g_byteBuses[4];  // by the hook's index 1 .. 3
// Subscribers of each byte bus: without any, packets are not copied.
std::atomic<long> g_byteListeners[4];

// midiin and xmidiin share bus 2. These numbers must match the slots in makeByteBuses and the
// index given to midiin_sendinput.
constexpr long busIndex(Bytes k) { return k == Bytes::rtin ? 1 : k == Bytes::sysexin ? 3 : 2; }

void makeByteBuses() {
  // All three init functions call this, in whatever order. Testing one slot is enough because the
  // three are filled together.
  if (g_byteBuses[1]) return;
  g_byteBuses[1] = midicommon_bus("##midiin_rtin##");
  g_byteBuses[2] = midicommon_bus("##midiin_midiin##");
  g_byteBuses[3] = midicommon_bus("##midiin_sysexin##");
}

template <Bytes K>
void *bytesNew(t_atom_long portid, t_atom_long first, t_atom_long, short count, short abbreviation, short found) {
  bool timed = K == Bytes::midiin || K == Bytes::xmidiin;
  // A failed allocation also runs down to the matching exit, so do not return early between the
  // two.
  if (timed) critical_enter(nullptr);
  auto *x = static_cast<t_midiin *>(object_alloc(g_bytes[(int)K].c));
  if (x) {
    // Only midiin takes a channel argument; the other byte classes pass 0.
    t_atom_long channel = K == Bytes::midiin && count >= 1 ? first : 0;
    midicommon_setup(&x->c, portid, channel, abbreviation, found, 1);
    x->lastname = nullptr;
    x->portout = K == Bytes::xmidiin ? outlet_new(x, nullptr) : nullptr;
    x->byteout = outlet_new(x, nullptr);
    x->listening = busIndex(K);
    // Counted after the box is set up. From here midiin_sendinput, which reads the counter with
    // acquire order, starts copying packets for this bus.
    g_byteListeners[x->listening].fetch_add(1, std::memory_order_release);
  }
  if (timed) critical_exit(nullptr);
  return x;
}

template <Bytes K>
void *bytesConstruct(t_symbol *, long count, t_atom *atoms) {
  return getmidiargs(bytesNew<K>, 1, g_bytes[(int)K].name, count, atoms);
}

void bytesFree(t_midiin *x) {
  midicommon_free(&x->c);
  // Must undo exactly the one increment in bytesNew: a count left too high would keep packets
  // being copied for nobody, one too low would silence the remaining boxes.
  if (x->listening) g_byteListeners[x->listening].fetch_sub(1, std::memory_order_release);
}

void sendPort(t_midiin *x) {
  // Only xmidiin has a port outlet, so this does nothing for the other classes, nor before a named
  // port has been seen.
  if (!x->portout || !x->lastname || !x->lastname->s_name[0]) return;
  t_atom a;
  atom_setsym(&a, x->lastname);
  outlet_anything(x->portout, ps_port, 1, &a);
}

void midiin_input1(t_midiin *x, t_midiportinfo *port, const unsigned char *bytes, long count) {
  t_midicommon *c = &x->c;
  if (!c->enabled) return;
  midicommon_getport(c);
  // A box with a port takes packets from that port alone. One without a port takes them all, but
  // only in port mode 1 and with no name pending.
  if (c->port ? port != c->port : (c->portmode != 1 || c->pendingname)) return;
  t_symbol *name = port ? port->name : nullptr;
  // Symbols are unique per name, so comparing pointers is enough. The name goes out ahead of the
  // bytes it applies to.
  if (name && name != x->lastname) {
    x->lastname = name;
    sendPort(x);
  }
  for (long i = 0; i < count; ++i) zel::outlet::sendInt(x->byteout, bytes[i]);
}

void bytesInput(t_midiin *x, t_symbol *, long count, t_atom *atoms) {
  // Unpacks the three atoms built by midiin_sendinput: port, byte copy and length. The copy is
  // freed after delivery, so its pointer must not be kept.
  if (count < 3 || atom_gettype(atoms) != atomtype_obj || atom_gettype(atoms + 1) != atomtype_obj) return;
  eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, 0, 0, &x->c.ob);
  // The filtering with its early returns sits in a separate function, so the event context is
  // ended on each path.
  midiin_input1(x, static_cast<t_midiportinfo *>(atom_getobj(atoms)),
                static_cast<const unsigned char *>(atom_getobj(atoms + 1)), (long)atom_getlong(atoms + 2));
  eventcontext_end();
}

void xmidiinLastport(t_midiin *x) { sendPort(x); }
void *xmidiinRefpagename(t_midiin *) { return ps_xmidiin; }

template <Bytes K>
void bytesAssist(t_midiin *, void *, long msg, long arg, char *dst) {
  if (msg == 1) assistf(dst, "%s", " port Message Sets MIDI Input Port/Device");
  else assistf(dst, "%s", arg == 0 ? g_bytes[(int)K].help : " Port Name of MIDI Input");
}

template <Bytes K>
void bytesClass() {
  ByteClass &k = g_bytes[(int)K];
  t_class *c =
      class_new(k.name, asMethod(bytesConstruct<K>), asMethod(bytesFree), sizeof(t_midiin), nullptr, atomtype_gimme, 0);
  k.c = c;
  midicommon_addmethods(c, false);
  // Takes raw pointers, hence atomtype_cant, which keeps patcher messages from reaching it. The
  // buses use the input message instead.
  class_addmethod(c, asMethod(midiin_input1), "input1", atomtype_cant, 0);
  class_addmethod(c, asMethod(bytesInput), "input", atomtype_gimme, 0);
  class_addmethod(c, asMethod(bytesAssist<K>), "assist", atomtype_cant, 0);
  if (K == Bytes::xmidiin) {
    class_addmethod(c, asMethod(xmidiinLastport), "lastport", 0);
    class_addmethod(c, asMethod(xmidiinRefpagename), "refpagename", atomtype_cant, 0);
  }
  class_register(ps_box, c);
}

// Gives the free call the callback form the scheduler send expects.
void releaseCopy(void *copy) { sysmem_freeptr(copy); }

}  // namespace

// The index and the byte count arrive as integers carried in pointer arguments and are cast back,
// not dereferenced.
void midiin_sendinput(t_midiportinfo *port, void *index, unsigned char *bytes, void *count) {
  auto which = (t_ptr_int)index;
  auto length = (long)(t_ptr_int)count;
  if (which < 1 || which > 3 || !port || !bytes || length <= 0) return;
  t_through *bus = g_byteBuses[which];
  // Leaves before allocating when the bus does not exist yet or nobody listens.
  if (!bus || g_byteListeners[which].load(std::memory_order_acquire) <= 0) return;
  auto *copy = static_cast<unsigned char *>(sysmem_newptr(length));
  if (!copy) return;
  std::memcpy(copy, bytes, (size_t)length);
  t_atom atoms[3];
  atom_setobj(atoms, port);
  atom_setobj(atoms + 1, copy);
  atom_setlong(atoms + 2, length);
  long flags = (zel_target_flags_get() & 8) ? 1 : 0;
  // Hands the copy over together with releaseCopy, so it must not be used or freed here
  // afterwards.
  through_scheduler_sendit_extended(bus, scheduler_get(), nullptr, flags, ps_input, 3, atoms, releaseCopy, copy);
}

void notein_initclass() { stdinClass<In::note>(); }
void polyin_initclass() { stdinClass<In::poly>(); }
void ctlin_initclass() { stdinClass<In::ctl>(); }
void bendin_initclass() { stdinClass<In::bend>(); }
void touchin_initclass() { stdinClass<In::touch>(); }
void pgmin_initclass() { stdinClass<In::pgm>(); }

void midiin_initclass() {
  makeByteBuses();
  bytesClass<Bytes::midiin>();
  bytesClass<Bytes::xmidiin>();
  // Set last, when the buses and both classes exist. The init functions for rtin and sysexin do
  // not set this hook.
  sched_set_midiin_sendinput_method(asMethod(midiin_sendinput));
}
void rtin_initclass() {
  makeByteBuses();
  bytesClass<Bytes::rtin>();
}
void sysexin_initclass() {
  makeByteBuses();
  bytesClass<Bytes::sysexin>();
}

}  // namespace zel::message
