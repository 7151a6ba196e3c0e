// Clocks: setting, moving and unsetting under the list owner's mutex, and
// the reads of the current time that clock users make. A list stays sorted
// by due time; a clock goes after every clock due at or before it, so clocks
// of equal times fire in the order they were set. Setting a clock that
// changes the global list's first due time wakes the timer thread, under
// the same mutex the timer waits with, so no change is missed.

#include "kernel/sys/clock_internal.h"

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sched_internal.h"
#include "zel/eventcontext.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/systimer.h"

namespace {

using zel::asMethod;
using zel::sched::listMutex;
using zel::sys::MutexHold;
using zel::sched::listOwner;

void *clockFree(t_clock *c) {
  clock_unset(c);
  if (c->c_qelem) qelem_free(c->c_qelem);
  c->c_qelem = nullptr;
  return nullptr;
}

t_class *clockClass() {
  static t_class *const c = [] {
    t_class *k = zel::sched::kernelClass("clock", asMethod(clockFree), sizeof(t_clock));
    if (k) ps_clock_setowner->s_thing = reinterpret_cast<t_object *>(asMethod(clock_setowner));
    return k;
  }();
  return c;
}

// The set step of every clock_*set and clock_*delay form.
void setClock(t_clock *c, double time, double offset) {
  if (!c) return;
  double due = time + offset;
  if (!(due < zel::clock::kLatestTime)) return;  // also refuses NaN
  t_scheduler *owner = listOwner(c->c_sched);
  MutexHold hold(listMutex(owner));
  if (c->c_slot) zel::clock::unlinkNolock(c);
  if (c->c_qelem) qelem_unset(c->c_qelem);
  bool firstMoved = zel::clock::insertNolock(owner, c, due, time);
  if (firstMoved && owner == zel::sched::global()) systimer_signal();
}

}  // namespace

namespace zel::clock {

bool unlinkNolock(t_clock *c) {
  t_clock **link = c->c_slot;
  c->c_slot = nullptr;
  if (!link) return false;
  for (; *link; link = &(*link)->c_next) {
    if (*link != c) continue;
    *link = c->c_next;
    c->c_next = nullptr;
    return true;
  }
  return false;
}

bool insertNolock(t_scheduler *owner, t_clock *c, double due, double logical) {
  t_clock **link = &owner->s_first;
  while (*link && (*link)->c_due <= due) link = &(*link)->c_next;
  c->c_next = *link;
  *link = c;
  c->c_slot = &owner->s_first;
  c->c_due = due;
  c->c_logical = logical;
  // Equal times go after those set before, so the clock is first only when
  // it is due sooner than the old first, or the list was empty.
  return owner->s_first == c;
}

Firing takeFirstNolock(t_scheduler *owner) {
  Firing f;
  t_clock *c = owner->s_first;
  if (!c) return f;
  owner->s_first = c->c_next;
  c->c_next = nullptr;
  c->c_slot = nullptr;
  f.fn = c->c_fn;
  f.arg = c->c_arg;
  f.qelem = c->c_qelem;
  return f;
}

void fire(const Firing &f) {
  if (f.qelem) {
    qelem_set(f.qelem);
    return;
  }
  if (!f.fn) return;
  eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, static_cast<t_object *>(f.arg));
  zel::invoke(f.fn, f.arg);
  eventcontext_end();
}

}  // namespace zel::clock

extern "C" {

t_clock *clock_new(void *owner, method fn) {
  return clock_new_withscheduler(owner, fn, scheduler_fromobject(static_cast<t_object *>(owner)));
}

t_clock *clock_new_withscheduler(void *owner, method fn, t_scheduler *s) {
  t_class *k = clockClass();
  auto *c = static_cast<t_clock *>(k ? object_alloc(k) : nullptr);
  if (!c) return nullptr;
  c->c_arg = owner;
  c->c_fn = fn;
  c->c_sched = s ? s : zel::sched::global();
  auto *x = static_cast<t_object *>(owner);
  if (!object_isnogood(x)) {
    c->c_owner = x;
    // The mark lives in the owner's store; make the store so freeing purges.
    if (zel::obex::ensure(x)) object_obex_needsschedpurge_set(x, 1);
  }
  return c;
}

void clock_set(t_clock *c, t_atom_long time) { setClock(c, (double)time, 0.0); }

void clock_fset(t_clock *c, double time) { setClock(c, time, 0.0); }

void clock_fset2(t_clock *c, double time, double offset) { setClock(c, time, offset); }

void clock_delay(t_clock *c, t_atom_long delay) {
  if (!c) return;
  setClock(c, zel::sched::clockNow(c->c_sched) + (delay < 1 ? 0.0 : (double)delay), 0.0);
}

void clock_fdelay(t_clock *c, double delay) {
  if (!c) return;
  setClock(c, zel::sched::clockNow(c->c_sched) + delay, 0.0);
}

void clock_fdelay2(t_clock *c, double delay, double offset) {
  if (!c) return;
  setClock(c, zel::sched::clockNow(c->c_sched) + delay, offset);
}

void clock_unset(t_clock *c) {
  if (!c) return;
  MutexHold hold(listMutex(listOwner(c->c_sched)));
  if (c->c_slot) zel::clock::unlinkNolock(c);
  if (c->c_qelem) qelem_unset(c->c_qelem);
}

void clock_setowner(t_clock *c, t_object *owner) {
  if (c) c->c_owner = owner;
}

void clock_set_mainthread(t_clock *c, long flag) {
  if (!c) return;
  t_qelem *drop = nullptr;
  {
    MutexHold hold(listMutex(listOwner(c->c_sched)));
    if (flag && !c->c_qelem) {
      c->c_qelem = qelem_new(c->c_arg, c->c_fn);
    } else if (!flag) {
      drop = c->c_qelem;
      c->c_qelem = nullptr;
    }
  }
  if (drop) qelem_free(drop);
}

long clock_isset_nolock(t_clock *c) { return c && c->c_slot ? 1 : 0; }

void clock_getftime(double *time) {
  if (time) *time = zel::sched::readTime(scheduler_get(), true);
}

double clock_returntime(void) { return zel::sched::readTime(scheduler_get(), true); }

void clock_getftime_nocache(double *time) {
  if (time) *time = zel::sched::readTime(scheduler_get(), false);
}

void object_getftime(t_object *x, double *time) {
  if (time) *time = zel::sched::readTime(scheduler_fromobject(x), true);
}

}  // extern "C"
