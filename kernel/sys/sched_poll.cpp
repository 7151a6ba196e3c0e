// Polls of the global scheduler and runs of a private one. A poll holds the
// scheduler's critical region throughout (a poll that finds it held by
// another thread is skipped, not queued) and makes at most the throttle's
// number of passes; each pass takes at most one MIDI packet and one due
// clock. A clock late by less than the slop runs at its own logical time,
// a later one at the poll's time. The list mutex is held only while the
// list changes, never while a clock's function runs.

#include <algorithm>
#include <atomic>

#include "kernel/sys/clock_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/systhread_internal.h"
#include "kernel/sys/systimer_internal.h"
#include "zel/systimer.h"

namespace {

// Passes per poll and lateness limit, as the system has always shipped.
constexpr long kDefaultPollThrottle = 40;
constexpr double kDefaultSlopMs = 25.0;

std::atomic<long> g_pollThrottle{kDefaultPollThrottle};
std::atomic<double> g_slop{kDefaultSlopMs};
std::atomic<bool> g_inPoll{false};

using zel::sched::listMutex;
using zel::sys::MutexHold;

// Dropped clocks keep their set marks; unsetting one later finds nothing.
void dropAll(t_scheduler *s, bool lock) {
  MutexHold hold(listMutex(s), lock);
  zel::clock::dropAllNolock(&s->s_first, &s->s_root);
}

// Takes the first clock if due at `now` and sets the logical time it runs
// at; false when none is due.
bool takeDueClock(t_scheduler *g, double now, double slop, zel::clock::Firing *out) {
  MutexHold hold(listMutex(g));
  t_clock *c = g->s_first;
  if (!c || c->c_due > now) return false;
  g->s_time.store(now - c->c_due < slop ? c->c_logical : now, std::memory_order_relaxed);
  *out = zel::clock::takeFirstNolock(g);
  return true;
}

bool hasClocks(t_scheduler *g) {
  MutexHold hold(listMutex(g));
  return g->s_first != nullptr;
}

void markIfTimer(bool mayMark) {
  if (mayMark && !systhread_ismainthread()) zel::systhread::markTimerThread();
}

}  // namespace

namespace zel::sched {

bool inPollFlag() { return g_inPoll.load(std::memory_order_acquire); }

double slop() {
  double s = g_slop.load(std::memory_order_relaxed);
  if (!takenOver() || !overdrive()) return s;
  const t_takeover &t = takeover();
  if (t.samplerate <= 0.0) return s;
  return std::max(s, (double)t.vectorsize * 1000.0 / t.samplerate);
}

long pollThrottle() { return g_pollThrottle.load(std::memory_order_relaxed); }

}  // namespace zel::sched

extern "C" {

void sched_poll(long frommain) { sched_takepoll(frommain, zel::systimer::recordedTime()); }

void sched_takepoll(long frommain, double now) {
  t_scheduler *g = zel::sched::global();
  if (zel::sched::stopped()) {
    dropAll(g, true);
    return;
  }
  markIfTimer(frommain == 0);
  if (critical_tryenter(g->s_critical) != 0) return;
  g->s_time.store(now, std::memory_order_relaxed);
  g->s_pollstart.store(systimer_gettime(), std::memory_order_relaxed);
  g_inPoll.store(true, std::memory_order_release);
  double slop = zel::sched::slop();
  long throttle = zel::sched::pollThrottle();
  for (long pass = 0; pass < throttle; ++pass) {
    g->s_time.store(now, std::memory_order_relaxed);
    bool tookPacket = zel::sched::dispatchPacket(now);
    if (tookPacket) g->s_time.store(now, std::memory_order_relaxed);
    zel::clock::Firing f;
    if (takeDueClock(g, now, slop, &f))
      zel::clock::fire(f);
    else if (!tookPacket)
      break;
  }
  g->s_time.store(now, std::memory_order_relaxed);
  g_inPoll.store(false, std::memory_order_release);
  if (frommain == 1 && hasClocks(g)) systimer_signal();
  critical_exit(g->s_critical);
}

long sched_setpollthrottle(long throttle, long *old) {
  long previous =
      throttle == -1 ? g_pollThrottle.load() : g_pollThrottle.exchange(throttle);
  if (old) *old = previous;
  return previous;
}

void sched_setslop(double *old, double slop) {
  double previous = slop == -1.0 ? g_slop.load() : g_slop.exchange(slop);
  if (old) *old = previous;
}

t_zel_err scheduler_run(t_scheduler *x, double until) { return scheduler_run_flags(x, 0, until); }

t_zel_err scheduler_run_flags(t_scheduler *x, long flags, double until) {
  if (!x) return KERR_BADPTR;
  bool locks = !(flags & 2);
  double slop = zel::sched::slop();
  x->s_pollstart.store(systimer_gettime(), std::memory_order_relaxed);
  if (zel::sched::stopped()) {
    dropAll(x, locks);
    return KERR_NONE;
  }
  markIfTimer(!(flags & 1));
  if (locks && critical_tryenter(x->s_critical) != 0) return KERR_NONE;
  t_scheduler *previous = scheduler_set(x);
  long throttle = zel::sched::pollThrottle();
  for (long pass = 0; pass < throttle; ++pass) {
    zel::clock::Firing f;
    {
      MutexHold hold(listMutex(x), locks);
      t_clock *c = x->s_first;
      if (!c || until < c->c_logical) break;
      x->s_time.store(until - c->c_due < slop ? c->c_logical : until, std::memory_order_relaxed);
      f = zel::clock::takeFirstNolock(x);
    }
    zel::clock::fire(f);
  }
  x->s_time.store(until, std::memory_order_relaxed);
  if (locks) critical_exit(x->s_critical);
  scheduler_set(previous);
  return KERR_NONE;
}

}  // extern "C"

