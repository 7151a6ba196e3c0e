// Ticks: the hub's scheduler moves the automation and modulation ramps of a
// record and outputs the result no faster than the update limit, through
// the record's update-limit clock, and on the main thread through its
// deferral element when "parameter_defer" is on. The data records
// "dataclock" and "dataqelem" carry the tick flags (notify, automation) to
// the delayed and deferred outputs. Ticks allocate nothing once the clock
// and the element exist.

#include "parameters/param_object_internal.h"
#include "zel/class.h"
#include "zel/clock.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/qelem.h"
#include "zel/sched.h"
#include "zel/systhread.h"

namespace zel::parameters {
namespace {

// Moves a record's three ramps when ticked and passes the resulting value to the owner.
// param_object_tick advances the ramps, then either calls x->finisher at once or stores two flags
// in a t_paramdata, whose clock or queue element calls back later. speedlimCfn and deferQfn pick
// up those flags, and deferQfn opens a matching setting state before it calls the same finisher.
// The finishers at the end note the time in last_output and go through output, which holds
// suppress above zero meanwhile. param_data_initclasses has to run first, because dataNew
// allocates from the classes it makes.
typedef void (*DataCallback)(t_param_object *x, char *flags);

struct t_paramdata {
  t_object ob;
  t_param_object *param;
  DataCallback callback;
  // Index 0 is notify, index 1 automation. A later tick overwrites both while a callback is
  // pending, so the callback sees the newest pair.
  char flags[2];
  void *timer;  // the clock or the queue element
  bool isclock;
};

t_class *g_dataclock = nullptr;
t_class *g_dataqelem = nullptr;

void dataFire(t_paramdata *d) {
  if (d->callback) d->callback(d->param, d->flags);
}

void dataFree(t_paramdata *d) {
  // dataNew frees a half-made object whose timer is null, so there may be nothing to release here.
  if (!d->timer) return;
  if (d->isclock)
    object_free(static_cast<t_object *>(d->timer));
  else
    qelem_free(static_cast<t_qelem *>(d->timer));
  d->timer = nullptr;
}

t_paramdata *dataNew(t_class *c, t_param_object *x, DataCallback cb) {
  auto *d = static_cast<t_paramdata *>(object_alloc(c));
  if (!d) return nullptr;
  d->param = x;
  d->callback = cb;
  d->isclock = c == g_dataclock;
  if (d->isclock)
    d->timer = clock_new_withscheduler(d, asMethod(dataFire), scheduler_fromobject(&x->ob));
  else
    d->timer = qelem_new(d, asMethod(dataFire));
  if (!d->timer) {
    object_free(d);
    return nullptr;
  }
  return d;
}

double clampd(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// With a range of 0 to 100, v = 30 and m = 0.5: unipolar gives 30 * 0.75 = 22.5, bipolar moves by
// half the distance to the nearer end and gives 45, additive adds half of the half range and gives
// 55, absolute adds m itself and gives 30.5.
double modulated(const t_param_object *x) {
  double v = x->automation_value + x->parammod_value, m = x->clipmod_value, lo = x->lmin, hi = x->lmax;
  switch (x->modmode) {
    case kModUnipolar:
      return v * (0.5 + 0.5 * m) + lo * (0.5 - 0.5 * m);
    case kModBipolar: {
      double d = v <= (lo + hi) * 0.5 ? v - lo : hi - v;
      return clampd(v + d * m, lo, hi);
    }
    case kModAdditive:
      return clampd(v + (hi - lo) * 0.5 * m, lo, hi);
    case kModAbsolute:
      return clampd(v + m, lo, hi);
    default:
      return v;
  }
}

void output(t_param_object *x, double v) {
  // While suppress is above zero, param_object_tick returns at once, so a tick set off by the
  // owner's reaction cannot start a second output.
  __atomic_add_fetch(&x->suppress, 1, __ATOMIC_ACQ_REL);
  if (x->owner && x->loaded) param_object_parameter_treloval_setter(x, v);
  __atomic_sub_fetch(&x->suppress, 1, __ATOMIC_ACQ_REL);
  x->ramp_moved = 0;
}

void deferQfn(t_param_object *x, char *flags) {
  double now = 0;
  // Takes the time of the real output, not of the tick that asked for it, so last_output is right
  // for the next limit check.
  object_getftime(&x->ob, &now);
  SettingState state(x, (flags[1] ? kStateAutomation : kStateRestore) | (flags[0] ? kNotifyBit : 0));
  x->finisher(x, now);
}

void speedlimCfn(t_param_object *x, char *flags) {
  if (x->defer)
    param_object_defer_set(x, flags);
  else
    deferQfn(x, flags);
}

t_paramdata *speedlimClock(t_param_object *x) {
  if (!x->speedlim_clock) x->speedlim_clock = reinterpret_cast<t_object *>(dataNew(g_dataclock, x, speedlimCfn));
  return reinterpret_cast<t_paramdata *>(x->speedlim_clock);
}

bool advance(double *value, RampState *ramp, double now) {
  // A rate of 0 means no ramp. The result is true also for the step that ends the ramp, so its
  // last value is still output.
  if (ramp->rate == 0) return false;
  param_utils_update_value_from_rampstate(value, ramp, now);
  return true;
}

}  // namespace

void param_data_initclasses() {
  if (g_dataclock) return;
  g_dataclock = class_new("dataclock", nullptr, asMethod(dataFree), sizeof(t_paramdata), nullptr, 0);
  g_dataqelem = class_new("dataqelem", nullptr, asMethod(dataFree), sizeof(t_paramdata), nullptr, 0);
  class_register(ps_nobox, g_dataclock);
  class_register(ps_nobox, g_dataqelem);
}

void param_object_make_speedlim_clock(t_param_object *x) {
  param_data_free(x->speedlim_clock);
  x->speedlim_clock = nullptr;
  speedlimClock(x);
}

void param_data_free(t_object *data) {
  if (data) object_free(data);
}

void param_utils_set_rampstate(RampState *s, double from, double to, double now, double duration) {
  // Avoids a division by zero: from 2 to 5 in no time becomes a rate of 3 with 1 left to run.
  if (duration == 0) duration = 1;
  s->rate = to == from ? 0 : (to - from) / duration;
  s->remaining = duration;
  s->last = now;
}

void param_utils_update_value_from_rampstate(double *value, RampState *s, double now) {
  double elapsed = now - s->last, step = 0;
  if (elapsed > 0) {
    // Capping the step makes a late tick land on the target: rate 0.5 with 20 left and 50 elapsed
    // adds 10, not 25.
    step = elapsed < s->remaining ? elapsed : s->remaining;
    *value += step == 0 ? s->rate : s->rate * step;
  } else {
    *value += s->rate;
  }
  s->remaining -= step;
  s->last = now;
  if (s->remaining <= 0) s->rate = 0;
}

long param_object_tick(t_param_object *x, long force, double now) {
  if (!x->loaded || __atomic_load_n(&x->suppress, __ATOMIC_ACQUIRE) > 0) return 0;
  double elapsed = now - x->last_output;
  if ((t_atom_long)elapsed < 0) x->last_output = 0;
  t_paramdata *clock = speedlimClock(x);
  // Cancels the delayed output still waiting; if this tick is held back too, it arms the clock
  // again with its own flags.
  if (clock) clock_unset(static_cast<t_clock *>(clock->timer));
  bool ran = advance(&x->automation_value, &x->automation_ramp, now);
  // The call stands before "|| ran" so that this ramp advances even when the first one already
  // did.
  ran = advance(&x->parammod_value, &x->parammod_ramp, now) || ran;
  if (ran) x->ramp_moved = 1;
  if (advance(&x->clipmod_value, &x->clipmod_ramp, now))
    x->ramp_moved = 1;
  else if (!force && !ran && !x->ramp_moved)
    return 0;
  t_eventcontext *state = param_get_setting_state(x);
  // A silent state skips both the limit and the deferral, since its value must be in place before
  // the state closes.
  if (state && !(state->ec_code & kNotifyBit)) return x->finisher(x, now);
  char flags[2] = {1, char(state && (state->ec_code & 0xffff) == kStateAutomation)};
  if (elapsed != 0) {
    if (elapsed < x->speedlim && clock) {
      clock->flags[0] = flags[0];
      clock->flags[1] = flags[1];
      // With a limit of 20 and 5 elapsed, the clock fires in 15.
      clock_fdelay(static_cast<t_clock *>(clock->timer), x->speedlim - elapsed);
      return 0;
    }
    if (!systhread_ismainthread() && x->defer) {
      param_object_defer_set(x, flags);
      return 0;
    }
  }
  return x->finisher(x, now);
}

void param_object_defer_set(t_param_object *x, const char flags[2]) {
  if (!x->defer_elem) x->defer_elem = reinterpret_cast<t_object *>(dataNew(g_dataqelem, x, deferQfn));
  auto *d = reinterpret_cast<t_paramdata *>(x->defer_elem);
  if (!d) return;
  d->flags[0] = flags[0];
  d->flags[1] = flags[1];
  qelem_set(static_cast<t_qelem *>(d->timer));
}

long param_object_tick_finish_apply_modulation(t_param_object *x, double now) {
  x->last_output = now;
  output(x, modulated(x));
  return 0;
}

long param_object_tick_finish_do_not_apply_modulation(t_param_object *x, double now) {
  x->last_output = now;
  // Here clipmod_value replaces the automation value instead of being mixed with it, and
  // parammod_value is not used.
  output(x, x->index >= 0 && x->modmode != kModNone ? x->clipmod_value : x->automation_value);
  return 0;
}

}  // namespace zel::parameters
