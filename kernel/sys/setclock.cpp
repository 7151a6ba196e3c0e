// The setclock object: a named time base other than the scheduler's. Clocks
// set against a setclock wait in its client list, sorted by their time on
// the setclock (kept in the clock's logical-time field), and fire when the
// setclock's time passes it. The time is driven by numbers (pass, add,
// interpolated increments) or advances at a multiple of the scheduler's
// time. The name symbol is bound to the setclock that owns it; a second
// setclock of the name forwards every time message to that owner.
//
// A client's links are the clock's own, changed under its scheduler's list
// mutex like every other change of a clock, so clock_unset from the
// scheduler's side stays safe.

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/clock_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/setclock_internal.h"
#include "zel/atom.h"
#include "zel/inlet.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

// Defaults and limits of the tick interval, as the object has always had.
constexpr double kDefaultInterval = 5.0;
constexpr double kMinInterval = 0.001;
constexpr double kMaxInterval = 50000.0;
// The interpolation accumulator counts 1/1024 ms.
constexpr double kInterpScale = 1024.0;

using namespace zel::setclock;

// Null until makeClass has registered the class; until then isSetclock answers false for
// everything.
t_class *g_class = nullptr;
// Head of the list through `next`, newest first. It holds name owners and second setclocks, but
// not the inert ones whose name was in use.
t_setclock *g_all = nullptr;

double schedulerNow() { return clock_returntime(); }

bool isSetclock(void *x) { return x && g_class && !object_isnogood(x) && object_class(x) == g_class; }

// One hop is enough: setclockNew stores an already resolved owner, and setclockFree points the
// remaining setclocks straight at the heir.
t_setclock *target(t_setclock *x) { return x->owner ? x->owner : x; }

// The modes whose tick re-arms itself. In pass and add, time moves only when a message comes in.
bool ticking(t_atom_long mode) { return mode == kExt || mode == kInterp || mode == kMul || mode == kSmpte; }

// Client list steps, under the clock's list owner's mutex.
void insertClient(t_setclock *x, t_clock *c, double at) {
  zel::sys::MutexHold hold(zel::sched::listMutex(zel::sched::listOwner(c->c_sched)));
  // A clock has one set of links, so it must leave the list it waits in before it can join this
  // one.
  if (c->c_slot) zel::clock::unlinkNolock(c);
  c->c_logical = at;
  c->c_due = at;
  zel::clock::linkSortedNolock(&x->first, &x->root, c);
}

// Unlinks the first client if due at `upto`; how to fire it.
bool takeDueClient(t_setclock *x, double upto, zel::clock::Firing *out, double *at) {
  // The first client is looked up before locking because the mutex to take is found through that
  // client's scheduler.
  t_clock *c = x->first;
  if (!c) return false;
  zel::sys::MutexHold hold(zel::sched::listMutex(zel::sched::listOwner(c->c_sched)));
  c = x->first;  // the list may have changed before the lock
  if (!c || c->c_logical > upto) return false;
  *at = c->c_logical;
  zel::clock::unlinkFirstNolock(&x->first);
  // What is needed to fire is copied out, so that the callback runs after the mutex is released
  // and can set or unset clocks itself.
  out->fn = c->c_fn;
  out->arg = c->c_arg;
  out->qelem = c->c_qelem;
  return true;
}

void fireClients(t_setclock *x, double upto) {
  zel::clock::Firing f;
  double at;
  while (takeDueClient(x, upto, &f, &at)) {
    // The time stands at the client's own time while it fires, so a re-arm counts from there
    // without drift. With `upto` 25, a client at 10 that re-arms by 10 fires again at 20 in this
    // same loop, then waits at 30.
    x->time = at;
    zel::clock::fire(f);
  }
}

void dropClients(t_setclock *x) {
  while (t_clock *c = x->first) {
    zel::sys::MutexHold hold(zel::sched::listMutex(zel::sched::listOwner(c->c_sched)));
    // If another clock became first before the lock, the mutex held may be the wrong one, so the
    // loop starts over with the new first client.
    if (x->first != c) continue;
    zel::clock::unlinkFirstNolock(&x->first);
  }
}

// Re-arms the own tick after `delay`, on the master or the scheduler.
void armTick(t_setclock *x, double delay) {
  // On a master the tick is an ordinary client, so the delay is measured in the master's time and
  // passes only as that time moves.
  if (x->master)
    setclock_fdelay(x->master, x->tick, delay);
  else
    clock_fdelay(x->tick, delay);
}

// Runs as the callback of the own clock, and is also called directly by number and setclockSet to
// bring clients up to a new time.
void tick(t_setclock *x) {
  double input;
  switch (x->mode) {
    case kPass:
    case kAdd:
    case kMul:
      input = x->time;
      break;
    case kExt:
    case kSmpte:
      input = 0;
      break;
    default:
      input = schedulerNow();
  }
  switch (x->mode) {
    case kPass:
      x->time = input;
      break;
    case kExt:
    case kSmpte:
      x->time = 0;
      break;
    case kInterp:
      x->accum += x->rate;
      // The time is held 1 short of where the next input is expected to put it, so interpolation
      // never runs past that point. With base 120 and lastinput 20 it stops at 139.
      x->time = std::min(x->base + x->lastinput - 1, x->accum / kInterpScale);
      break;
    case kMul:
      x->time += x->rate;
      break;
    default:
      break;
  }
  // fireClients moves x->time back to each client's time, so the new time is kept here and
  // restored afterwards.
  double updated = x->time;
  fireClients(x, updated);
  x->time = updated;
  if (ticking(x->mode)) armTick(x, x->interval);
}

// Closes the step begun by the previous input and starts one of n. With base 100 and lastinput 20,
// clients up to 119 fire and the time becomes 120. If n is 20 and came 50 ms after the last input,
// an interval of 5 gives a rate of 2048, which is 2 ms a tick.
void interpInput(t_setclock *x, double n) {
  double t = x->base + x->lastinput - 1;
  x->time = t;
  fireClients(x, t);
  x->time = t + 1;
  x->lastinput = n;
  double now = schedulerNow();
  double elapsed = now - x->lastreal;
  // Two inputs at the same scheduler time would otherwise divide by zero in the rate.
  if (elapsed <= 0) elapsed = 1;
  x->rate = n * x->interval * kInterpScale / elapsed;
  // The accumulator restarts from the new time, so ticks add to 120 and not to what the last step
  // had reached.
  x->accum = kInterpScale * x->time;
  x->lastreal = now;
  x->base = x->time;
  armTick(x, 0);
}

void number(t_setclock *x, double n) {
  t_setclock *o = target(x);
  switch (o->mode) {
    case kPass:
      o->time = n;
      tick(o);
      break;
    case kAdd:
      o->time += n;
      tick(o);
      break;
    case kInterp:
      interpInput(o, n);
      break;
    case kMul:
      // Zero is ignored because n divides the interval below.
      if (n == 0) break;
      o->mult = n;
      // The rate is what one tick adds to the time: an interval of 5 and n of 2 add 2.5 every
      // tick.
      o->rate = o->interval / n;
      o->accum = 0;
      armTick(o, 0);
      break;
    default:
      break;
  }
}

t_atom_long decodeMode(t_symbol *word) {
  struct Word {
    const char *text;
    t_atom_long mode;
  };
  static const Word words[] = {{"pass", kPass}, {"add", kAdd},   {"ext", kExt},
                               {"interp", kInterp}, {"mul", kMul}, {"smpte", kSmpte}};
  // No mode word means pass, while an unknown word is reported and leaves the setclock inactive.
  if (!word) return kPass;
  for (const Word &w : words)
    if (word == gensym(w.text)) return w.mode;
  post("setclock: no mode %s", word->s_name);
  return kInactive;
}

// Makes x the owner of its name. setclockNew calls it for the first setclock of a name, and
// setclockFree for the heir, which has had no tick clock and takes its mode from its own stored
// word.
void setup(t_setclock *x) {
  x->tick = clock_new(x, asMethod(tick));
  x->name->s_thing = &x->ob;
  x->owner = nullptr;
  x->mode = decodeMode(x->modeword);
  if (x->mode == kExt || x->mode == kSmpte) {
    x->time = 0;
    x->lastreal = 0;
  } else if (x->mode == kMul) {
    x->time = x->lastreal = schedulerNow();
    if (x->mult == 0) x->mult = 1;
    x->rate = x->interval / x->mult;
    x->accum = 0;
  }
  // Interp is not started here; its tick is first armed by a number, which supplies the rate.
  if (x->mode == kExt || x->mode == kSmpte || x->mode == kMul) clock_fdelay(x->tick, 0);
}

void unlist(t_setclock *x) {
  for (t_setclock **link = &g_all; *link; link = &(*link)->next) {
    if (*link != x) continue;
    *link = x->next;
    return;
  }
}

void *setclockNew(t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) {
    error("setclock: bad arguments");
    return nullptr;
  }
  auto *x = static_cast<t_setclock *>(object_alloc(g_class));
  if (!x) return nullptr;
  floatin(x, 1);
  x->outlet = floatout(x);
  x->name = atom_getsym(argv);
  x->modeword = argc > 1 && atom_gettype(argv + 1) == atomtype_sym ? atom_getsym(argv + 1) : nullptr;
  x->mult = argc > 2 ? atom_getfloat(argv + 2) : 1;
  if (x->mult == 0) x->mult = 1;
  x->interval = kDefaultInterval;
  // Three cases follow: a name bound to a setclock makes this a second one, a name bound to
  // another object leaves it inert, and a free name makes it the owner.
  t_object *bound = x->name->s_thing;
  if (bound && isSetclock(bound)) {
    x->owner = target(reinterpret_cast<t_setclock *>(bound));
  } else if (bound) {
    object_error(&x->ob, "%s in use", x->name->s_name);
    return x;  // inert and unlisted
  } else {
    setup(x);
  }
  x->next = g_all;
  g_all = x;
  return x;
}

bool listed(t_setclock *x) {
  for (t_setclock *s = g_all; s; s = s->next)
    if (s == x) return true;
  return false;
}

void setclockFree(t_setclock *x) {
  // Clients go first, as their links would otherwise lead into a freed record.
  dropClients(x);
  if (x->tick) {
    // With a master, the tick may be waiting in the master's client list and is taken out before
    // it is freed.
    if (x->master) clock_unset(x->tick);
    freeobject(reinterpret_cast<t_object *>(x->tick));
    x->tick = nullptr;
  }
  if (!listed(x)) return;  // an inert "in use" object
  unlist(x);
  // A second setclock has no others depending on it for the name, so leaving the list is enough.
  if (x->owner) return;
  t_setclock *heir = nullptr;
  for (t_setclock *s = g_all; s; s = s->next) {
    if (s->owner != x) continue;
    // The first match in the list, the newest, takes over the name and the rest follow it. With A,
    // B and C made in that order, freeing A makes C the owner and points B at C.
    if (!heir) {
      heir = s;
      setup(s);
    } else {
      s->owner = heir;
    }
  }
  for (t_setclock *s = g_all; s; s = s->next)
    if (s->master == x) s->master = nullptr;
  // With an heir, setup has already bound the name to it, so the binding is cleared only when
  // nobody took over.
  if (!heir && x->name->s_thing == &x->ob) x->name->s_thing = nullptr;
}

void setclockInt(t_setclock *x, t_atom_long n) { number(x, (double)n); }
void setclockFloat(t_setclock *x, double n) { number(x, n); }

void setclockInterval(t_setclock *x, double n) {
  x->interval = std::clamp(n, kMinInterval, kMaxInterval);
  if (x->mode == kMul) {
    if (x->mult == 0) x->mult = 1;
    x->rate = x->interval / x->mult;
    x->accum = 0;
  }
}

// In pass and add, n replaces the time; in other modes it is added to it. The tick then fires
// clients that the change made due.
void setclockSet(t_setclock *x, double n) {
  t_setclock *o = target(x);
  if (o->mode == kPass || o->mode == kAdd)
    o->time = n;
  else
    o->time += n;
  tick(o);
}

void setclockReset(t_setclock *x, double n) {
  t_setclock *o = target(x);
  if (o->mode != kInterp) return;
  // The accumulator counts 1/1024 ms everywhere else, so it takes n scaled.
  o->accum = n * kInterpScale;
  // This moves the time without firing clients; they wait for the next tick or input.
  o->base = o->time = o->lastreal = n;
}

// Follows the chain of masters from `master` upwards. The walk ends because setclockClock refuses
// a master that would close a loop.
bool drives(t_setclock *master, t_setclock *x) {
  for (t_setclock *m = master; m; m = m->master)
    if (m == x) return true;
  return false;
}

void setclockClock(t_setclock *x, t_symbol *name) {
  // A second setclock does not run by itself, so it takes no master.
  if (x->mode == kInactive || x->owner) return;
  t_setclock *master = nullptr;
  if (name && name != ps_) {
    t_object *bound = name->s_thing;
    if (!isSetclock(bound)) {
      object_error(&x->ob, "%s not a setclock", name->s_name);
      return;
    }
    master = target(reinterpret_cast<t_setclock *>(bound));
    if (drives(master, x)) {  // would drive itself
      object_error(&x->ob, "%s not a setclock", name->s_name);
      return;
    }
  }
  x->master = master;
  // Pass and add keep no tick waiting, so there is nothing to move to the new master.
  if (!ticking(x->mode)) return;
  clock_unset(x->tick);
  if (master) setclock_fdelay(master, x->tick, 0);
}

// Sends the owner's time; nothing while the owner is inactive.
void setclockBang(t_setclock *x) {
  t_setclock *owner = target(x);
  if (owner->mode == kInactive || !listed(x)) return;
  outlet_float(x->outlet, setclock_fgettime(owner));
}

void setclockDblclick(t_setclock *x) {
  post("setclock %s at %.4f:", x->name->s_name, x->time);
  long number = 0;
  for (t_clock *c = x->first; c; c = c->c_next) {
    // The check comes before the class name is asked for, as a clock's argument need not be a live
    // object.
    t_symbol *cls = object_isnogood(c->c_arg) ? ps_ : object_classname(c->c_arg);
    post(" %ld time %.4f fun %lx owner %s", number++, c->c_logical, (unsigned long)(uintptr_t)c->c_fn,
         cls->s_name);
  }
}

void setclockAssist(t_setclock *, void *, long msg, long arg, char *dst) {
  if (!dst) return;
  const char *text = msg == 1 ? (arg == 0 ? " Time Values or Adjustments" : " Time Update Interval")
                              : " Current Time of Clock (bang Message)";
  snprintf(dst, 512, "%s", text);
}

void makeClass() {
  t_class *c = class_new("setclock", asMethod(setclockNew), asMethod(setclockFree), sizeof(t_setclock), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(setclockBang), "bang", 0);
  class_addmethod(c, asMethod(setclockInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(setclockFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(setclockInterval), "ft1", atomtype_float, 0);
  class_addmethod(c, asMethod(setclockSet), "set", atomtype_float, 0);
  class_addmethod(c, asMethod(setclockReset), "reset", atomtype_deffloat, 0);
  class_addmethod(c, asMethod(setclockClock), "clock", atomtype_defsym, 0);
  class_addmethod(c, asMethod(setclockDblclick), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(setclockAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(setclock_delay), "delay", atomtype_cant, 0);
  class_addmethod(c, asMethod(setclock_fdelay), "fdelay", atomtype_cant, 0);
  class_addmethod(c, asMethod(setclock_unset), "unset", atomtype_cant, 0);
  class_register(zel::classes::symBox(), c);
  // Set last, so isSetclock starts to match only once the class is registered.
  g_class = c;
}

}  // namespace

namespace zel::setclock {

void initClass() {
  // The static's initializer runs once, even with several threads calling, and the comma order
  // sets up the object name spaces before the class is made.
  static const bool made = (obex_init(), makeClass(), true);
  (void)made;
}

t_setclock *named(t_symbol *name) {
  if (!name || name == ps_) return nullptr;
  t_object *bound = name->s_thing;
  return isSetclock(bound) ? target(reinterpret_cast<t_setclock *>(bound)) : nullptr;
}

}  // namespace zel::setclock

extern "C" {

void setclock_delay(t_setclock *x, t_clock *c, t_atom_long delay) { setclock_fdelay(x, c, (double)delay); }

void setclock_fdelay(t_setclock *x, t_clock *c, double delay) {
  if (!c) return;
  if (!x) {
    clock_fdelay(c, delay);
    return;
  }
  // The delay counts from x's own time, and the clock joins x itself with no hop to an owner;
  // named already answers the owner.
  insertClient(x, c, x->time + delay);
}

// The setclock is not needed, because the clock's own links tell which list it waits in.
void setclock_unset(t_setclock *, t_clock *c) { clock_unset(c); }

t_atom_long setclock_gettime(t_setclock *x) { return (t_atom_long)setclock_fgettime(x); }

void setclock_getftime(t_setclock *x, double *time) {
  if (time) *time = setclock_fgettime(x);
}

double setclock_fgettime(t_setclock *x) {
  if (!x) return schedulerNow();
  switch (x->mode) {
    case kPass:
    case kAdd:
    case kMul:
      return x->time;
    case kExt:
    case kSmpte:
      return 0;
    default:
      return schedulerNow();
  }
}

}  // extern "C"
