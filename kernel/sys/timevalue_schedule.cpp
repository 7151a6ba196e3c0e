// Scheduling a time value's callback: fixed units delay the value's clock
// (through its setclock when one is named), tempo-relative units install
// its event on the owner's transport, so the event moves with the music.
// Limited scheduling calls back at most once per interval; only time_tick
// (or "schedresumed") clears its pending state.

#include <cmath>

#include "kernel/core/object_method_internal.h"
#include "kernel/sys/clock_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/setclock_internal.h"
#include "kernel/sys/timevalue_internal.h"
#include "zel/object.h"

namespace {

t_setclock *setclockOf(t_timeobject *x) { return zel::setclock::named(x->setclockname); }

void delayClock(t_timeobject *x, double delay) {
  // A value made without time_flag_clock has no clock, and the request is then dropped.
  if (x->clock) setclock_fdelay(setclockOf(x), x->clock, delay);
}

void callBack(t_timeobject *x) {
  if (x->callback) zel::invoke(x->callback, x->callbackowner, (void *)(t_ptr_int)x->defer, x);
}

double quantumOf(t_timeobject *q) { return q ? std::trunc(time_getticks(q)) : 0; }

// Quantizing a delay d to the grid g at the transport's position.
double quantize(double d, double g, double now) {
  if (g == 0) return d;
  double x = now + d;
  double h = x / g;
  double n = std::trunc(h);
  double frac = h - n;
  // On a grid of 480 at tick 1000, a delay of 200 aims at 1200, or 2.5 steps; 0.5 is over 0.49, so
  // n is 3, e is 240 and the delay becomes 440, landing on 1440. A grid longer than the delay
  // rounds up as well, since the grid line before may already have passed: a delay of 100 aims at
  // 1100 and lands on 1440, not on 960.
  if (frac > 0.49 || (frac > 0 && g > d)) n += 1;
  double e = g * n - x;
  return d + e < 0 ? d - e : d + e;
}

void install(t_timeobject *x, t_itm *t, double tick) {
  if (x->event && t) itmclock_set(x->event, t, nullptr, tick);
}

}  // namespace

extern "C" {

double time_calcquantize(t_timeobject *t, t_itm *itm, t_timeobject *q) {
  if (!t) return 0;
  double d = time_getticks(t);
  double g = q ? time_getticks(q) : 0;
  if (g == 0 || !itm) return d;
  return quantize(d, g, itm_getticks(itm));
}

void time_schedule(t_timeobject *t, t_timeobject *q) {
  if (!t) return;
  if (time_isfixedunit(t)) {
    delayClock(t, time_getms(t));
    return;
  }
  t_itm *itm = time_getitm(t);
  if (!itm || !t->event) return;
  // A permanent position is an absolute place on the transport, so its ticks are installed as they
  // are; other values count from the current tick.
  if ((t->flags & time_flag_position) && (t->flags & time_flag_permanent)) {
    install(t, itm, time_getticks(t));
    return;
  }
  double delay = q ? time_calcquantize(t, itm, q) : time_getticks(t);
  t->event->quantum = (t_atom_long)quantumOf(q);
  install(t, itm, itm_getticks(itm) + delay);
}

void time_now(t_timeobject *t, t_timeobject *q) {
  if (!t) return;
  if (time_isfixedunit(t)) {
    delayClock(t, 0);
    return;
  }
  t_itm *itm = time_getitm(t);
  if (!itm || !t->event) return;
  if ((t->flags & time_flag_position) && (t->flags & time_flag_permanent)) {
    install(t, itm, 0);
    return;
  }
  double delay = q ? quantize(0, time_getticks(q), itm_getticks(itm)) : 0;
  t->event->quantum = q ? (t_atom_long)std::trunc(q->ticks) : 0;
  install(t, itm, itm_getticks(itm) + delay);
}

void time_stop(t_timeobject *t) {
  if (!t) return;
  // Both: the unit may have changed since the value was scheduled.
  if (t->clock) setclock_unset(setclockOf(t), t->clock);
  if (t->event) itmclock_unset(t->event);
}

void time_schedule_limit(t_timeobject *t, t_timeobject *q) {
  if (!t || t->pending) return;
  if (time_isfixedunit(t)) {
    double now = 0;
    object_getftime(&t->ob, &now);
    // With an interval of 500 ms, a call at 1000 runs at once and sets nextallowed to 1500; one at
    // 1200 sets the clock for 300 ms, and further calls return at once until `pending` is cleared.
    if (now < t->nextallowed) {
      t->pending = 1;
      delayClock(t, t->nextallowed - now);
      return;
    }
    t->nextallowed = now + time_getms(t);
    callBack(t);
    t->pending = 0;
    return;
  }
  t_itm *itm = time_getitm(t);
  if (!itm) return;
  double now = itm_getticks(itm);
  double d = q ? time_calcquantize(t, itm, q) : time_getticks(t);
  t->quantize = q;
  // With nextallowed at 2000 and d at 480, a position below 1420 counts as a jump back, and the
  // callback then runs at once.
  if (now < t->nextallowed - 100 - d) t->nextallowed = now;  // the transport went back
  if (now >= t->nextallowed) {
    callBack(t);
    t->pending = 0;
    t->nextallowed = now + d;
    return;
  }
  t->pending = 1;
  if (!t->event) return;
  t->event->quantum = (t_atom_long)quantumOf(q);
  install(t, itm, t->nextallowed);
}

void time_tick(t_timeobject *t) {
  if (!t) return;
  // Read before the callback and the reset below, since only a tick that time_schedule_limit had
  // queued starts a new interval.
  bool wasPending = t->pending;
  callBack(t);
  t->pending = 0;
  if (!wasPending) return;
  if (time_isfixedunit(t)) {
    double now = 0;
    object_getftime(&t->ob, &now);
    t->nextallowed = now + time_getms(t);
    return;
  }
  t_itm *itm = time_getitm(t);
  if (!itm) return;
  double d = t->quantize ? time_calcquantize(t, itm, t->quantize) : time_getticks(t);
  t->nextallowed = itm_getticks(itm) + d;
}

void time_getphase(t_timeobject *t, double *phase, double *increment, double *ticks) {
  if (!t) return;
  if (time_isfixedunit(t)) {
    if (phase) *phase = 0;
    return;
  }
  t_itm *itm = time_getitm(t);
  double now = itm ? itm_getticks(itm) : 0;
  if (ticks) *ticks = now;
  double p = time_getticks(t);
  // At tick 1200 with a period of 480 the phase is 240 / 480, or 0.5.
  if (phase) *phase = p != 0 ? std::fmod(now, p) / p : 0;
  if (!increment) return;
  if (itm && itm_getstate(itm) && p != 0) {
    // At tempo 120 and a resolution of 480 there are 0.96 ticks per ms, so 480 ticks last 500 ms,
    // and at 48000 Hz the increment is 1/24000 per sample.
    double period = p / (itm_gettempo(itm) * itm_getresolution() / 60000.0);
    *increment = 1.0 / (std::trunc(itm_getsr(itm)) * period / 1000.0);
  } else {
    *increment = 0;
  }
}

void time_setclock(t_timeobject *t, t_symbol *name) {
  if (!t || !name) return;
  // The time left is carried over, as the two clocks may read differently: due at 1500 with 1200
  // now leaves 300 on the new one. A negative figure means there is nothing to restart.
  double remaining = -1;
  // Looked up before setclockname changes, because the running clock must be unset on the setclock
  // that holds it.
  t_setclock *old = setclockOf(t);
  if (t->clock && clock_isset_nolock(t->clock)) {
    double now = 0;
    if (old)
      setclock_getftime(old, &now);
    else
      now = zel::sched::clockNow(t->clock->c_sched);
    remaining = t->clock->c_due - now;
    setclock_unset(old, t->clock);
  }
  t->setclockname = name;
  if (remaining >= 0) delayClock(t, remaining);
}

}  // extern "C"
