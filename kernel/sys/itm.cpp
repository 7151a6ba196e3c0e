// Transports and clock sources: the classes, the table of transports by
// name (one per name and scheduler, the others of a name on a shared
// chain), the sources by name, creation, look-up and freeing, the
// attributes and what a source's notifications do. The global transport
// "internal" is made with the classes and never freed.

#include <atomic>
#include <cstddef>
#include <mutex>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/itm_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/timevalue_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/eventcontext.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::asMethod;

// What a transport starts with.
constexpr double kDefaultTempo = 120.0;
constexpr double kDefaultSampleRate = 44100.0;
constexpr t_atom_long kPassLimit = 300;
// What a source made by name reports until its maker fills it in.
constexpr double kNamedSourceTempo = 127.0;

t_class *g_itmClass = nullptr;
t_class *g_eventClass = nullptr;
t_class *g_sourceClass = nullptr;
// Holds a plain reference to one transport per name; the others of that name are found through its
// chain. itmFree moves the entry on when the transport it points to goes.
t_hashtab *g_transports = nullptr;  // name -> first transport of the name
t_hashtab *g_sources = nullptr;     // name -> source
// Compared by address in isInternal. Transports attach to other sources for notifications but not
// to this one, so attach and detach calls are guarded by that test.
t_itm_clocksource *g_internal = nullptr;
std::atomic<t_itm *> g_global{nullptr};  // read by the scheduler from any thread
std::once_flag g_initOnce;

// ---- the internal source and the stand-in operations of a named one ----

void internalTicks(t_itm_clocksource *, t_itm *t, double *ticks) {
  *ticks = t->running ? (zel::itm::logicalNow(t) - t->anchortime) * t->ticksperms + t->anchorticks
                      : t->anchorticks;
}
t_atom_long internalState(t_itm_clocksource *, t_itm *t) { return t->running; }
void internalTempo(t_itm_clocksource *, t_itm *t, double *tempo) { *tempo = t->tempo; }
void internalTimesig(t_itm_clocksource *, t_itm *t, t_atom_long *num, t_atom_long *den) {
  *num = t->num;
  *den = t->den;
}
// The audio engine bound to "dsp" answers "getsr"; without it the caller's value stays.
void engineSampleRate(t_itm_clocksource *, t_itm *, double *sr) {
  // If nothing is bound, or the engine writes nothing, *sr keeps what the caller put there.
  // Callers preset 0 and treat a result of 0 or less as unknown.
  auto *dsp = static_cast<t_object *>(ps_dsp->s_thing);
  if (dsp && !object_isnogood(dsp)) object_method(dsp, ps_getsr, sr);
}

// Until its maker replaces these operations, a named source stands still: position 0, stopped,
// 4/4.
void namedTicks(t_itm_clocksource *, t_itm *, double *ticks) { *ticks = 0; }
t_atom_long namedState(t_itm_clocksource *, t_itm *) { return 0; }
void namedTempo(t_itm_clocksource *, t_itm *, double *tempo) { *tempo = kNamedSourceTempo; }
void namedTimesig(t_itm_clocksource *, t_itm *, t_atom_long *num, t_atom_long *den) {
  *num = 4;
  *den = 4;
}

t_itm *newTransport(t_symbol *name, t_scheduler *s, t_symbol *sourcename);

// Makes a source and enters it in g_sources without looking for an existing one, so callers go
// through sourceNamed, which looks first. Returns null if the allocation fails.
t_itm_clocksource *newSource(t_symbol *name, bool internal) {
  auto *x = static_cast<t_itm_clocksource *>(object_alloc(g_sourceClass));
  if (!x) return nullptr;
  x->getticks = internal ? internalTicks : namedTicks;
  x->getstate = internal ? internalState : namedState;
  x->name = name;
  x->reserved = 0;
  x->gettempo = internal ? internalTempo : namedTempo;
  x->gettimesignature = internal ? internalTimesig : namedTimesig;
  x->getsamplerate = engineSampleRate;
  object_register(zel::classes::symNobox(), nullptr, x);
  // The table only refers to the source, so dropping the entry does not free it.
  hashtab_storeflags(g_sources, name, &x->ob, ownflag_reference);
  return x;
}

// ---- sync records ----

void resetSync(t_plugsync_info *x, t_itm *t) {
  *x = t_plugsync_info{};
  // One beat is one quarter note, the value itm_syncproc computes for a denominator of 4.
  x->beatlength = 1.0f;
  x->refresh = itm_syncproc;
  x->itm = t;
}

// ---- attributes ----

t_zel_err getFloat(double v, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_BADPTR;
  if (atom_alloc(count, atoms, nullptr) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setfloat(*atoms, v);
  return KERR_NONE;
}

t_zel_err srGet(t_itm *t, t_object *, long *count, t_atom **atoms) {
  return getFloat(zel::itm::sourceSampleRate(t), count, atoms);
}
// The rate comes from the source alone, so setting it is refused.
t_zel_err srSet(t_itm *, t_object *, long, t_atom *) { return -1; }

t_zel_err tempoGet(t_itm *t, t_object *, long *count, t_atom **atoms) {
  return getFloat(zel::itm::sourceTempo(t), count, atoms);
}
// Goes through setTempo, so zero and negative values come back as KERR_GENERIC. With an external
// source the value does not reach t->tempo.
t_zel_err tempoSet(t_itm *t, t_object *, long count, t_atom *atoms) {
  if (count < 1 || !atoms) return KERR_GENERIC;
  return zel::itm::setTempo(t, atom_getfloat(atoms)) ? KERR_NONE : KERR_GENERIC;
}

t_zel_err sourceGet(t_itm *t, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_BADPTR;
  if (atom_alloc(count, atoms, nullptr) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setsym(*atoms, t->sourcename);
  return KERR_NONE;
}
// No argument means the empty symbol, which itm_clocksource_assign takes as a return to the
// internal source.
t_zel_err sourceSet(t_itm *t, t_object *, long count, t_atom *atoms) {
  itm_clocksource_assign(t, count > 0 && atoms ? atom_getsym(atoms) : ps_);
  return KERR_NONE;
}

t_zel_err externalGet(t_itm *t, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_BADPTR;
  if (atom_alloc(count, atoms, nullptr) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*atoms, zel::itm::isInternal(t) ? 0 : 1);
  return KERR_NONE;
}

void addAttr(t_class *c, const char *name, const char *type, long flags, method get, method set, size_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), flags, get, set, (long)offset));
}

// ---- notifications from the source ----

void notifyState(t_itm *t, void *state) {
  // The pointer itself is the flag: non-null means start, null means stop, and it is not
  // dereferenced.
  if (state)
    zel::itm::start(t, true);
  else
    zel::itm::stop(t);
}

void notifyTimesig(t_itm *t, const t_itm_timesig_record *r) {
  if (r) zel::itm::setTimeSignatureBase(t, r->numerator, r->denominator, r->originbar, r->originticks);
}

// What data points to depends on msg: nothing for the state, where the pointer is the value, one
// double for the tempo, two doubles (from, to) for a seek, and a record for the time signature or
// a combined change. Null data is ignored except for the state, where it means stop.
void *itmNotify(t_itm *t, t_symbol *, t_symbol *msg, void *, void *data) {
  if (scheduler_get() != t->sched) return nullptr;  // another scheduler's thread
  if (msg == ps_updatestate) {
    notifyState(t, data);
  } else if (msg == ps_tempo) {
    if (data) object_attr_setfloat(t, ps_tempo, *static_cast<double *>(data));
  } else if (msg == ps_seek) {
    if (auto *d = static_cast<double *>(data)) itm_seek(t, d[0], d[1]);
  } else if (msg == ps_timesigchanged) {
    notifyTimesig(t, static_cast<t_itm_timesig_record *>(data));
  } else if (msg == ps_notifymult) {
    // Several changes in one message, with flags telling which fields count. They are applied as
    // state, tempo, seek, signature, whatever the order of the bits: flags of 5 set the tempo
    // first and then seek.
    auto *m = static_cast<t_itm_notifymult *>(data);
    if (!m) return nullptr;
    if (m->flags & 2) notifyState(t, m->state);
    if (m->flags & 1) object_attr_setfloat(t, ps_tempo, m->tempo);
    if (m->flags & 4) itm_seek(t, m->seekfrom, m->seekto);
    if (m->flags & 8) notifyTimesig(t, m->timesig);
  }
  return nullptr;
}

void *toPlugsync(t_itm *t, t_plugsync_info *x) {
  if (!x) return nullptr;
  // itm_syncproc returns at once when the record has no transport, so resetSync has to fill in
  // x->itm before it.
  resetSync(x, t);
  itm_syncproc(x);
  return nullptr;
}

// ---- freeing ----

void forgetEvents(t_linklist *list) {
  // Clears the back pointers only. The events stay in the list and stay allocated, as they may
  // outlive the transport.
  linklist_funall(list, asMethod(+[](t_itmclock *e, void *) {
                    e->itm = nullptr;
                    return (void *)nullptr;
                  }),
                  nullptr);
}

// Also runs on a half-made transport from newTransport's failure path, where source and chain are
// still null. Leaving the chain comes first, so that whatever is then at index 0 is a survivor
// that can take over the table entry.
void *itmFree(t_itm *t) {
  linklist_chuckobject(t->chain, t);
  t_object *entry = nullptr;
  hashtab_lookup(g_transports, t->name, &entry);
  // Only the transport the table points to has to hand the name on. With A and B on one chain,
  // freeing A makes B the entry, while freeing B leaves A in place. With no survivor the name is
  // removed.
  if (entry == &t->ob) {
    auto *next = static_cast<t_itm *>(linklist_getindex(t->chain, 0));
    if (next)
      hashtab_storeflags(g_transports, t->name, &next->ob, ownflag_reference);
    else
      hashtab_chuckkey(g_transports, t->name);
  }
  // The chain is shared by the transports of the name, so only the last one to leave disposes of
  // it.
  if (linklist_getsize(t->chain) == 0) linklist_chuck(t->chain);
  // Mirrors the attach in newTransport and itm_clocksource_assign, which skip the internal source
  // as well.
  if (t->source && !zel::itm::isInternal(t)) object_detach_byptr(t, t->source);
  // Both clocks call back with this transport as their argument, so they must be gone before its
  // memory is.
  for (t_clock *c : {t->tickclock, t->permclock})
    if (c) freeobject(reinterpret_cast<t_object *>(c));
  // Events still installed must not point at a freed transport.
  forgetEvents(t->regular);
  forgetEvents(t->permanent);
  hashtab_funall(t->eventlists, asMethod(+[](t_hashtab_entry *e, void *) {
                   forgetEvents(reinterpret_cast<t_linklist *>(e->value));
                   return (void *)nullptr;
                 }),
                 nullptr);
  if (t->eventlists) object_free(t->eventlists);  // the lists, not their events
  linklist_chuck(t->regular);
  linklist_chuck(t->permanent);
  sysmem_freeptr(t->sync);
  return nullptr;
}

void *eventFree(t_itmclock *e) {
  // The transport's lists refer to events without owning them, so an event has to leave them
  // before its memory goes.
  itmclock_unset(e);
  return nullptr;
}

void makeClasses() {
  obex_init();
  g_eventClass = zel::sched::kernelClass("itmclock", asMethod(eventFree), sizeof(t_itmclock));
  zel::timevalue::initClasses();
  t_class *c = zel::sched::kernelClass("itm", asMethod(itmFree), sizeof(t_itm), false);
  if (c) {
    class_addmethod(c, asMethod(itmNotify), "notify", atomtype_cant, 0);
    class_addmethod(c, asMethod(toPlugsync), "to_plugsync_info", atomtype_cant, 0);
    addAttr(c, "sr", "float64", 0, asMethod(srGet), asMethod(srSet), offsetof(t_itm, tempo));
    addAttr(c, "tempo", "float64", 0, asMethod(tempoGet), asMethod(tempoSet), offsetof(t_itm, tempo));
    addAttr(c, "clocksource", "symbol", 0, asMethod(sourceGet), asMethod(sourceSet),
            offsetof(t_itm, sourcename));
    addAttr(c, "resetbarcount", "char", 0, nullptr, nullptr, offsetof(t_itm, resetbarcount));
    // Has no setter and is closed to writing; the value is worked out from the current source on
    // each read.
    addAttr(c, "externalsync", "char", attrflag_set_closed | attrflag_user_set_closed, asMethod(externalGet),
            nullptr, offsetof(t_itm, resetbarcount));
  }
  g_itmClass = c;
  g_sourceClass = zel::sched::kernelClass("itm_clocksource", nullptr, sizeof(t_itm_clocksource), false);
}

// The order matters: classes before objects, tables before anything is entered in them, and the
// resolution and internal source before the global transport, whose tick rate is computed from
// both.
void init() {
  makeClasses();
  // The tables stay null here, which is what itm_getnamed and sourceNamed test before a look-up.
  if (!g_itmClass || !g_sourceClass || !g_eventClass) return;
  g_transports = hashtab_new(0);
  g_sources = hashtab_new(0);
  itm_setresolution(480.0);
  g_internal = newSource(ps_internal, true);
  // Calls newTransport and not itm_new, because itm_new would enter ensureInit again while
  // call_once is still running this function, which can deadlock.
  t_itm *global = newTransport(ps_internal, scheduler_getglobal(), ps_internal);
  if (!global) return;
  // itm_dereference frees at zero; the extra counts keep balanced pairs of itm_reference and
  // itm_dereference from getting there.
  global->refcount += 2;  // never freed
  ps_hashplugsync_host->s_thing = reinterpret_cast<t_object *>(global->sync);
  // Published last and with release order, so a thread that loads a non-null pointer with acquire
  // also sees the finished transport.
  g_global.store(global, std::memory_order_release);
}

// Threads that arrive during the first call wait until init is done. Nothing that init calls may
// come back here.
void ensureInit() { std::call_once(g_initOnce, init); }

t_itm_clocksource *sourceNamed(t_symbol *name, bool create) {
  if (!g_sources || !name) return nullptr;
  t_object *found = nullptr;
  if (hashtab_lookup(g_sources, name, &found) == KERR_NONE && found)
    return reinterpret_cast<t_itm_clocksource *>(found);
  return create ? newSource(name, false) : nullptr;
}

// Null, the empty symbol and the bracketed default all count as no name given.
bool isEmptyName(t_symbol *s) { return !s || s == ps_ || s == ps_bracket_default; }

// The table gives one transport of the name; if that one runs on another scheduler, its chain is
// searched. Returns null when the name is unknown or has no transport on s.
t_itm *findForScheduler(t_symbol *name, t_scheduler *s) {
  t_object *entry = nullptr;
  if (hashtab_lookup(g_transports, name, &entry) != KERR_NONE || !entry) return nullptr;
  auto *first = reinterpret_cast<t_itm *>(entry);
  if (first->sched == s) return first;
  void *found = nullptr;
  linklist_findfirst(first->chain, &found,
                     +[](void *a, void *b) -> long { return static_cast<t_itm *>(a)->sched == b; }, s);
  return static_cast<t_itm *>(found);
}

}  // namespace

namespace zel::itm {

bool isInternal(const t_itm *t) { return t->source == g_internal; }

// The preset 0 catches a source that writes nothing, so the result is above zero and callers may
// divide by it.
double sourceTempo(t_itm *t) {
  double tempo = 0;
  t->source->gettempo(t->source, t, &tempo);
  return tempo > 0 ? tempo : kDefaultTempo;
}

double sourceSampleRate(t_itm *t) {
  double sr = 0;
  t->source->getsamplerate(t->source, t, &sr);
  return sr > 0 ? sr : kDefaultSampleRate;
}

// The time of the transport's own scheduler, not of the scheduler that happens to be calling.
double logicalNow(t_itm *t) {
  double now = 0;
  scheduler_gettime(t->sched, &now);
  return now;
}

// While an event of this transport is being run, the position is that event's tick and not the
// clock's, so code called from the event sees the tick it was run for. Contexts of other kinds and
// of other transports are skipped.
double currentTicks(t_itm *t) {
  for (t_eventcontext *r = eventcontext_get(); r; r = r->ec_previous) {
    if (r->ec_class != EVENTCONTEXT_CLASS_TRANSPORT || r->ec_object != &t->ob) continue;
    // An eventtick of 0 counts as not set; the search then stops at this context and the source is
    // asked.
    if (t->eventtick != 0) return t->eventtick;
    break;
  }
  double ticks = 0;
  t->source->getticks(t->source, t, &ticks);
  return ticks;
}

void updateTickRate(t_itm *t) {
  // At tempo 120 and resolution 480 this is 57600 ticks a minute, so 0.96 ticks per ms and about
  // 1.04 ms per tick. Neither factor can be zero, as sourceTempo and itm_setresolution keep them
  // positive.
  double perQuarter = sourceTempo(t) * itm_getresolution();
  t->ticksperms = perQuarter / 60000.0;
  t->mspertick = 60000.0 / perQuarter;
}

bool setTempo(t_itm *t, double tempo) {
  if (tempo <= 0) {
    object_error(&t->ob, "cannot set master clock tempo negative or zero");
    return false;
  }
  // Compares with the last tempo set here, not with what the source reports, so repeating a value
  // does no work.
  if (tempo == t->lastsettempo) return true;
  if (isInternal(t)) t->tempo = tempo;
  // internalTicks applies ticksperms to all the time since the anchor. Going from 120 to 60 a
  // second after the anchor would turn 960 ticks into 480, so itm_sync runs while the old rate is
  // still in place.
  itm_sync(t);
  updateTickRate(t);
  if (itm_getstate(t)) repoke(t);
  t->lastsettempo = tempo;
  return true;
}

// Unlike itm_getglobal this does not start initialisation; it gives null until init has published
// the transport.
t_itm *globalIfMade() { return g_global.load(std::memory_order_acquire); }

}  // namespace zel::itm

extern "C" {

void itm_initclass(void) { ensureInit(); }

// Creates without looking for a transport of the same name and scheduler; itm_getnamed does that
// look-up. No reference is taken for the caller.
t_itm *itm_new(t_symbol *name, t_scheduler *s, t_symbol *sourcename) {
  ensureInit();
  return newTransport(name, s, sourcename);
}

}  // extern "C"

namespace {

// Expects the tables to exist and leaves ensureInit to its callers, since init itself uses it. A
// null scheduler means the global one.
t_itm *newTransport(t_symbol *name, t_scheduler *s, t_symbol *sourcename) {
  if (!g_itmClass || !name) return nullptr;
  auto *t = static_cast<t_itm *>(object_alloc(g_itmClass));
  if (!t) return nullptr;
  t->name = name;
  t->sched = s ? s : scheduler_getglobal();
  t->regular = linklist_new();
  t->permanent = linklist_new();
  t->eventlists = hashtab_new(0);
  t->sync = static_cast<t_plugsync_info *>(sysmem_newptrclear(sizeof(t_plugsync_info)));
  t->tickclock = clock_new_withscheduler(t, asMethod(zel::itm::tick), t->sched);
  t->permclock = clock_new_withscheduler(t, asMethod(zel::itm::permtick), t->sched);
  t_object *entry = nullptr;
  bool joins = hashtab_lookup(g_transports, name, &entry) == KERR_NONE && entry;
  // A later transport of the name shares the first one's chain, so each of them reaches the whole
  // set.
  t->chain = joins ? reinterpret_cast<t_itm *>(entry)->chain : linklist_new();
  if (!t->regular || !t->permanent || !t->eventlists || !t->sync || !t->tickclock || !t->permclock ||
      !t->chain) {
    // A chain made here is disposed of, but a shared one belongs to the transports already on it.
    // Clearing the pointer keeps itmFree, run by freeobject, away from either.
    if (!joins) linklist_chuck(t->chain);
    t->chain = nullptr;
    freeobject(&t->ob);
    return nullptr;
  }
  linklist_flags(t->regular, ownflag_reference);
  linklist_flags(t->permanent, ownflag_reference);
  linklist_flags(t->chain, ownflag_reference);
  // Stored as plain data, so the object's storage does not try to free the scheduler.
  object_obex_storeflags(t, ps_pound_S, reinterpret_cast<t_object *>(t->sched), ownflag_data);
  t->passlimit = kPassLimit;
  t->tempo = kDefaultTempo;
  t->num = 4;
  t->den = 4;
  t->currentlist = nullptr;
  t->permtarget = -1;
  // Bars and beats of a position count from 1: tick 0 reads as bar 1, beat 1.
  t->originbar = 1;
  t->originbeat = 1;
  t->lastsettempo = kDefaultTempo;
  resetSync(t->sync, t);
  bool named = !isEmptyName(sourcename) && sourcename != ps_internal;
  // A source that does not exist yet is made on the spot; if that fails, the internal one steps
  // in, so source is not null from here on.
  t->source = named ? sourceNamed(sourcename, true) : g_internal;
  if (!t->source) t->source = g_internal;
  t->sourcename = t->source->name;
  // Needs the source in place, because the tempo is asked of it.
  zel::itm::updateTickRate(t);
  // Only the first of a name is entered; the append puts it at the head of its new chain and later
  // ones behind it.
  if (!joins) hashtab_storeflags(g_transports, name, &t->ob, ownflag_reference);
  linklist_append(t->chain, t);
  object_register(zel::classes::symNobox(), nullptr, t);
  if (!zel::itm::isInternal(t)) object_attach_byptr(t, t->source);
  return t;
}

}  // namespace

extern "C" {

// An empty name falls back to the default name, and that to "internal". The default name is also
// the source of a transport created here: name "a" with default "b" gives transport "a" driven by
// source "b". The result carries no added reference.
t_itm *itm_getnamed(t_symbol *name, t_scheduler *s, t_symbol *defaultname, long create) {
  ensureInit();
  if (!g_transports) return nullptr;
  if (isEmptyName(name)) name = isEmptyName(defaultname) ? ps_internal : defaultname;
  if (!s) s = scheduler_getglobal();
  if (t_itm *t = findForScheduler(name, s)) return t;
  return create ? itm_new(name, s, defaultname) : nullptr;
}

t_itm *itm_getfromarg(t_object *owner, t_symbol *name) {
  ensureInit();
  t_scheduler *s = scheduler_getglobal();
  t_scheduler *own = scheduler_fromobject(owner);
  t_object *plug = nullptr;
  // The owner's scheduler is used only when it belongs to an object whose plug-in interface
  // reports a context of 1; otherwise the global scheduler stands.
  if (own != s && own->s_owner && !object_isnogood(own->s_owner) &&
      object_obex_lookup(own->s_owner, ps_hashpluginterface, &plug) == KERR_NONE && plug &&
      !object_isnogood(plug) && object_attr_getlong(plug, ps_plugcontext) == 1)
    s = own;
  t_symbol *deflt = nullptr;
  t_object *patcher = nullptr;
  if (!object_isnogood(owner) && object_obex_lookup(owner, ps_pound_P, &patcher) == KERR_NONE && patcher &&
      !object_isnogood(patcher))
    object_obex_lookupsym(patcher, ps_hashdefaultclocksourcename, &deflt);
  return itm_getnamed(name, s, deflt, 1);
}

t_itm *itm_getglobal(void) {
  ensureInit();
  return g_global.load(std::memory_order_acquire);
}

void itm_reference(t_itm *t) {
  if (t) ++t->refcount;
}

void itm_dereference(t_itm *t) {
  if (t && --t->refcount <= 0) freeobject(&t->ob);
}

t_symbol *itm_getname(t_itm *t) { return t ? t->name : nullptr; }

t_atom_long itm_getstate(t_itm *t) { return t ? t->source->getstate(t->source, t) : 0; }

double itm_getticks(t_itm *t) { return t ? zel::itm::currentTicks(t) : 0; }

double itm_gettempo(t_itm *t) { return t ? zel::itm::sourceTempo(t) : kDefaultTempo; }

double itm_getsr(t_itm *t) { return t ? zel::itm::sourceSampleRate(t) : kDefaultSampleRate; }

// The preset 4/4 covers a source that writes nothing, and a denominator of 0 becomes 1 so that
// callers can divide by it. With a null transport the outputs are left as they were.
void itm_gettimesignature(t_itm *t, t_atom_long *num, t_atom_long *den) {
  if (!t) return;
  t_atom_long n = 4, d = 4;
  t->source->gettimesignature(t->source, t, &n, &d);
  if (num) *num = n;
  if (den) *den = d ? d : 1;
}

double itm_gettime(void) { return clock_returntime(); }

t_itm_clocksource *itm_clocksource_getnamed(t_symbol *name, long create) {
  ensureInit();
  return sourceNamed(name, create != 0);
}

void itm_getclocksources(long *count, t_symbol ***names) {
  ensureInit();
  hashtab_getkeys(g_sources, count, names);
}

// Null, the empty symbol and the default symbol mean the internal source. If the source is
// unchanged or cannot be made, nothing happens.
void itm_clocksource_assign(t_itm *t, t_symbol *name) {
  if (!t) return;
  bool deflt = !name || name == ps_ || name == ps_default;
  t_itm_clocksource *src = deflt ? g_internal : itm_clocksource_getnamed(name, 1);
  if (!src || src == t->source) return;
  // Has to be read before the switch: the two sources may stand at different ticks, and itm_seek
  // is given the jump from the old position to the new one.
  double from = zel::itm::currentTicks(t);
  if (!zel::itm::isInternal(t)) object_detach_byptr(t, t->source);
  t->source = src;
  t->sourcename = src->name;
  if (!zel::itm::isInternal(t)) object_attach_byptr(t, src);
  object_attr_setfloat(t, ps_tempo, zel::itm::sourceTempo(t));
  double to = zel::itm::currentTicks(t);
  itm_seek(t, from, to);
  // Still needed after the tempo was set, since setTempo returns early when the value equals the
  // last one set and then leaves the rate alone.
  zel::itm::updateTickRate(t);
}

// Refills the record from its transport. resetSync also stores this function in the record as
// refresh, so a holder can update it without knowing the transport.
void itm_syncproc(t_plugsync_info *x) {
  if (!x || !x->itm) return;
  t_itm *t = x->itm;
  x->reserved = 0;
  x->reserved2[0] = x->reserved2[1] = 0;
  x->flags = 0;
  x->state = itm_getstate(t);
  x->numerator = t->num;
  x->denominator = t->den;
  // Length of a beat in quarter notes: 1 in 4/4, 0.5 in 6/8.
  x->beatlength = (float)(4.0 / (double)(t->den ? t->den : 1));
  double ticks = zel::itm::currentTicks(t);
  zel::itm::Bbu b = zel::itm::ticksToBbu(zel::itm::meterOf(t), ticks, true);
  x->bar = b.bars;
  x->beat = b.beats;
  x->beatfraction = b.units / itm_getresolution();
  x->position = ticks / itm_getresolution();
  x->flags |= 0x1E;
  x->tempo = zel::itm::sourceTempo(t);
  double sr = 0;
  t->source->getsamplerate(t->source, t, &sr);
  // At 120 and 44100 Hz this is 22050 samples. The tempo comes from sourceTempo, so it is not
  // zero.
  x->samplesperquarter = (sr > 0 ? 60.0 * sr : 60.0 * kDefaultSampleRate) / x->tempo;
}

// Only fills in the event; no transport is involved yet. Returns null if the class or the
// allocation is missing.
t_itmclock *itmclock_new(t_object *owner, void *value, method fn, void *stored, long permanent) {
  ensureInit();
  auto *e = g_eventClass ? static_cast<t_itmclock *>(object_alloc(g_eventClass)) : nullptr;
  if (!e) return nullptr;
  e->fn = fn;
  e->stored = stored;
  e->owner = owner;
  e->permanent = permanent;
  e->value = value;
  return e;
}

}  // extern "C"
