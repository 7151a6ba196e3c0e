// The port registry of the sysmidi object: creating, finding, changing and
// removing the port records of both directions, and the placeholders that
// keep the settings of absent ports while a preference file is read. The
// lists carry read-write locks; look-ups test records with the list locked.

#include <cstdio>
#include <cstring>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/midi_internal.h"
#include "zel/zel.h"

namespace {

using zel::midi::Sysmidi;

// Holds the port records in one live list and one waiting list per direction, where a non-zero
// direction means input. A new port joins its live list and then takes over the settings of a
// waiting record with the same name. Removal has two steps: a port is marked as deleted, and
// sysmidi_deletemarked later unlinks and frees it. g_outgoingMapping counts the output records in
// both lists whose mapping is on, so code that changes, adds or removes such a record must keep it
// in step.
std::atomic<t_atom_long> g_nextId{1};
std::atomic<long> g_outgoingMapping{0};

// Tests run on a copy of the list's pointers, in list order, and the first match wins. Ports
// marked as deleted are included, and the records themselves are shared, not copied.
template <typename Test>
t_midiportinfo *findIn(t_linklist *list, Test test) {
  for (t_midiportinfo *p : zel::midi::snapshot(list))
    if (test(p)) return p;
  return nullptr;
}

// The first free name of the pattern "name", "name #2", "name #3", ...
t_symbol *freeName(t_linklist *list, t_symbol *name) {
  // Names are compared as symbol pointers, which works because gensym gives one symbol per text.
  // With "Synth" and "Synth #2" in the list, "Synth" becomes "Synth #3".
  auto taken = [list](t_symbol *s) { return findIn(list, [s](t_midiportinfo *p) { return p->name == s; }); };
  if (!taken(name)) return name;
  char text[MAX_FILENAME_CHARS + 16];
  for (int n = 2;; ++n) {
    std::snprintf(text, sizeof text, "%s #%d", name->s_name, n);
    t_symbol *s = gensym(text);
    if (!taken(s)) return s;
  }
}

void adoptPlaceholder(Sysmidi *x, t_midiportinfo *p, long direction) {
  t_linklist *waiting = zel::midi::missing(x, direction);
  t_midiportinfo *old = findIn(waiting, [p](t_midiportinfo *m) { return m->name == p->name; });
  if (!old) return;
  p->abbreviation = old->abbreviation;
  p->channeloffset = old->channeloffset;
  p->enabled = old->enabled;
  p->mapping = old->mapping;
  // A new output port starts unmapped, so only the waiting record was counted. Its 1 is taken off
  // here and put back for the port, which leaves the total unchanged.
  if (old->mapping && !direction) --g_outgoingMapping;  // the port takes the placeholder's place
  if (p->mapping && !direction) ++g_outgoingMapping;
  linklist_deleteobject(waiting, old);  // the list releases the record
}

t_midiportinfo *placeholder(Sysmidi *x, t_symbol *name, long direction) {
  t_linklist *waiting = zel::midi::missing(x, direction);
  // A record already waiting under the name is reused, so the several preference lines for one
  // port all change the same record.
  if (t_midiportinfo *p = findIn(waiting, [name](t_midiportinfo *m) { return m->name == name; })) return p;
  // readDriverPrefs binds this symbol to the driver whose file is being read, which is how the
  // record gets its owner. The persistent flag lets the settings be written back at the next save,
  // even if the port never appears.
  auto *driver = reinterpret_cast<t_sysmididriver *>(ps_pound_MD->s_thing);
  t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), nullptr, name, driver, direction,
                                         sysmidi_port_persistent | sysmidi_port_unlisted);
  if (p) linklist_append(waiting, p);
  return p;
}

}  // namespace

namespace zel::midi {

t_linklist *ports(Sysmidi *x, long direction) { return direction ? x->inports : x->outports; }

t_linklist *missing(Sysmidi *x, long direction) { return direction ? x->missingin : x->missingout; }

std::vector<t_midiportinfo *> visible(long direction) {
  std::vector<t_midiportinfo *> out;
  Sysmidi *x = instance();
  if (!x) return out;
  for (t_midiportinfo *p : snapshot(ports(x, direction)))
    if (!p->deleted) out.push_back(p);
  return out;
}

void forgetPorts() { g_outgoingMapping.store(0); }

void changeAbbreviation(t_midiportinfo *port, long abbreviation, long direction) {
  // A letter already held in this direction, even by this port, changes nothing and sends no
  // update. Zero skips the test, because it removes the letter and many ports may have none.
  if (abbreviation && sysmidi_abbrevtoport(abbreviation, direction)) return;
  port->abbreviation = (int16_t)abbreviation;
  sysmidi_updateobjects(port, direction);
}

}  // namespace zel::midi

extern "C" {

// Counting starts at 1, so these ids don't collide with the 0 that sysmidi_parseport returns for
// no port.
t_atom_long sysmidi_uniqueid(void) { return g_nextId.fetch_add(1); }

t_midiportinfo *sysmidi_createport(t_atom_long id, void *data, t_symbol *name, t_sysmididriver *driver,
                                   long direction, long flags) {
  Sysmidi *x = zel::midi::instance();
  if (!x || !name) return nullptr;
  auto *p = static_cast<t_midiportinfo *>(sysmem_newptrclear(sizeof(t_midiportinfo)));
  if (!p) return nullptr;
  t_linklist *list = zel::midi::ports(x, direction);
  // An unlisted record keeps its exact name, since a later port is matched to it by that name. A
  // listed port is renamed before it is appended, so it can't clash with itself.
  p->name = flags & sysmidi_port_unlisted ? name : freeName(list, name);
  p->driver = driver;
  p->data = data;
  p->id = id;
  p->enabled = (flags & sysmidi_port_enabled) ? 1 : 0;
  p->dynamic = (flags & sysmidi_port_dynamic) ? 1 : 0;
  p->persistent = (flags & sysmidi_port_persistent) ? 1 : 0;
  // Inputs start mapped and outputs unmapped, so a new record needs no change to
  // g_outgoingMapping.
  p->mapping = direction ? 1 : 0;
  // An unlisted record is in no list yet, and the caller has to store it.
  if (flags & sysmidi_port_unlisted) return p;
  linklist_append(list, p);
  adoptPlaceholder(x, p, direction);
  return p;
}

void sysmidi_deletemarked(long direction) {
  Sysmidi *x = zel::midi::instance();
  if (!x) return;
  t_linklist *list = zel::midi::ports(x, direction);
  for (t_midiportinfo *p : zel::midi::snapshot(list)) {
    if (!p->deleted) continue;
    // The order matters: once unlinked, the port can't be found again when objects are reassigned,
    // and the purge removes queued packets that point at it. The record is freed last because the
    // reassign call still receives it.
    linklist_chuckobject(list, p);
    zel::midi::queuePurgePort(p);
    object_method(x, ps_reassignobjects, p, (void *)(t_ptr_int)direction);
    if (!direction && p->mapping) --g_outgoingMapping;
    sysmem_freeptr(p);
  }
}

t_midiportinfo *sysmidi_nametoport(t_symbol *name, long direction) {
  return sysmidi_nametoport_flags(name, direction, 0);
}

t_midiportinfo *sysmidi_nametoport_flags(t_symbol *name, long direction, long partial) {
  Sysmidi *x = zel::midi::instance();
  if (!x || !name) return nullptr;
  t_linklist *list = zel::midi::ports(x, direction);
  if (t_midiportinfo *p = findIn(list, [name](t_midiportinfo *p) { return p->name == name; })) return p;
  // A partial match finds the first visible port whose name contains the text: "Synth" finds "My
  // Synth #2".
  if (partial) {
    for (t_midiportinfo *p : zel::midi::visible(direction))
      if (std::strstr(p->name->s_name, name->s_name)) return p;
  }
  // While a preference file is read, an unknown name yields a waiting record instead of null, so
  // the file's settings for an absent port have somewhere to go.
  if (ps_pound_MD->s_thing) return placeholder(x, name, direction);
  return nullptr;
}

t_midiportinfo *sysmidi_idtoport(t_atom_long id, long direction) {
  Sysmidi *x = zel::midi::instance();
  return x ? findIn(zel::midi::ports(x, direction), [id](t_midiportinfo *p) { return p->id == id; }) : nullptr;
}

t_midiportinfo *sysmidi_data1toport(t_ptr_int value, long direction) {
  Sysmidi *x = zel::midi::instance();
  return x ? findIn(zel::midi::ports(x, direction), [value](t_midiportinfo *p) { return p->data1 == value; })
           : nullptr;
}

// Zero matches the first port without a letter, so callers rule it out beforehand, as
// changeAbbreviation and sysmidi_parseport do.
t_midiportinfo *sysmidi_abbrevtoport(long abbreviation, long direction) {
  Sysmidi *x = zel::midi::instance();
  return x ? findIn(zel::midi::ports(x, direction),
                    [abbreviation](t_midiportinfo *p) { return p->abbreviation == abbreviation; })
           : nullptr;
}

// New ports have offset 0, so looking up 0 may return a port whose offset was never set.
t_midiportinfo *sysmidi_offsettoport(long offset, long direction) {
  Sysmidi *x = zel::midi::instance();
  return x ? findIn(zel::midi::ports(x, direction), [offset](t_midiportinfo *p) { return p->channeloffset == offset; })
           : nullptr;
}

// An unknown id also gives 0, which can't be told from a real offset of 0.
long sysmidi_idtooffset(t_atom_long id, long direction) {
  t_midiportinfo *p = sysmidi_idtoport(id, direction);
  return p ? p->channeloffset : 0;
}

t_symbol *sysmidi_indextoname(long index, long direction) {
  Sysmidi *x = zel::midi::instance();
  if (!x || index < 0) return nullptr;
  auto *p = static_cast<t_midiportinfo *>(linklist_getindex(zel::midi::ports(x, direction), index));
  return p ? p->name : nullptr;
}

// Marked ports don't count: with A marked and B after it, index 0 gives B. sysmidi_porttoindex
// uses the same numbering and gives -1 for a marked port.
t_midiportinfo *sysmidi_indextoport(long index, long direction) {
  std::vector<t_midiportinfo *> v = zel::midi::visible(direction);
  return index >= 0 && (size_t)index < v.size() ? v[(size_t)index] : nullptr;
}

long sysmidi_porttoindex(t_midiportinfo *port, long direction) {
  std::vector<t_midiportinfo *> v = zel::midi::visible(direction);
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == port) return (long)i;
  return -1;
}

long sysmidi_getindexedports(long direction, t_midiportinfo ***out) {
  if (!out) return 0;
  *out = nullptr;
  if (!zel::midi::instance()) return 0;
  std::vector<t_midiportinfo *> v = zel::midi::visible(direction);
  // The spare slot stays null, so the array ends in a null pointer and exists even for no ports.
  // The caller frees the block, but the records still belong to the registry.
  auto **block = static_cast<t_midiportinfo **>(sysmem_newptrclear((t_ptr_size)((v.size() + 1) * sizeof(void *))));
  if (!block) return 0;
  if (!v.empty()) std::memcpy(block, v.data(), v.size() * sizeof(void *));
  *out = block;
  return (long)v.size();
}

void sysmidi_iterate(method fn, void *arg, long direction) {
  Sysmidi *x = zel::midi::instance();
  if (!x || !fn) return;
  for (t_midiportinfo *p : zel::midi::snapshot(zel::midi::ports(x, direction))) zel::invoke(fn, p, arg);
}

t_linklist *sysmidi_getinports(t_object *x) {
  return x ? reinterpret_cast<Sysmidi *>(x)->inports : nullptr;
}

t_linklist *sysmidi_getoutports(t_object *x) {
  return x ? reinterpret_cast<Sysmidi *>(x)->outports : nullptr;
}

long sysmidi_numinports(void) {
  Sysmidi *x = zel::midi::instance();
  t_atom_long n = x ? linklist_getsize(x->inports) : 0;
  // At least one port is reported, even with no instance, so the channel counts below never fall
  // under 16. Three ports give 48 channels.
  return n > 0 ? (long)n : 1;
}

long sysmidi_numoutports(void) {
  Sysmidi *x = zel::midi::instance();
  t_atom_long n = x ? linklist_getsize(x->outports) : 0;
  return n > 0 ? (long)n : 1;
}

long sysmidi_inchans(void) { return 16 * sysmidi_numinports(); }

long sysmidi_outchans(void) { return 16 * sysmidi_numoutports(); }

long sysmidi_has_outgoing_mapping(void) { return g_outgoingMapping.load() > 0 ? 1 : 0; }

void sysmidi_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3) {
  if (!port || count < 1 || count > 3) return;
  auto *d = static_cast<t_sysmididriver *>(port->driver);
  if (d && d->d_sendfn) d->d_sendfn(d, port, count, b1, b2, b3);
}

void sysmidi_doportenable(t_midiportinfo *port, long flag) {
  if (!port) return;
  long previous = port->enabled;
  // The new state is stored before the driver is told, so its method reads it from the port and
  // gets the old state as an argument.
  port->enabled = flag ? 1 : 0;
  auto *d = static_cast<t_sysmididriver *>(port->driver);
  if (!d) return;
  if (method m = getfn(&d->d_ob, ps_portenable)) zel::invoke(m, d, port, previous);
}

void sysmidi_domappingenable(t_midiportinfo *port, long flag, long direction) {
  if (!port) return;
  char on = flag ? 1 : 0;
  // Only a real change moves the count, so enabling an output twice adds 1 once. The flag is
  // reduced to 0 or 1 first, otherwise a flag of 5 would differ from a stored 1.
  if (!direction && on != port->mapping) on ? ++g_outgoingMapping : --g_outgoingMapping;
  port->mapping = on;
}

void sysmidi_updateobjects(t_midiportinfo *port, long direction) {
  if (Sysmidi *x = zel::midi::instance())
    object_method(x, ps_updateobjects, port, (void *)(t_ptr_int)direction);
}

void sysmidi_listinfo(void) {
  Sysmidi *x = zel::midi::instance();
  if (!x) return;
  for (long direction = 1; direction >= 0; --direction) {
    post(direction ? "input ports" : "output ports");
    long n = 0;
    for (t_midiportinfo *p : zel::midi::snapshot(zel::midi::ports(x, direction))) {
      auto *d = static_cast<t_sysmididriver *>(p->driver);
      // Abbreviation 3 prints as "c", and a value outside 1 to 26 prints as "-".
      char letter = p->abbreviation >= 1 && p->abbreviation <= 26 ? (char)('a' + p->abbreviation - 1) : '-';
      post(" %ld -- %s (%s) %c %ld %ld %ld", ++n, p->name->s_name, d && d->d_name ? d->d_name->s_name : "", letter,
           (long)(t_ptr_int)p->data, (long)p->id, (long)p->channeloffset);
    }
  }
}

long sysmidi_purge_missing(void) {
  Sysmidi *x = zel::midi::instance();
  if (!x) return 0;
  // Mapped outputs are taken off the count while their records are still in the list. Waiting
  // inputs need no such step, as they are never counted.
  for (t_midiportinfo *p : zel::midi::snapshot(x->missingout))
    if (p->mapping) --g_outgoingMapping;
  linklist_clear(x->missingin);
  linklist_clear(x->missingout);
  return 0;
}

}  // extern "C"
