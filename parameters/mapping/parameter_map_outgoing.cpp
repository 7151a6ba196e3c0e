// MIDI feedback: every parameter with a MIDI mapping sends its value back to
// the output ports marked for mapping, at once after a change made any
// other way and 200 ms after the last incoming message that moved it.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "parameters/mapping/parameter_map_internal.h"
#include "parameters/param_api_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::mapping {

// Feedback runs through one record per parameter, made on demand in the table's map and keyed by
// the parameter's name. A value change or an incoming message copies the mapping into the record
// under its lock and sets its clock. When the clock fires, the tick copies the fields out, reads
// the parameter's present value and turns it into MIDI bytes for the ports marked for mapping. The
// value is read at send time, not stored when the clock is set. The class must be registered
// before the first record is made.
struct Outgoing {
  t_object ob;
  t_clock *clock;
  std::mutex *lock;  // the copies below against a tick reading them
  t_parameter_mapinfo mapping;
  t_midi_eventnotification midi;
};

namespace {

t_class *g_class = nullptr;
// The record whose clock callback runs on this thread.
thread_local Outgoing *t_ticking = nullptr;

// Rounds halves away from zero: 63.5 gives 64 and -2.5 gives -3.
long roundAway(double v) { return (long)(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

void tick(Outgoing *x) {
  t_parameter_mapinfo m;
  t_midi_eventnotification midi;
  {
    // The copies let the lock go before the value is read and the ports are written, so a thread
    // that updates the record does not wait for either.
    std::lock_guard<std::mutex> g(*x->lock);
    m = x->mapping;
    midi = x->midi;
  }
  // Marks the record as ticking for the rest of the function, early returns included. The former
  // value is put back rather than cleared, so a tick nested in another on this thread leaves the
  // outer mark intact.
  struct Ticking {
    Outgoing *before;
    explicit Ticking(Outgoing *o) : before(t_ticking) { t_ticking = o; }
    ~Ticking() { t_ticking = before; }
  } ticking(x);
  t_atom a;
  t_atom *ap = &a;
  long n = 1;
  bool read = m.dstname && zel::parameters::parameter_api_getnormalizedvalue(m.owner, m.dstname, &n, &ap) ==
                               KERR_NONE && n >= 1;
  if (!read) return;
  double v = atom_getfloat(ap);
  if (std::fabs(v) <= kEpsilon) v = 0;
  // Undoes the mapping's curve by raising the value to 1/exponent. With exponent 2, a value of
  // 0.25 becomes 0.5, which a controller sends as 64. Zero is left out because it has no
  // logarithm.
  if (v != 0 && std::fabs(m.exponent - 1) > kEpsilon) v = std::exp(std::log(v) * (1 / m.exponent));
  unsigned char msgs[2][3];
  int count = 0;
  const char *name = m.srcname ? m.srcname->s_name : "";
  long number = 0;
  // The closing dot matters: without it ".ctrl14." names would match here and never reach their
  // own branch.
  if (std::strstr(name, ".ctrl.")) {
    msgs[count][0] = 0xB0, msgs[count][1] = midi.data1, msgs[count][2] = (unsigned char)roundAway(v * 127);
    ++count;
  } else if (std::strstr(name, ".note.")) {
    msgs[count][0] = 0x90, msgs[count][1] = midi.data1, msgs[count][2] = midi.data2;
    ++count;
  } else if (std::strncmp(name, "bend.", 5) == 0) {
    // Pitch bend carries 14 bits, low seven first. A value of 0.5 gives 8192, so the data bytes
    // are 0 and 64, the centre position.
    long l = roundAway(v * 16383);
    msgs[count][0] = 0xE0, msgs[count][1] = l & 0x7F, msgs[count][2] = (l >> 7) & 0x7F;
    ++count;
  } else if (std::strstr(name, ".ctrl14.") && std::sscanf(name, "%ld.", &number) == 1) {
    // A 14-bit controller takes two messages: the high seven bits on the named number, then the
    // low seven on that number plus 32. Number 7 therefore sends on 7 and 39.
    long l = roundAway(v * 16383);
    msgs[count][0] = 0xB0, msgs[count][1] = (unsigned char)(number & 0x7F), msgs[count][2] = (l >> 7) & 0x7F;
    ++count;
    msgs[count][0] = 0xB0, msgs[count][1] = (unsigned char)((number + 32) & 0x7F), msgs[count][2] = l & 0x7F;
    ++count;
  }
  if (!count) return;
  t_midiportinfo **ports = nullptr;
  long total = sysmidi_getindexedports(0, &ports);
  for (long i = 0; ports && i < total && ports[i]; ++i) {
    t_midiportinfo *p = ports[i];
    if (!p->mapping) continue;
    // A port whose channels do not cover the record's would turn the
    // status byte into another message: it is left out.
    t_atom_long channel = midi.channel - p->channeloffset;
    if (channel < 0 || channel > 15) continue;
    // The status bytes above have an empty low half, so the port's own channel can be ORed in.
    // Channel 18 on a port with offset 16 becomes 2, and 0xB0 goes out as 0xB2.
    for (int k = 0; k < count; ++k)
      sysmidi_sendbytes(p, 3, (msgs[k][0] | channel) & 0xFF, msgs[k][1] & 0x7F, msgs[k][2] & 0x7F);
  }
  if (ports) sysmem_freeptr(ports);
}

void outgoingFree(Outgoing *x) {
  if (x->clock) {
    // The clock is stopped before it is freed, and both go before the lock that its callback
    // takes.
    clock_unset(x->clock);
    object_free(x->clock);
  }
  delete x->lock;
}

Outgoing *outgoingNew() {
  auto *x = static_cast<Outgoing *>(object_alloc(g_class));
  if (!x) return nullptr;
  // The record comes from object_alloc, which runs no C++ constructors, so the mutex is made apart
  // and held by pointer.
  x->lock = new std::mutex();
  x->clock = clock_new(x, asMethod(tick));
  return x;
}

// The table's record of a parameter, made when `make` and missing.
Outgoing *findOrMake(t_parameter_map *x, t_symbol *dstname, bool *made) {
  // Held over both the search and the insertion, so two threads asking for the same parameter
  // cannot each make a record.
  std::lock_guard<std::mutex> g(*x->outgoinglock);
  auto it = x->outgoing->find(dstname);
  *made = false;
  if (it != x->outgoing->end()) return it->second;
  Outgoing *o = outgoingNew();
  if (!o) return nullptr;
  (*x->outgoing)[dstname] = o;
  *made = true;
  return o;
}

// The MIDI fields of a record made on a value change, from the name.
void fieldsFromName(t_midi_eventnotification *m, t_symbol *srcname) {
  long number = 0, channel = 0;
  char word[32] = "";
  std::memset(m, 0, sizeof *m);
  // "7.ctrl.2.chan" gives number 7, word "ctrl" and channel 2. The width of 31 leaves room in the
  // buffer for the closing zero. A name of neither form leaves every field zero.
  if (std::sscanf(srcname->s_name, "%ld.%31[^.].%ld.chan", &number, word, &channel) == 3) {
    if (std::strcmp(word, "ctrl") == 0 || std::strcmp(word, "ctrl14") == 0) {
      m->kind = 176, m->data1 = number & 0x7F, m->data2 = 0;
    } else if (std::strcmp(word, "note") == 0) {
      m->kind = 144, m->data1 = number & 0x7F, m->data2 = 64;
    }
    m->channel = channel;
  } else if (std::sscanf(srcname->s_name, "bend.%ld.chan", &channel) == 1) {
    m->kind = 224, m->data1 = 0, m->data2 = 64;
    m->channel = channel;
  }
}

}  // namespace

void parameter_map_outgoing_initclass() {
  t_class *c = class_new("parameter_map_midievent_outgoing", nullptr, asMethod(outgoingFree), sizeof(Outgoing),
                         nullptr, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

void parameter_map_outgoing_arm_incoming(t_parameter_map *x, const t_parameter_mapinfo *r,
                                         const t_midi_eventnotification *raw) {
  bool made = false;
  Outgoing *o = findOrMake(x, r->dstname, &made);
  if (!o) return;
  {
    std::lock_guard<std::mutex> g(*o->lock);
    o->mapping = *r;
    // The tick reads the parameter through this owner, so it is set to the table's own patcher
    // whatever the record held.
    o->mapping.owner = x->owner;
    o->midi = *raw;
  }
  // A further message sets the clock anew, so a moving control gets its feedback once it has
  // rested for 200 ms.
  clock_fdelay(o->clock, 200.0);
}

void parameter_map_outgoing_freeall(t_parameter_map *x) {
  if (!x->outgoing) return;
  std::lock_guard<std::mutex> g(*x->outgoinglock);
  for (auto &e : *x->outgoing) object_free(e.second);
  // The map itself stays, empty, and later changes can fill it again.
  x->outgoing->clear();
}

}  // namespace zel::mapping

using namespace zel::mapping;

extern "C" void parameter_map_valueof_set(t_object *patcher, t_symbol *paramname) {
  if (!paramname || !parameter_map_ismapped(patcher, ps_midi, paramname) || !sysmidi_has_outgoing_mapping()) return;
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x) return;
  t_parameter_mapinfo copy;
  {
    // The table owns the record and may free it once the lock is released, so the fields are
    // copied out here.
    ReadLock l(*x->lock);
    t_parameter_mapinfo *r = parameter_map_lookup_dst(x, ps_midi, paramname);
    if (!r) return;
    copy = *r;
  }
  copy.owner = x->owner;
  bool made = false;
  Outgoing *o = findOrMake(x, paramname, &made);
  if (!o) return;
  {
    std::lock_guard<std::mutex> g(*o->lock);
    // A new record has no incoming event to take its channel and data bytes from, so they come
    // from the source name.
    if (made) fieldsFromName(&o->midi, copy.srcname);
    o->mapping = copy;
  }
  // A change made on this thread while the same record is ticking does not set its clock again;
  // otherwise sending feedback could keep starting more feedback.
  if (t_ticking != o) clock_fdelay(o->clock, 0);
}
