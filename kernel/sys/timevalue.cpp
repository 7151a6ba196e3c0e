// Time values and their owner's interface: creation and freeing, setting a
// value from atoms (every setter parses through the time grammar; atoms
// that are not a time change nothing), the ticks and milliseconds of a
// value, the positive minimum, listening and the notifications a value
// hears from its transport.

#include <cmath>
#include <cstring>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/timevalue_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

using zel::asMethod;

// Atoms a unit is parsed after at most; the positive minimum's capacity.
constexpr long kMaxSetAtoms = 63;
constexpr long kMaxMinimumAtoms = 64;

t_class *g_timeClass = nullptr;
t_class *g_interfaceClass = nullptr;

const zel::itm::Units &units() { return zel::itm::units(); }

// Compares two times given as (ms, ticks, unit): 1, 0 or -1.
int compareTimes(t_itm *t, double ms1, double ticks1, t_symbol *u1, double ms2, double ticks2, t_symbol *u2) {
  // Times in like units compare directly; in a mixed pair the second is converted into the first's
  // measure, using the transport. With 500 ms against ticks that currently last 400 ms, a is 500,
  // b is 400 and the result is 1.
  bool f1 = itm_isunitfixed(u1) != 0, f2 = itm_isunitfixed(u2) != 0;
  double a, b;
  if (f1 && f2) {
    a = ms1, b = ms2;
  } else if (!f1 && !f2) {
    a = ticks1, b = ticks2;
  } else if (f1) {
    a = ms1, b = itm_tickstoms(t, ticks2);
  } else {
    a = ticks1, b = itm_mstoticks(t, ms2);
  }
  return a > b ? 1 : a < b ? -1 : 0;
}

void freeMinimum(t_timeobject *x) {
  sysmem_freeptr(x->minatoms);
  x->minatoms = nullptr;
  x->mincount = 0;
}

void *timeFree(t_timeobject *x) {
  t_itm_interface *iface = zel::timevalue::interfaceOf(x->owner);
  if (iface) {
    if (x->attrname) {
      t_object *found = nullptr;
      // The entry goes only if it still points here: another value stored under the same name must
      // stay findable by time_getnamed.
      if (hashtab_lookup(iface->values, x->attrname, &found) == KERR_NONE && found == &x->ob)
        hashtab_chuckkey(iface->values, x->attrname);
    }
    if (x->attached && iface->itm) object_detach_byptr(x, iface->itm);
  }
  if (t_itm *g = itm_getglobal()) object_detach_byptr(x, g);
  if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
  if (x->event) freeobject(reinterpret_cast<t_object *>(x->event));
  freeMinimum(x);
  return nullptr;
}

// The table holds its values by reference only, so they outlive it; the transport reference taken
// in itm_interface_new or moveValues is given back here.
void *interfaceFree(t_itm_interface *x) {
  hashtab_chuck(x->values);
  if (x->itm) itm_dereference(x->itm);
  return nullptr;
}

void *timeGetOwner(t_timeobject *x) { return time_getowner(x); }

void *timeNotify(t_timeobject *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg == ps_attr_modified) {
    auto *attr = static_cast<t_attribute *>(data);
    // A new tempo leaves the ticks of a tempo-relative value alone but changes their length in ms,
    // which is what the listen attribute shows.
    if (attr && !object_isnogood(attr) && attr->name == ps_tempo && x->listen) zel::timevalue::setListen(x);
  } else if (msg == ps_timesigchanged) {
    zel::timevalue::signatureChanged(x);
  } else if (msg == ps_schedresumed) {
    // time_schedule_limit returns at once while `pending` is set, so clearing it lets limited
    // scheduling start again without a time_tick.
    x->pending = 0;
  }
  return nullptr;
}

// Copies the stored atoms into the caller's array, so minatoms itself is not handed out; with no
// minimum the answer is a single 0.
t_zel_err minimumGet(t_timeobject *x, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  long need = x->mincount > 0 ? x->mincount : 1;
  if (atom_alloc_array(need, count, atoms, nullptr) != KERR_NONE) return -4;
  if (x->mincount > 0)
    std::memcpy(*atoms, x->minatoms, sizeof(t_atom) * (size_t)x->mincount);
  else
    atom_setfloat(*atoms, 0);
  return KERR_NONE;
}

// Stores the atoms, not the parsed time: parseInto parses them again at each set, so a minimum in
// a tempo-relative unit is judged at the tempo of that moment. A time of 0 or less, such as 0 ms,
// removes the minimum; atoms that are not a time leave it as it was.
t_zel_err minimumSet(t_timeobject *x, t_object *, long count, t_atom *atoms) {
  if (count <= 0 || !atoms || !(x->flags & time_flag_positiveminimum)) return -1;
  t_itm *t = time_getitm(x);
  if (!t) return -1;
  double ticks = 0, ms = 0;
  t_symbol *unit = x->unit;
  t_atom_long bbu[3] = {0, 0, 0};
  char bbuset = 0;
  if (itm_parse(t, count, atoms, x->flags, &ticks, &ms, &unit, bbu, &bbuset) != 0) return -1;
  bool positive = itm_isunitfixed(unit) ? ms > 0 : ticks > 0;
  if (!positive) {
    freeMinimum(x);
    return KERR_NONE;
  }
  if (count > kMaxMinimumAtoms) count = kMaxMinimumAtoms;
  // The copy is made before the old minimum goes, so a failed allocation leaves the old one in
  // force.
  auto *copy = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * count));
  if (!copy) return -1;
  std::memcpy(copy, atoms, sizeof(t_atom) * (size_t)count);
  freeMinimum(x);
  x->minatoms = copy;
  x->mincount = count;
  // Set the current value again so that the minimum takes effect.
  t_atom current[5];
  long n = 5;
  t_atom *out = current;
  itm_format(t, x->flags, x->unit, &n, &out, x->ms, time_getticks(x));
  time_setvalue(x, nullptr, n, out);
  return KERR_NONE;
}

}  // namespace

namespace zel::timevalue {

// Does nothing until time_listen has named an attribute. The owner's attribute receives ms
// whatever unit the value is in.
void setListen(t_timeobject *x) {
  if (x->listen && !object_isnogood(x->owner)) object_attr_setfloat(x->owner, x->listen, time_getms(x));
}

void initClasses() {
  g_timeClass = zel::sched::kernelClass("time", asMethod(timeFree), sizeof(t_timeobject), false);
  if (g_timeClass) {
    class_addmethod(g_timeClass, asMethod(timeGetOwner), "getowner", atomtype_cant, 0);
    class_addmethod(g_timeClass, asMethod(timeNotify), "notify", atomtype_cant, 0);
    class_addattr(g_timeClass, attr_offset_array_new("positiveminimum", ps_atom, kMaxMinimumAtoms, 0,
                                                     asMethod(minimumGet), asMethod(minimumSet), 0,
                                                     (long)offsetof(t_timeobject, minatoms)));
  }
  g_interfaceClass = zel::sched::kernelClass("itm_interface", asMethod(interfaceFree), sizeof(t_itm_interface));
}

bool isTimeValue(void *x) {
  return x && g_timeClass && !object_isnogood(x) && object_class(x) == g_timeClass;
}

// Looks the interface up in the owner on each call, so a value whose owner is gone gets null
// instead of a stale pointer. The class test guards the cast, since the owner could hold another
// kind of object under ps_time.
t_itm_interface *interfaceOf(t_object *owner) {
  if (!owner || object_isnogood(owner)) return nullptr;
  t_object *found = nullptr;
  if (object_obex_lookup(owner, ps_time, &found) != KERR_NONE || !found || object_isnogood(found))
    return nullptr;
  return object_class(found) == g_interfaceClass ? reinterpret_cast<t_itm_interface *>(found) : nullptr;
}

// Parses atoms into the value; false (nothing changed) when they are not a
// time or fall below the positive minimum.
bool parseInto(t_timeobject *x, long count, t_atom *atoms) {
  t_itm *t = time_getitm(x);
  // Parsing works on locals seeded from the current value, and they are written back only after
  // the last check; that keeps a refused set from leaving a half-changed value.
  double ticks = time_getticks(x), ms = x->ms;
  t_symbol *unit = x->unit;
  t_atom_long bbu[3] = {x->bbu[0], x->bbu[1], x->bbu[2]};
  char bbuset = 0;
  if (itm_parse(t, count, atoms, x->flags, &ticks, &ms, &unit, bbu, &bbuset) != 0) return false;
  if (x->flags & time_flag_positiveminimum) {
    if (ticks < 0 && ms < 0) return false;
    if (x->mincount > 0) {
      double mticks = 0, mms = 0;
      t_symbol *munit = x->unit;
      t_atom_long mbbu[3] = {0, 0, 0};
      char mset = 0;
      if (itm_parse(t, x->mincount, x->minatoms, x->flags, &mticks, &mms, &munit, mbbu, &mset) == 0) {
        // A time equal to the minimum passes: with a minimum of 10 ms, 10 ms is taken and 9 ms
        // refused. A minimum that does not parse is ignored.
        if (compareTimes(t, ms, ticks, unit, mms, mticks, munit) < 0) return false;
      }
    }
  }
  x->ticks = ticks;
  x->ms = ms;
  x->unit = unit;
  for (int i = 0; i < 3; ++i) x->bbu[i] = bbu[i];
  if (itm_isunitfixed(unit)) {
    // time_schedule and the other scheduling calls choose between clock and transport by this
    // flag, not by the unit, so the two must change together.
    x->flags |= time_flag_fixedunit;
    // Keeps the sample count, 441 for 10 ms at 44100 Hz. time_getms works ms out from it again, so
    // the value stays the same number of samples if the rate changes.
    if (unit == units().samples) x->samples = x->ms * itm_getsr(t) * 0.001;
  } else {
    x->flags &= ~(t_atom_long)time_flag_fixedunit;
  }
  if (bbuset)
    x->flags |= time_flag_bbuset;
  else
    x->flags &= ~(t_atom_long)time_flag_bbuset;
  return true;
}

// Reschedules a permanent value after a change (asking the owner first
// when the value says so).
void rescheduleIfPermanent(t_timeobject *x) {
  if (!(x->flags & time_flag_permanent)) return;
  if (x->flags & time_flag_askschedule) {
    // The owner can veto: a zero answer to ps_canschedule ends the matter before anything is
    // rescheduled.
    if (object_isnogood(x->owner) || !object_method(x->owner, ps_canschedule, x->attrname)) return;
  }
  time_schedule(x, nullptr);
}

void afterSet(t_timeobject *x) {
  rescheduleIfPermanent(x);
  setListen(x);
}

void signatureChanged(void *value) {
  auto *x = static_cast<t_timeobject *>(value);
  if (!(x->flags & time_flag_bbuset)) return;
  t_itm *t = time_getitm(x);
  if (!t) return;
  bool position = x->flags & time_flag_position;
  if (position) {
    zel::itm::Bbu now = zel::itm::ticksToBbu(zel::itm::meterOf(t), zel::itm::currentTicks(t), true);
    // Bars decide first, then beats, then units. A value at 3 1 0 against a transport at 2 4 100
    // gives 1 on the bars alone and is recomputed.
    int cmp = now.bars != x->bbu[0] ? (x->bbu[0] > now.bars ? 1 : -1)
              : now.beats != x->bbu[1] ? (x->bbu[1] > now.beats ? 1 : -1)
              : (double)x->bbu[2] > now.units ? 1 : (double)x->bbu[2] < now.units ? -1 : 0;
    if (cmp < 0) return;  // already past
  }
  // The bbu record stays as it was set and the ticks are worked out from it anew, since a bar may
  // now hold a different number of them.
  x->ticks = zel::itm::bbuRecordTicks(t, x->bbu, position);
  x->ms = itm_tickstoms(t, x->ticks);
  if (x->flags & time_flag_fixedunit)
    setListen(x);
  else
    rescheduleIfPermanent(x);
}

}  // namespace zel::timevalue

extern "C" {

void time_initclass(void) { itm_initclass(); }

t_itm_interface *itm_interface_new(t_object *owner, t_symbol *transportname) {
  itm_initclass();
  if (!g_interfaceClass) return nullptr;
  auto *x = static_cast<t_itm_interface *>(object_alloc(g_interfaceClass));
  if (!x) return nullptr;
  x->values = hashtab_new(0);
  if (!x->values) {
    freeobject(&x->ob);
    return nullptr;
  }
  hashtab_flags(x->values, ownflag_reference);
  x->itm = itm_getfromarg(owner, transportname ? transportname : ps_);
  itm_reference(x->itm);
  return x;
}

t_timeobject *time_new(t_object *owner, t_symbol *attrname, method callback, long flags) {
  return time_new_custom(owner, attrname, callback, flags, owner);
}

t_timeobject *time_new_custom(t_object *owner, t_symbol *attrname, method callback, long flags,
                              t_object *callbackowner) {
  itm_initclass();
  if (!g_timeClass) return nullptr;
  auto *x = static_cast<t_timeobject *>(object_alloc(g_timeClass));
  if (!x) return nullptr;
  x->owner = owner;
  t_itm_interface *iface = zel::timevalue::interfaceOf(owner);
  // The owner's first value creates the interface and stores it in the owner; later values find it
  // there, so all of them follow one transport.
  if (!iface && owner && !object_isnogood(owner)) {
    iface = itm_interface_new(owner, ps_);
    if (iface) object_obex_store(owner, ps_time, &iface->ob);
  }
  if (iface && attrname) hashtab_storeflags(iface->values, attrname, &x->ob, ownflag_reference);
  if (t_itm *g = itm_getglobal()) object_attach_byptr(x, g);
  t_scheduler *s = scheduler_fromobject(owner);
  if (s != scheduler_getglobal()) object_obex_storeflags(x, ps_pound_S, reinterpret_cast<t_object *>(s), ownflag_data);
  x->unit = (flags & time_flag_ticksonly) ? units().ticks : units().ms;
  // Must be set before the clock and event are made: if that fails, timeFree needs the name to
  // take the value out of the table again.
  x->attrname = attrname;
  x->flags = flags;
  x->callback = callback;
  x->eventlist = ps_;
  x->setclockname = ps_;
  x->callbackowner = callbackowner;
  if (flags & time_flag_clock) {
    // With time_flag_owntick the clock and the event call time_tick, which passes on the defer
    // setting and clears `pending`. Without it they call the callback directly and bypass both, so
    // limited scheduling relies on this flag.
    bool own = flags & time_flag_owntick;
    x->clock = own ? clock_new(x, asMethod(time_tick)) : clock_new(owner, callback);
    auto eventTick = +[](t_timeobject *tv, void *, void *) { time_tick(tv); };
    x->event = own ? itmclock_new(&x->ob, x, asMethod(eventTick), nullptr, flags & time_flag_permanent)
                   : itmclock_new(owner, x, callback, nullptr, flags & time_flag_permanent);
    // freeobject runs timeFree, which releases whichever of the two was made and undoes the table
    // entry and the attachment.
    if (!x->clock || !x->event) {
      freeobject(&x->ob);
      return nullptr;
    }
  }
  return x;
}

t_timeobject *time_getnamed(t_object *owner, t_symbol *attrname) {
  t_itm_interface *iface = zel::timevalue::interfaceOf(owner);
  t_object *found = nullptr;
  if (!iface || !attrname || hashtab_lookup(iface->values, attrname, &found) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_timeobject *>(found);
}

t_itm *time_getitm(t_timeobject *t) {
  if (!t) return nullptr;
  // Goes through the interface each time, so once moveValues has switched it every value of the
  // owner sees the new transport.
  t_itm_interface *iface = zel::timevalue::interfaceOf(t->owner);
  return iface ? iface->itm : nullptr;
}

t_object *time_getowner(t_timeobject *t) { return t ? t->callbackowner : nullptr; }

void time_setvalue(t_timeobject *t, t_symbol *unit, long count, t_atom *atoms) {
  if (!t || !zel::timevalue::interfaceOf(t->owner)) return;
  if (unit && unit != units().list) {
    t_atom withUnit[kMaxSetAtoms + 1];
    // The unit goes in as the last atom, so 500 with the unit ms parses like the list 500 ms. The
    // cap of 63 leaves the 64th slot of withUnit for it; atoms beyond the cap are cut off.
    long n = count < kMaxSetAtoms ? count : kMaxSetAtoms;
    if (n < 0) n = 0;
    if (n) std::memcpy(withUnit, atoms, sizeof(t_atom) * (size_t)n);
    atom_setsym(&withUnit[n], unit);
    if (!zel::timevalue::parseInto(t, n + 1, withUnit)) return;
  } else if (!zel::timevalue::parseInto(t, count, atoms)) {
    return;
  }
  zel::timevalue::afterSet(t);
  if (!object_isnogood(t->owner) && t->attrname) object_attr_touch(t->owner, t->attrname);
}

// Writes the ticks alone: no minimum check, rescheduling or listen update. Setting 0 sends
// time_getticks back to the bbu record for a bars.beats.units value.
void time_setticks(t_timeobject *t, double ticks) {
  if (t) t->ticks = ticks;
}

double time_getticks(t_timeobject *t) {
  if (!t) return 0;
  if (t->ticks != 0) return t->ticks;
  if (t->unit == units().bbu || t->unit == units().barsbeatsunits) {
    t_itm *itm = time_getitm(t);
    return zel::itm::bbuRecordTicks(itm, t->bbu, (t->flags & time_flag_position) != 0);
  }
  return 0;
}

double time_getms(t_timeobject *t) {
  if (!t) return 0;
  t_itm *itm = time_getitm(t);
  // For a value in samples the sample count is the master figure, so `ms` is refreshed from it
  // first. Tempo-relative values are converted on each call and not stored, as a tempo change
  // would make a stored result stale.
  if (itm_isunitfixed(t->unit)) {
    if (t->unit == units().samples) t->ms = itm_sampstoms(itm, t->samples);
    return t->ms;
  }
  return itm_tickstoms(itm, time_getticks(t));
}

void time_listen(t_timeobject *t, t_symbol *attrname) {
  if (!t || !attrname) return;
  t_itm *itm = time_getitm(t);
  if (!itm) return;
  t->listen = attrname;
  if (!t->attached) {
    // time_new_custom has already attached the value to the global transport, so only another one
    // needs attaching; `attached` keeps a second call from doing it again.
    if (itm != itm_getglobal()) object_attach_byptr(t, itm);
    t->attached = 1;
  }
  zel::timevalue::setListen(t);
}

void time_enable_attributes(t_timeobject *t) {
  if (!t || object_isnogood(t->owner)) return;
  long fixed = time_isfixedunit(t);
  // time_schedule runs fixed units off a clock and uses neither the grid nor the transport, so
  // both attributes are switched off for them.
  object_attr_setdisabled(t->owner, ps_quantize, fixed);
  object_attr_setdisabled(t->owner, ps_transport, fixed);
}

long time_isfixedunit(t_timeobject *t) { return t && (t->flags & time_flag_fixedunit) ? 1 : 0; }

}  // extern "C"
