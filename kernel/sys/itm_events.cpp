// A transport's events and motion: installing and unsetting events, the
// regular pass (one-shot events, due within 3 ticks of now) and the
// permanent pass (a window around the position, so an event fires once even
// when the clock runs a little late), seeks, start and stop, the time
// signature and its origin, named event lists and the dump.
//
// Every event runs inside a transport event context whose object is the
// transport, with the transport's current event tick set to the event's
// tick, so code inside it reads that exact tick as "now".

#include <cmath>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/itm_internal.h"
#include "kernel/sys/timevalue_internal.h"
#include "zel/eventcontext.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

// A regular event this close after now runs in the current pass.
constexpr double kPassLookahead = 3.0;
// The permanent clock may fire this many ticks late and keep its window.
constexpr double kPermanentLateness = 5.0;

// Walks outward through the nested contexts, so a seek made from another object's context still
// counts as inside when one of t's events lies further out.
bool insideOwnEvent(t_itm *t) {
  for (t_eventcontext *r = eventcontext_get(); r; r = r->ec_previous)
    if (r->ec_class == EVENTCONTEXT_CLASS_TRANSPORT && r->ec_object == &t->ob) return true;
  return false;
}

// fn, owner and value are copied out first and e is not read after the call, so the event's code
// can reinstall or change its own record without affecting this run.
void runEvent(t_itm *t, t_itmclock *e, double tick) {
  method fn = e->fn;
  t_object *owner = e->owner;
  void *value = e->value;
  eventcontext_begin(EVENTCONTEXT_CLASS_TRANSPORT, 0, 0, &t->ob);
  t->eventtick = tick;
  if (fn) zel::invoke(fn, owner, (void *)nullptr, value);
  t->eventtick = 0;
  eventcontext_end();
}

// The two fields are one point on the line from ticks to time that delayFor extends for the
// internal source, so they must be renewed together.
void reanchor(t_itm *t) {
  t->anchorticks = zel::itm::currentTicks(t);
  t->anchortime = zel::itm::logicalNow(t);
}

// Milliseconds until tick is due, with 0 for a tick already past. The internal source counts from
// the anchor: with anchorticks 480, anchortime 1000 and 1 ms per tick, tick 960 is due at 1480,
// which is 280 ms away when now is 1200. Another source has no usable anchor here, so the distance
// is taken from its current ticks.
double delayFor(t_itm *t, double tick) {
  double now = zel::itm::logicalNow(t);
  double due = zel::itm::isInternal(t) ? (tick - t->anchorticks) * t->mspertick + t->anchortime
                                       : (tick - zel::itm::currentTicks(t)) * t->mspertick + now;
  return due - now < 0 ? 0 : due - now;
}

t_linklist *listOf(t_itm *t, t_symbol *name) {
  if (!name || name == ps_) return t->permanent;
  t_object *found = nullptr;
  if (hashtab_lookup(t->eventlists, name, &found) == KERR_NONE && found)
    return reinterpret_cast<t_linklist *>(found);
  return nullptr;
}

t_linklist *makeList(t_itm *t, t_symbol *name) {
  if (t_linklist *l = listOf(t, name)) return l;
  t_linklist *l = linklist_new();
  if (!l) return nullptr;
  // The list only refers to its events and does not own them, so deleting a named list leaves the
  // event records alive.
  linklist_flags(l, ownflag_reference);
  hashtab_store(t->eventlists, name, reinterpret_cast<t_object *>(l));
  return l;
}

// A null itm means not installed, which makes a second removal harmless. The list is found again
// through permanent and listname, so neither may change while the event is still installed.
void removeFromList(t_itmclock *e) {
  t_itm *old = e->itm;
  if (!old) return;
  t_linklist *from = e->permanent ? listOf(old, e->listname) : old->regular;
  linklist_chuckobject(from, e);
  e->itm = nullptr;
}

// ---- the permanent window ----

struct Window {
  t_itm *t;
  double p;
  double previousEnd;
  t_itmclock *next = nullptr;
  bool stopped = false;  // a seek inside an event
};

// A non-zero return ends the walk. With p 100 and previousEnd 99.5, an event at 99.2 is skipped as
// belonging to the previous window, 99.7 and 100.8 run, and 101.5 is kept as the next one to wait
// for. Since the window's end then moves to 101, a pass at 101.5 does not run 100.8 again.
long windowStep(t_itmclock *e, Window *w) {
  double x = e->tick, p = w->p;
  bool run;
  if (x > p) {
    if (x > p + 1) {
      w->next = e;
      return 1;
    }
    run = true;
  } else if (x < p) {
    run = !(x < p - 1 || x < w->previousEnd);
  } else {
    run = true;
  }
  if (!run) return 0;
  runEvent(w->t, e, x);
  w->t->lastperm = e;
  // After a seek the remaining events would be judged against the old position, so the walk ends
  // here and permtick starts again from the new one.
  if (w->t->seekflag) {
    w->stopped = true;
    return 1;
  }
  return 0;
}

// Runs the window at p; the next event beyond it, or null (then *end tells
// whether the list's end was reached).
t_itmclock *runWindow(t_itm *t, double p, bool *end) {
  Window w{t, p, t->permwindowend};
  // The new end is stored before any event runs, because a seek inside an event writes its own
  // permwindowend and a later store would overwrite it. Clearing seekflag here means windowStep
  // reacts only to seeks made during this window.
  t->permwindowend = p + 1;
  t->seekflag = 0;
  linklist_funall_break(t->permanent, asMethod(windowStep), &w);
  *end = !w.next && !w.stopped;
  return w.next;
}

struct FirstFrom {
  double from;
  t_itmclock *found = nullptr;
};

// The list is in ascending order, so the first event not before from is also the earliest; the
// result is null when there is none.
t_itmclock *firstAtOrAfter(t_linklist *list, double from) {
  FirstFrom f{from};
  linklist_funall_break(list, asMethod(+[](t_itmclock *e, FirstFrom *f) -> long {
                          if (e->tick < f->from) return 0;
                          f->found = e;
                          return 1;
                        }),
                        &f);
  return f.found;
}

void dumpList(t_itm *t, const char *heading, t_linklist *list) {
  if (heading) post(heading, t->name->s_name);
  linklist_funall(list, asMethod(+[](t_itmclock *e, void *) {
                    if (!e->owner)
                      post("<no owner> %.2f", e->tick);
                    else if (object_isnogood(e->owner))
                      post("BAD OWNER -- this is not good");
                    else
                      post("%s %.2f", object_classname(e->owner)->s_name, e->tick);
                    return (void *)nullptr;
                  }),
                  nullptr);
}

}  // namespace

namespace zel::itm {

long eventBefore(void *a, void *b) {
  return static_cast<t_itmclock *>(a)->tick < static_cast<t_itmclock *>(b)->tick;
}

// The tick is remembered because the clock can fire late; permtick uses permtarget to centre its
// window on the tick that was meant.
void pokePermanent(t_itm *t, double tick) {
  t->permtarget = tick;
  clock_fdelay(t->permclock, delayFor(t, tick));
}

// When nothing lies at or after from, or the first event is the excepted one, the permanent clock
// keeps its earlier setting; no event after the excepted one is looked for.
void pokeFirstPermanentFrom(t_itm *t, t_linklist *list, double from, t_itmclock *except) {
  t_itmclock *first = firstAtOrAfter(list, from);
  if (first && first != except) pokePermanent(t, first->tick);
}

void repoke(t_itm *t) {
  if (auto *first = static_cast<t_itmclock *>(linklist_getindex(t->regular, 0))) itm_poke(t, first->tick);
  pokeFirstPermanentFrom(t, t->permanent, currentTicks(t), nullptr);
}

// The limit is fixed once per pass: at tick 100 an event at 102.5 runs now, while one at 104 sets
// the clock and ends the pass. The head is fetched afresh each time round because an event may
// install or unset others.
void tick(t_itm *t) {
  if (itm_getstate(t) == 0) return;
  t->seekflag = 0;
  double limit = currentTicks(t) + kPassLookahead;
  for (t_atom_long n = 0;; ++n) {
    auto *e = static_cast<t_itmclock *>(linklist_getindex(t->regular, 0));
    if (!e) return;
    if (e->tick > limit || n >= t->passlimit) {
      // Past the pass limit the rest waits for the next pass, due at once.
      itm_poke(t, e->tick);
      return;
    }
    // The event is uninstalled before it runs, so its code can install it again. If it returns
    // within the limit it runs again in this pass, and passlimit keeps such a loop from going on
    // without end.
    linklist_chuckobject(t->regular, e);
    e->itm = nullptr;
    runEvent(t, e, e->tick);
    // itm_seek has already moved the remaining events and set the clocks, so the limit computed
    // for the old position no longer applies.
    if (t->seekflag) return;
  }
}

void permtick(t_itm *t) {
  if (itm_getstate(t) == 0) return;
  t->lastperm = nullptr;
  double now = currentTicks(t);
  double target = t->permtarget;
  // A slightly late clock is treated as on time: with target 960 and now 963.2 the window sits at
  // 960 and its event runs. At 966 the lateness exceeds 5 ticks, so the window sits at 966 and 960
  // is left out.
  double p = (0 <= target && target <= now && now <= target + kPermanentLateness) ? target : now;
  bool end = false;
  t_itmclock *next = runWindow(t, p, &end);
  if (itm_getstate(t) == 0) return;
  if (next) {
    pokePermanent(t, next->tick);
    return;
  }
  if (end) return;
  // Only a seek that cut the window short leads here, with p still from before the jump, so the
  // search starts from the position read afresh.
  if (t->seekflag) p = currentTicks(t);
  pokeFirstPermanentFrom(t, t->permanent, p, nullptr);
}

// Seeking from now to now moves nothing in time but brings the lists up to date: events installed
// while stopped and already past become due now, and both clocks are set. running is set first
// because itm_seek sets the clocks only when itm_getstate is non-zero.
void start(t_itm *t, bool rate) {
  reanchor(t);
  if (rate) updateTickRate(t);
  t->running = 1;
  double now = currentTicks(t);
  itm_seek(t, now, now);
  object_notify(t, ps_start, nullptr);
}

// The anchor is taken first, to hold the position reached. Only the tick clock is unset; a
// permanent clock that still fires finds state 0 in permtick and does nothing.
void stop(t_itm *t) {
  reanchor(t);
  t->running = 0;
  clock_unset(t->tickclock);
  object_notify(t, ps_stop, nullptr);
}

// Places the origin at b and works out which bar, beat and units that is. Going backward it counts
// from 0 in the present signature: in 3/4 at resolution 480, L is 1440 and B is 480, so b 2000
// gives bar 2, beat 2, units 80. Going forward it counts on from the existing origin.
void moveOrigin(t_itm *t, double a, double b) {
  if (!isInternal(t) || b < 0) return;
  Meter m = meterOf(t);
  double L = m.resolution * m.num * 4.0 / m.den;
  double B = 4.0 / m.den * m.resolution;
  t_atom_long bar, beat;
  double units;
  if (a > b) {
    bar = (t_atom_long)std::trunc(b / L) + 1;
    if (t->resetbarcount) {
      beat = 1;
      units = 0;
    } else {
      beat = (t_atom_long)std::trunc((b - L * std::trunc(b / L)) / B) + 1;
      // B is cut to a whole number for the remainder, and at least 1 so that the division is never
      // by zero.
      long long whole = (long long)B > 0 ? (long long)B : 1;
      units = (double)((long long)std::fabs(b) % whole);
    }
  } else {
    Bbu at = ticksToBbu(m, b, true);
    bar = at.bars;
    beat = at.beats;
    units = at.units;
    // With resetbarcount the origin must fall on a bar line, so a bar already under way is closed:
    // bar 2 beat 3 becomes bar 3 beat 1, whereas 2.1.100 becomes 2.1.0.
    if (t->resetbarcount) {
      if (beat >= 2 || units > 240) {
        bar += 1;
        beat = 1;
      }
      units = 0;
    }
  }
  t->originticks = b;
  t->originbar = bar;
  t->originbeat = beat;
  t->originunits = units;
}

void updatePermanentTimeValues(t_itm *t) {
  // The events are gathered first so that the list is not being walked while the time values
  // update, when events may be moved within it.
  std::vector<t_itmclock *> events;
  linklist_funall(t->permanent, asMethod(+[](t_itmclock *e, std::vector<t_itmclock *> *out) {
                    out->push_back(e);
                    return (void *)nullptr;
                  }),
                  &events);
  for (t_itmclock *e : events)
    if (zel::timevalue::isTimeValue(e->value)) zel::timevalue::signatureChanged(e->value);
  // lastperm is excepted so that the event run last in the current pass is not scheduled a second
  // time.
  pokeFirstPermanentFrom(t, t->permanent, currentTicks(t), t->lastperm);
}

void setTimeSignatureBase(t_itm *t, t_atom_long num, t_atom_long den, t_atom_long originbar,
                          double originticks) {
  if (originticks != -1 || originbar != -1) {
    t->originticks = originticks;
    t->originbar = originbar;
    t->originbeat = 1;
    t->originunits = 0;
  } else {
    // This must come before num and den are stored: the bars up to now have to be counted in the
    // old signature.
    moveOrigin(t, 0, currentTicks(t));
  }
  t_atom_long oldNum = t->num, oldDen = t->den;
  t->num = num;
  t->den = den ? den : 1;
  if (t->num == oldNum && t->den == oldDen) return;
  object_notify(t, ps_timesigchanged, nullptr);
  updatePermanentTimeValues(t);
  // Leaves a mark for the next itm_seek, which then works out the origin anew for its destination.
  t->timesigpending = 1;
}

}  // namespace zel::itm

extern "C" {

void itm_settimesignature(t_itm *t, t_atom_long num, t_atom_long den) {
  if (t) zel::itm::setTimeSignatureBase(t, num, den, -1, -1);
}

// Moves the anchor, the permanent window and the origin to the destination, then carries the
// regular events along, and finally sets the clocks and raises seekflag so that a pass in progress
// gives up.
void itm_seek(t_itm *t, double from, double to) {
  if (!t) return;
  t->anchortime = zel::itm::logicalNow(t);
  t->anchorticks = to;
  t->permwindowend = to;
  if (insideOwnEvent(t)) t->eventtick = to;
  // An origin beyond the destination cannot serve to count bars there, so counting returns to bar
  // 1 at tick 0.
  if (t->originticks > to) {
    t->originticks = 0;
    t->originbar = 1;
    t->originbeat = 1;
    t->originunits = 0;
    t->timesigpending = 0;
  } else if (t->timesigpending) {
    zel::itm::moveOrigin(t, from, to);
    if (from > to) zel::itm::updatePermanentTimeValues(t);
    t->timesigpending = 0;
  }
  struct Seek {
    double from, to;
  } seek{from, to};
  linklist_funall(t->regular, asMethod(+[](t_itmclock *e, Seek *s) {
                    double q = (double)e->quantum;
                    if (q > 0) {
                      double back = s->to - e->tick;
                      // An event at most 3 ticks behind the destination keeps its tick. Others go
                      // to the first multiple of the quantum at or after it: with quantum 480 and
                      // destination 1000, k is 960 and the event moves to 1440.
                      if (!(back >= 0 && back <= 3)) {
                        double k = std::trunc(s->to / q) * q;
                        e->tick = k >= s->to ? k : k + q;
                      }
                    } else {
                      double d = e->tick - s->from;
                      // An event without a quantum keeps its distance: seeking from 1000 to 200
                      // moves 1240 to 440. One that was overdue already and was installed while
                      // stopped is placed at the destination itself.
                      if (d < 0 && !e->installedrunning) d = 0;
                      e->tick = s->to + d;
                    }
                    return (void *)nullptr;
                  }),
                  &seek);
  if (itm_getstate(t)) {
    zel::itm::repoke(t);
    t->seekflag = 1;
  }
}

void itm_pause(t_itm *t) {
  if (t && zel::itm::isInternal(t)) zel::itm::stop(t);
}

void itm_resume(t_itm *t) {
  if (t && zel::itm::isInternal(t)) zel::itm::start(t, false);
}

void itm_sync(t_itm *t) {
  if (t) reanchor(t);
}

void itm_poke(t_itm *t, double tick) {
  if (t) clock_fdelay(t->tickclock, delayFor(t, tick));
}

// The distance to the next multiple of unit, or 0 when already on one: at tick 1000 with unit 480
// it is 440. The negated test also turns away a unit that is not a number.
double itm_nextunit(t_itm *t, double unit) {
  if (!t || !(unit > 0)) return 0;
  double now = zel::itm::currentTicks(t);
  double h = now / unit;
  if (h == std::trunc(h)) return 0;
  return unit * std::trunc(h) + unit - now;
}

double itm_nextbeat(t_itm *t) {
  if (!t) return 0;
  return itm_nextunit(t, itm_getresolution() * (double)t->den / 4.0);
}

void itm_switcheventlist(t_itm *t, t_symbol *name) {
  if (!t) return;
  t_linklist *l = (!name || name == ps_) ? t->permanent : makeList(t, name);
  if (l) t->currentlist = l;
}

void itm_deleteeventlist(t_itm *t, t_symbol *name) {
  if (!t || !name) return;
  t_linklist *l = listOf(t, name);
  if (!l || l == t->permanent) return;
  // currentlist must not go on pointing at a list about to be freed, so it falls back to the
  // permanent list.
  if (t->currentlist == l) t->currentlist = t->permanent;
  linklist_funall(l, asMethod(+[](t_itmclock *e, void *) {
                    // Marks the events as not installed; otherwise a later removeFromList would
                    // look up a name that is gone from the table.
                    e->itm = nullptr;
                    e->listname = nullptr;
                    return (void *)nullptr;
                  }),
                  nullptr);
  hashtab_delete(t->eventlists, name);  // frees the list, not its events
}

void itm_geteventlistnames(t_itm *t, long *count, t_symbol ***names) {
  if (!t) {
    if (count) *count = 0;
    if (names) *names = nullptr;
    return;
  }
  hashtab_getkeys(t->eventlists, count, names);
}

void itm_eventlistseek(t_itm *) {}

void itm_dump(t_itm *t) {
  if (!t) return;
  dumpList(t, "%s regular list:", t->regular);
  dumpList(t, "%s permanent list:", t->permanent);
  post("%s current eventlist:", t->name->s_name);
  if (t->currentlist) dumpList(t, nullptr, t->currentlist);
}

void itmclock_set(t_itmclock *e, t_itm *t, t_symbol *listname, double tick) {
  if (!e || !t) return;
  // Removal comes before tick and listname change, because the old list is found by the old name
  // and its order depends on the tick. If no list can then be made, the event stays uninstalled.
  removeFromList(e);
  e->tick = tick;
  if (e->permanent) {
    t_linklist *dest = (listname && listname != ps_) ? makeList(t, listname) : t->permanent;
    if (!dest) return;
    e->listname = dest == t->permanent ? nullptr : listname;
    linklist_insert_sorted(dest, e, zel::itm::eventBefore);
    e->itm = t;
    zel::itm::pokeFirstPermanentFrom(t, dest, zel::itm::currentTicks(t), nullptr);
    return;
  }
  linklist_insert_sorted(t->regular, e, zel::itm::eventBefore);
  e->installedrunning = itm_getstate(t) > 0;
  e->itm = t;
  // The clock follows the head of the list, which may be an earlier event than the one just
  // installed.
  auto *first = static_cast<t_itmclock *>(linklist_getindex(t->regular, 0));
  itm_poke(t, first->tick);
}

// Inside an event, current ticks are that event's own tick, so an event at 480 that delays itself
// by 480 lands on 960 even if its clock was late. quantum is cut to whole ticks, and 0 means no
// grid.
void itmclock_delay(t_itmclock *e, t_itm *t, t_symbol *listname, double quantum, double delay) {
  if (!e || !t) return;
  e->quantum = (t_atom_long)quantum;
  itmclock_set(e, t, listname, zel::itm::currentTicks(t) + delay);
}

void itmclock_unset(t_itmclock *e) {
  if (e) removeFromList(e);
}

}  // extern "C"
