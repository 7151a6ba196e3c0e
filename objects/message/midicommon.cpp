// The shared layer of the MIDI boxes: port and channel set-up from the
// construction symbols getmidiargs publishes, the port messages and
// attributes, the routing of incoming channel messages to the six class
// buses, and the port-change registry. Ports are records of the system MIDI
// layer; an object never keeps one the layer has freed: the layer tells the
// registry before it frees a port, and placeholder ports are kept by name.

#include <algorithm>
#include <mutex>
#include <vector>

#include "objects/message/message_internal.h"
#include "objects/message/midi_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// The live MIDI objects, told of port deletions and updates (main thread,
// but made and freed from anywhere).
std::mutex g_registryLock;
// Built on first use, so it exists however early an object is made. Callers hold g_registryLock
// while they touch the list.
std::vector<t_midicommon *> &registry() {
  static std::vector<t_midicommon *> objects;
  return objects;
}

// The layer's own handlers, saved by midicommon_install and called first by the two hooks below;
// null where the class had none.
method g_previousReassign = nullptr;
method g_previousUpdate = nullptr;

// Works on a copy taken under the lock and sends with the lock released: a reacting object may be
// freed, and midicommon_free takes the same mutex, which is not recursive.
void tellObjects(t_midiportinfo *port, long direction, bool deleted) {
  std::vector<t_midicommon *> objects;
  {
    std::lock_guard<std::mutex> hold(g_registryLock);
    objects = registry();
  }
  const char *selector =
      direction ? (deleted ? "inportdeleted" : "inportupdate") : (deleted ? "outportdeleted" : "outportupdate");
  t_symbol *s = gensym(selector);
  for (t_midicommon *x : objects) {
    {
      // Skip objects freed while an earlier one reacted.
      std::lock_guard<std::mutex> hold(g_registryLock);
      auto &r = registry();
      if (std::find(r.begin(), r.end(), x) == r.end()) continue;
    }
    if ((x->direction != 0) == (direction != 0)) object_method(&x->ob, s, port);
  }
}

// The earlier handler runs before the objects are told, so they search the port list as that
// handler left it.
void *sysmidiReassign(t_object *sm, t_midiportinfo *port, long direction) {
  if (g_previousReassign) zel::invoke(g_previousReassign, sm, port, (void *)(t_ptr_int)direction);
  tellObjects(port, direction, true);
  return nullptr;
}

void *sysmidiUpdate(t_object *sm, t_midiportinfo *port, long direction) {
  if (g_previousUpdate) zel::invoke(g_previousUpdate, sm, port, (void *)(t_ptr_int)direction);
  tellObjects(port, direction, false);
  return nullptr;
}

// Construction values are parked in the s_thing of named symbols. This one reads the slot as a
// symbol, constructionLong reads the same slot as a plain integer.
t_symbol *constructionSym(const char *name) { return reinterpret_cast<t_symbol *>(gensym(name)->s_thing); }
t_atom_long constructionLong(const char *name) { return (t_atom_long)(t_ptr_int)gensym(name)->s_thing; }

long channelsOf(long direction) { return direction ? sysmidi_inchans() : sysmidi_outchans(); }

// A port of the layer's list (not a placeholder waiting for its port).
bool listed(t_midiportinfo *p, long direction) { return p && sysmidi_idtoport(p->id, direction) == p; }

// The port number is the id plus one, so 0 can mean "no port": id 0 gives 1. A null port clears
// the binding but leaves portmode as it is.
void bind(t_midicommon *x, t_midiportinfo *p) {
  x->port = p;
  x->pendingname = nullptr;
  x->portnumber = p ? p->id + 1 : 0;
  x->abbreviation = p ? p->abbreviation : 0;
}

// Mode 1 means listening to every port. Raw objects (midiin, midiout) get 0 even for "all".
void unbindAll(t_midicommon *x, t_symbol *s) {
  x->port = nullptr;
  x->pendingname = nullptr;
  x->portnumber = 0;
  x->abbreviation = 0;
  x->portmode = (s == ps_all && !x->raw) ? 1 : 0;
}

// Takes the patcher from the object itself, else from the "#P" symbol, and answers null when
// neither gives one or the patcher has no plug interface.
t_object *plugOf(t_midicommon *x) {
  t_object *patcher = nullptr;
  if (object_obex_lookup(x, ps_pound_P, &patcher) != KERR_NONE || !patcher) patcher = ps_pound_P->s_thing;
  if (!patcher) return nullptr;
  t_object *plug = nullptr;
  if (object_obex_lookup(patcher, ps_hashpluginterface, &plug) != KERR_NONE) return nullptr;
  return plug;
}

// ---- common methods

void mcEnable(t_midicommon *x, t_atom_long v) { x->enabled = v != 0; }
void mcPort(t_midicommon *x, t_symbol *s) { midicommon_port(x, s); }
// The selector itself is taken as the port name and the atoms are ignored, so a bare port name
// acts like "port" with that name.
void mcAnything(t_midicommon *x, t_symbol *s, long, t_atom *) { midicommon_port(x, s); }
void mcPortchanged(t_midicommon *x, t_midiportinfo *p) { midicommon_portchanged(x, p); }

t_zel_err nameGet(t_midicommon *x, void *, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc(count, atoms, &alloc) != KERR_NONE) return KERR_GENERIC;
  t_symbol *s;
  // A bound port's name comes before a pending one, and the mode counts only when there is
  // neither.
  if (x->port) s = x->port->name;
  else if (x->pendingname) s = x->pendingname;
  else if (x->raw) s = ps_none;
  else s = x->portmode ? ps_all : ps_none;
  atom_setsym(*atoms, s);
  return KERR_NONE;
}

t_zel_err nameSet(t_midicommon *x, void *, long count, t_atom *atoms) {
  if (count < 1 || !atoms || atom_gettype(atoms) != atomtype_sym) return KERR_NONE;
  t_symbol *s = atom_getsym(atoms);
  if (s == ps_none || s == ps_all) {
    unbindAll(x, s);
    return KERR_NONE;
  }
  // The lookup can answer a placeholder record as well as a real port; listed() tells them apart
  // by checking that the record's id leads back to the same record. A null answer leaves the
  // present binding untouched.
  t_midiportinfo *p = sysmidi_nametoport_flags(s, x->direction, 0);
  if (listed(p, x->direction)) {
    bind(x, p);
  } else if (p) {
    // A placeholder: remembered by name until its port comes.
    bind(x, nullptr);
    // Set after bind, which clears the pending name. Until midicommon_getport can bind the name,
    // accepts() turns all input away.
    x->pendingname = s;
    x->abbreviation = p->abbreviation;
  }
  return KERR_NONE;
}

t_zel_err matchportGet(t_midicommon *x, void *, long *count, t_atom **atoms) {
  char alloc = 0;
  if (atom_alloc(count, atoms, &alloc) != KERR_NONE) return KERR_GENERIC;
  atom_setlong(*atoms, x->matchport ? 1 : 0);
  return KERR_NONE;
}

t_zel_err matchportSet(t_midicommon *x, void *, long count, t_atom *atoms) {
  if (count >= 1 && atoms) x->matchport = atom_getlong(atoms) != 0;
  return KERR_NONE;
}

void attrText(t_class *c, const char *attr, const char *key, const char *value) {
  class_attr_addattr_format(c, attr, key, ps_symbol, 0, "s", gensym(value));
}

// Every object of a class listens on its class's bus.
void subscribe(t_midicommon *x, t_symbol *cls) {
  // Byte-level classes and channel-message classes have separate bus names: notein gives
  // "##stdin_notein##", the name stdin_makebuses uses, while midiin and xmidiin share
  // "##midiin_midiin##".
  bool bytes = cls == ps_midiin || cls == ps_xmidiin || cls == ps_sysexin || cls == ps_rtin;
  char name[128];
  std::snprintf(name, sizeof name, "##%s%s##", bytes ? "midiin_" : "stdin_",
                cls == ps_xmidiin ? "midiin" : cls->s_name);
  x->bus = through_new(gensym(name));
  if (!x->bus) return;
  x->scheduler = scheduler_fromobject(&x->ob);
  // Remembers whether joining succeeded, because midicommon_free may only remove an object that
  // was really added.
  x->attached = through_add(x->bus, x->scheduler, x) == 0;
}

}  // namespace

t_through *midicommon_bus(const char *name) {
  // One reference kept for the life of the process.
  return through_new(gensym(name));
}

// Reads the construction symbols, so they must still hold this object's values when it is called.
// The port comes from the plug interface if there is one, else from the parsed id, else from the
// fallback near the end.
void midicommon_setup(t_midicommon *x, t_atom_long portid, t_atom_long channel, short abbreviation, short found,
                      long direction) {
  t_symbol *saved = constructionSym("##sysmidi_savedportname##");
  bool noport = saved == ps_none || saved == ps_all;
  x->plug = nullptr;
  x->port = nullptr;
  x->pendingname = nullptr;
  x->direction = direction ? 1 : 0;
  x->matchport = constructionLong("##sysmidi_matchport##") ? 1 : 0;
  // Only 1 to 26 counts as a port letter; anything else is stored as 0, no letter.
  t_atom_long letter = constructionLong("##sysmidi_savedportabbrev##");
  x->savedabbrev = (int16_t)(letter >= 1 && letter <= 26 ? letter : 0);
  if (t_object *plug = plugOf(x)) {
    // A plug interface in context 2 is not adopted, and the object then resolves its port as if it
    // had none.
    if (object_attr_getlong(plug, ps_plugcontext) != 2) {
      x->plug = plug;
      object_method(plug, gensym(direction ? "announcemidiin" : "announcemidiout"));
    }
  }
  sysmidi_openports(x->plug);
  t_symbol *cls = object_classname(x);
  x->raw = cls == ps_midiin || cls == ps_midiout;
  // Mode -1 means that no port was chosen: an output may then derive one from its channel, and an
  // input ends up at 1. A saved "none" or "all" overrides this on the next line.
  x->portmode = x->raw ? 0 : x->matchport ? 0 : -1;
  if (noport) x->portmode = saved == ps_all ? 1 : 0;
  x->portnumber = 0;
  if (x->plug) {
    midicommon_getport(x);
  } else {
    // An id of 0 stands for no particular port and takes the one at channel offset 0; either is
    // used only when the parser reported a find.
    t_midiportinfo *p = portid ? sysmidi_idtoport(portid, x->direction) : sysmidi_offsettoport(0, x->direction);
    if (found && p) {
      x->port = p;
      x->portnumber = p->id + 1;
      // Turns the channel into an absolute one. Channel 3 on a port with offset 16 becomes 2 + 16
      // + 1 = 19; a channel outside the layer's range becomes 0.
      channel = (channel < 1 || channel > channelsOf(x->direction)) ? 0 : channelIndex(channel) + p->channeloffset + 1;
    }
  }
  // Clamped before narrowing, since a larger value would otherwise wrap to an unrelated channel.
  x->channel = (int16_t)std::max<t_atom_long>(INT16_MIN, std::min<t_atom_long>(INT16_MAX, channel));
  // Without a port the parsed letter is kept, so that midicommon_portchanged can recognise the
  // port when it appears.
  x->abbreviation = x->port ? x->port->abbreviation : abbreviation;
  if (direction) subscribe(x, cls);
  x->enabled = 1;
  if (!x->plug && !x->port && !x->matchport && !noport) {
    if (!direction || x->raw) {
      // The stored channel counts here in steps of 16: 2 looks for the port at offset 32. From
      // 2048 on the offset would pass INT16_MAX, and the port stays null. For a channel-message
      // output this is provisional, as stdout_setup ends with derivePort.
      t_atom_long offset = 16 * (t_atom_long)x->channel;
      if (offset >= 0 && offset <= INT16_MAX) x->port = sysmidi_offsettoport((long)offset, x->direction);
    } else {
      x->portmode = 1;
    }
  }
  {
    std::lock_guard<std::mutex> hold(g_registryLock);
    // Comes last, so a port notice cannot reach an object whose fields are still being filled in.
    registry().push_back(x);
  }
}

// Leaves the registry first, so that no later notice picks the object. On the bus, the object is
// removed before the reference from subscribe is given up, as the removal still needs the bus.
// Outputs have no bus and skip that part.
void midicommon_free(t_midicommon *x) {
  {
    std::lock_guard<std::mutex> hold(g_registryLock);
    auto &r = registry();
    r.erase(std::remove(r.begin(), r.end(), x), r.end());
  }
  if (x->bus) {
    if (x->attached) through_rm(x->bus, x->scheduler, x);
    through_detach(x->bus);
    x->bus = nullptr;
    x->attached = 0;
  }
}

// Runs for each incoming message and each value sent, so a port that turns up later is picked up
// in use. A bound port ends it at once; otherwise the plug interface is asked again each time, or
// the pending name is looked up.
void midicommon_getport(t_midicommon *x) {
  if (x->port) return;
  if (x->plug) {
    if (x->direction) {
      if (object_attr_getlong(x->plug, ps_plugcontext) == 2) return;
      x->port = static_cast<t_midiportinfo *>(object_method(x->plug, ps_midiinport));
    } else {
      x->port = static_cast<t_midiportinfo *>(object_method(x->plug, ps_midioutport));
    }
    return;
  }
  if (x->pendingname) {
    t_midiportinfo *p = sysmidi_nametoport_flags(x->pendingname, x->direction, 0);
    if (listed(p, x->direction)) bind(x, p);
  }
}

// An object led by a plug interface ignores port messages, since its port comes from there. A word
// that is neither a known port nor "none" or "all" changes nothing.
void midicommon_port(t_midicommon *x, t_symbol *s) {
  if (x->plug || !s) return;
  short abbreviation = 0, found = 0;
  t_atom_long id = sysmidi_parseport(s, x->direction, &abbreviation, &found);
  if (found) {
    t_midiportinfo *p = sysmidi_idtoport(id, x->direction);
    bind(x, p);
    x->portmode = 0;
    return;
  }
  if (s == ps_none || s == ps_all) unbindAll(x, s);
}

void midicommon_portchanged(t_midicommon *x, t_midiportinfo *changed) {
  if (!changed) return;
  // The object's own letter comes first; the saved one serves only while no port number is set.
  // With no letter and saved letter 2, news of port 2 binds the object.
  int16_t letter = x->abbreviation ? x->abbreviation : (x->portnumber == 0 ? x->savedabbrev : 0);
  // Letter 0 is excluded, as otherwise an object without a letter would react to every port
  // without one.
  bool mine = changed == x->port || (letter != 0 && letter == changed->abbreviation);
  if (!mine) return;
  x->port = nullptr;
  // Only the pointer is dropped here; midicommon_getport asks the plug interface again on the next
  // use.
  if (x->plug) return;
  // The changed port may be on its way out of the list: never pick it again.
  t_midiportinfo *p = letter ? sysmidi_abbrevtoport(letter, x->direction) : nullptr;
  if (p == changed && changed->deleted) p = nullptr;
  if (p) {
    x->port = p;
    x->portnumber = p->id + 1;
    x->abbreviation = letter;
    return;
  }
  // With no port under the old letter, the first remaining port is taken and its letter adopted.
  // If the list has none, port stays null while number and letter keep their old values, so a port
  // returning with that letter is still recognised.
  for (long i = 0;; ++i) {
    t_midiportinfo *first = sysmidi_indextoport(i, x->direction);
    if (!first) break;
    if (first == changed && changed->deleted) continue;
    x->port = first;
    x->portnumber = first->id + 1;
    x->abbreviation = first->abbreviation;
    break;
  }
}

void midicommon_addmethods(t_class *c, bool inletinfo) {
  class_addmethod(c, asMethod(mcEnable), "enable", atomtype_long, 0);
  class_addmethod(c, asMethod(mcPort), "port", atomtype_sym, 0);
  class_addmethod(c, asMethod(mcAnything), "anything", atomtype_gimme, 0);
  // One handler serves all four notices, because tellObjects has already matched the direction and
  // the port record itself says whether it is deleted.
  for (const char *s : {"inportdeleted", "inportupdate", "outportdeleted", "outportupdate"})
    class_addmethod(c, asMethod(mcPortchanged), s, atomtype_cant, 0);
  if (inletinfo) class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  for (const char *s : {"dblclick", "objectspecific_enumerate", "objectspecific_itemchosen"})
    class_addmethod(c, asMethod(nothing), s, atomtype_cant, 0);

  // The offset is 0 because the accessors work on the object's fields themselves; setting the name
  // has to rebind the port, not just store a value.
  class_addattr(c, attr_offset_new("name", ps_symbol, 0, asMethod(nameGet), asMethod(nameSet), 0));
  setAttrLabel(c, "name", "Port Name");
  attrText(c, "name", "category", "Behavior");
  attrText(c, "name", "style", "text_onesymbol");
  class_attr_addattr_format(c, "name", "basic", ps_long, 0, "l", 1);
  class_addattr(c, attr_offset_new("matchport", ps_long, 0, asMethod(matchportGet), asMethod(matchportSet), 0));
  setAttrLabel(c, "matchport", "Enable MIDI for exact port match only");
  attrText(c, "matchport", "style", "onoff");
  attrText(c, "matchport", "default", "0");
  attrText(c, "matchport", "category", "Behavior");
}

// ---- incoming channel messages

namespace {

t_through *g_stdinBuses[7];  // by message kind; 0 and 1 share notein's

// Data bytes each kind needs after its status.
constexpr long kNeeded[7] = {2, 2, 2, 2, 1, 1, 2};

// The data bytes of a packet up to the kind's need; false when the packet
// ends (or a status byte comes) before the last one.
bool dataBytes(const t_midiinputstate *in, const unsigned char *data, long kind, long out[2]) {
  long need = kNeeded[kind];
  if (!data || in->length < need) return false;
  for (long i = 0; i < need; ++i) {
    if (data[i] & 0x80) return false;
    out[i] = data[i];
  }
  return true;
}

long noQueueFlag() { return (zel_target_flags_get() & 8) ? 1 : 0; }

}  // namespace

// May be called for every input class: a filled first slot means the buses are there. Until then
// stdin_sendinput finds null and drops the message.
void stdin_makebuses() {
  if (g_stdinBuses[0]) return;
  g_stdinBuses[0] = g_stdinBuses[1] = midicommon_bus("##stdin_notein##");
  g_stdinBuses[2] = midicommon_bus("##stdin_polyin##");
  g_stdinBuses[3] = midicommon_bus("##stdin_ctlin##");
  g_stdinBuses[4] = midicommon_bus("##stdin_pgmin##");
  g_stdinBuses[5] = midicommon_bus("##stdin_touchin##");
  g_stdinBuses[6] = midicommon_bus("##stdin_bendin##");
}

// Sends a list of port, one or two data values and channel to the bus of the message's kind. The
// list length tells stdinInput which form it has: 3 atoms carry one value, 4 carry two.
void stdin_sendinput(t_scheduler *s, t_midiinputstate *in, t_midiportinfo *port, unsigned char *data) {
  if (!in || !port) return;
  long kind = (long)(in->kind & 7);
  // Kind 7 also covers the packets of a system-exclusive message; a channel
  // status after one that never ended is routed again.
  if (kind == 7) return;
  t_through *bus = g_stdinBuses[kind];
  if (!bus) return;
  long bytes[2] = {0, 0};
  if (!dataBytes(in, data, kind, bytes)) return;
  t_atom atoms[4];
  long n = 0;
  atom_setobj(atoms + n++, port);
  switch (kind) {
    case 0:
      // A note-off shares notein's bus and always reports velocity 0: key 60 released with
      // velocity 64 goes out as 60, 0.
      atom_setlong(atoms + n++, bytes[0]);
      atom_setlong(atoms + n++, 0);
      break;
    case 4:
    case 5:
      atom_setlong(atoms + n++, bytes[0]);
      break;
    case 6:
      // A pitch bend sends its low byte first; only the high byte is passed on, which gives a
      // value of 0 to 127.
      atom_setlong(atoms + n++, bytes[1]);
      break;
    default:
      atom_setlong(atoms + n++, bytes[0]);
      atom_setlong(atoms + n++, bytes[1]);
  }
  // The packet counts channels from 0, the objects from 1.
  atom_setlong(atoms + n++, in->channel + 1);
  through_scheduler_sendit(bus, s, nullptr, noQueueFlag(), ps_input, n, atoms);
}

void stdin_handlemapping(t_midiinputstate *in, t_midiportinfo *port, unsigned char *data) {
  if (!in || !port || !(zel_target_flags_get() & 0x23) || !port->mapping) return;
  long kind = (long)(in->kind & 7);
  // Only notes, controllers and pitch bends can be mapped. Unlike stdin_sendinput, the
  // notification below carries the bytes unchanged, release velocity and low bend byte included,
  // and the channel still counted from 0.
  if (kind != 0 && kind != 1 && kind != 3 && kind != 6) return;
  long bytes[2] = {0, 0};
  if (!dataBytes(in, data, kind, bytes)) return;
  t_midi_eventnotification e{(unsigned char)kind, (unsigned char)bytes[0], (unsigned char)bytes[1], in->channel,
                             port, port->abbreviation};
  zelcore_parameter_map_global_midievent(&e);
}

// ---- the input family

namespace {

// Decides by port alone and, with a port bound, makes the channel relative to it: 19 from a port
// with offset 16 becomes 3. Without a port, only mode 1 lets messages in.
bool accepts(t_midicommon *x, t_midiportinfo *from, t_atom_long *channel) {
  if (!x->enabled) return false;
  midicommon_getport(x);
  if (x->pendingname && !x->port) return false;
  if (x->port) {
    if (from != x->port) return false;
    *channel -= x->port->channeloffset;
    return true;
  }
  return x->portmode == 1 && !x->raw;
}

// Channels are port-relative when a port is bound (the stored absolute
// channel taken modulo 16) and absolute when listening to every port.
bool channelMatches(t_stdin *x, t_atom_long channel) {
  // A stored 19 and an arriving relative 3 both have index 2 and match. The range test is needed
  // because the modulo would also let a relative 19 through.
  if (x->c.port) return channelIndex(channel) == channelIndex(x->c.channel) && channel >= 1 && channel <= 16;
  return channel == x->c.channel;
}

// The channel out of its outlet, or false when the filter rejects it.
bool reportChannel(t_stdin *x, t_atom_long channel) {
  // An object with a channel outlet does not filter: it reports the channel, ahead of the values.
  // As this call can already send, other filters must come before it.
  if (x->channelout) {
    zel::outlet::sendInt(x->channelout, channel);
    return true;
  }
  return channelMatches(x, channel);
}

// Opens a MIDI event context for as long as it lives, so the context ends on every way out of the
// block. It cannot be copied, as a copy would end the context twice.
class MidiContext {
 public:
  explicit MidiContext(t_object *x) { eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, 0, 0, x); }
  ~MidiContext() { eventcontext_end(); }
  MidiContext(const MidiContext &) = delete;
  MidiContext &operator=(const MidiContext &) = delete;
};

}  // namespace

void stdin_input1(t_stdin *x, t_midiportinfo *port, t_atom_long value, t_atom_long channel) {
  if (!accepts(&x->c, port, &channel)) return;
  if (!reportChannel(x, channel)) return;
  // Programs arrive as 0 to 127 and are reported as 1 to 128 unless the object is zero-based.
  if (x->programs && !x->zerobased) ++value;
  zel::outlet::sendInt(x->valueout, value);
}

void stdin_input2(t_stdin *x, t_midiportinfo *port, t_atom_long first, t_atom_long second, t_atom_long channel) {
  if (!accepts(&x->c, port, &channel)) return;
  if (x->fixed >= 0) {
    // Tested before reportChannel, or a message with another number would still send its channel.
    if (first != x->fixed) return;
    if (!reportChannel(x, channel)) return;
    zel::outlet::sendInt(x->valueout, second);
    return;
  }
  if (!reportChannel(x, channel)) return;
  // The value outlet goes last in both orders. Bytes 7 and 100 give number 7, then value 100 when
  // the number is first; otherwise 100 leaves the number outlet and then 7 the value outlet.
  if (x->numberfirst) {
    if (x->numberout) zel::outlet::sendInt(x->numberout, first);
    zel::outlet::sendInt(x->valueout, second);
  } else {
    if (x->numberout) zel::outlet::sendInt(x->numberout, second);
    zel::outlet::sendInt(x->valueout, first);
  }
}

namespace {

void stdinInput(t_stdin *x, t_symbol *, long count, t_atom *atoms) {
  if (count < 3 || atom_gettype(atoms) != atomtype_obj) return;
  auto *port = static_cast<t_midiportinfo *>(atom_getobj(atoms));
  // Covers everything the outlets set off, since sending happens inside the two calls below.
  MidiContext context(&x->c.ob);
  if (count == 3) stdin_input1(x, port, atom_getlong(atoms + 1), atom_getlong(atoms + 2));
  else stdin_input2(x, port, atom_getlong(atoms + 1), atom_getlong(atoms + 2), atom_getlong(atoms + 3));
}

}  // namespace

void stdin_addmethods(t_class *c, bool threebytes) {
  stdin_makebuses();
  midicommon_addmethods(c, true);
  class_addmethod(c, asMethod(stdin_input1), "input1", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinInput), "input", atomtype_gimme, 0);
  if (threebytes) class_addmethod(c, asMethod(stdin_input2), "input2", atomtype_cant, 0);
}

void stdin_free(t_stdin *x) { midicommon_free(&x->c); }

// ---- the output family

namespace {

// Picks the port whose block of 16 holds the channel: 20 gives (20 - 1) / 16 * 16 = 16. It acts
// only while no port was chosen, and leaves the port number at 0 so that the next channel change
// can derive again. The channel must be at least 1.
void derivePort(t_stdout *x) {
  t_midicommon *c = &x->c;
  if (c->portnumber || c->plug || c->matchport || c->portmode != -1) return;
  long offset = (long)((c->channel - 1) / 16 * 16);
  c->port = sysmidi_offsettoport(offset, 0);
}

void stdoutChan(t_stdout *x, t_atom_long v) {
  long chans = sysmidi_outchans();
  x->c.channel = (int16_t)(v < 2 ? 1 : v > chans ? chans : v);
  // The status byte carries the channel within its block: base 0x90 and channel 20 give 0x90 + 3 =
  // 0x93.
  x->status = (int16_t)(x->statusbase + channelIndex(x->c.channel));
  derivePort(x);
}

void stdoutData(t_stdout *x, t_atom_long v) { x->data = (int16_t)clip127(v); }

// Goes through the "int" message, so the class's own integer method handles the value; 3.9 arrives
// as 3. The class must therefore have an "int" method, which stdout_addmethods does not add.
void stdoutFloat(t_stdout *x, double v) { object_method(&x->c.ob, ps_int, (void *)(t_ptr_int)truncated(v)); }

}  // namespace

void stdout_int(t_stdout *x, t_atom_long v) {
  t_midicommon *c = &x->c;
  if (!c->enabled) return;
  midicommon_getport(c);
  // Tries the derivation of derivePort once more at sending time, for an object left without a
  // port; if there is still none, the value is dropped.
  if (!c->port && !c->pendingname && !c->plug && !c->matchport && c->portmode == -1)
    c->port = sysmidi_offsettoport((long)((c->channel - 1) / 16 * 16), 0);
  if (!c->port) return;
  v = clip127(v);
  // With data 7 and value 100, order 1 sends 7, 100 after the status and order 0 sends 100, 7. A
  // two-byte message has no use for the third byte and passes 0.
  long b2 = x->dataorder ? x->data : (long)v;
  long b3 = x->dataorder ? (long)v : x->data;
  sysmidi_sendbytes(c->port, x->length, x->status, b2, x->length > 2 ? b3 : 0);
}

void stdout_addmethods(t_class *c, bool threebytes) {
  // The channel belongs to the rightmost inlet, which is the second extra one when there is a data
  // inlet and the first when there is not.
  if (threebytes) {
    class_addmethod(c, asMethod(stdoutChan), "in2", atomtype_long, 0);
    class_addmethod(c, asMethod(stdoutData), "in1", atomtype_long, 0);
  } else {
    class_addmethod(c, asMethod(stdoutChan), "in1", atomtype_long, 0);
  }
  class_addmethod(c, asMethod(stdoutFloat), "float", atomtype_float, 0);
  midicommon_addmethods(c, true);
}

void stdout_setup(t_stdout *x, t_atom_long portid, t_atom_long channel, short abbreviation, short found,
                  unsigned char statusbase, char dataorder, unsigned char length, long inlets) {
  midicommon_setup(&x->c, portid, channel, abbreviation, found, 0);
  x->statusbase = statusbase;
  x->length = length;
  x->dataorder = dataorder;
  x->data = 0;
  // Extra inlets are made from right to left, so the higher number comes first.
  if (inlets > 1) intin(x, 2);
  intin(x, 1);
  long chans = sysmidi_outchans();
  t_atom_long ch = x->c.channel;
  // Clamped before the status and the port are worked out, as both are computed from the channel;
  // a missing channel (0) becomes 1.
  x->c.channel = (int16_t)(ch < 2 ? 1 : ch > chans ? chans : ch);
  x->status = (int16_t)(statusbase + channelIndex(x->c.channel));
  derivePort(x);
}

// ---- start-up

void midicommon_install() {
  static bool done = false;
  if (done) return;
  // Set before the class is looked up, so a call made before that class exists is not repeated;
  // installing has to come after its registration. A second installation would save the hooks as
  // their own predecessors and make them call themselves without end.
  done = true;
  t_class *sm = class_findbyname(ps_nobox, ps_sysmidi);
  if (!sm) return;
  g_previousReassign = class_method(sm, ps_reassignobjects);
  g_previousUpdate = class_method(sm, ps_updateobjects);
  class_replacemethod(sm, asMethod(sysmidiReassign), "reassignobjects", atomtype_cant, 0);
  class_replacemethod(sm, asMethod(sysmidiUpdate), "updateobjects", atomtype_cant, 0);
}

}  // namespace zel::message
