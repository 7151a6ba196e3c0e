// The timer clock and the timer thread. The clock reads host nanoseconds
// minus an origin taken at its first read; setting it moves the origin.
// The thread holds the global scheduler's list mutex except while it waits
// on its condition (and, in overdrive, while it polls), so a clock set under
// that mutex either comes before the thread computes its wait or wakes it.
//
// Two things differ from a plain reading of the design: a stop sets the exit
// request and signals under that mutex, so the thread cannot miss it and a
// stop returns at once instead of after the current wait; and the condition
// is made once and kept, so a signal from another thread during a stop never
// meets a freed condition.

#include <atomic>
#include <cmath>
#include <mutex>

#include "kernel/sys/clock_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/systimer_internal.h"
#include "zel/post.h"
#include "zel/sched.h"
#include "zel/systimer.h"

namespace {

using zel::systimer::hostNanoseconds;

constexpr double kNanosPerMs = 1e6;
// The timer thread's real-time constraints (ms): period, computation,
// constraint; and its wait after asking for a poll, so that an unserved due
// clock asks about once per millisecond.
constexpr double kPeriodMs = 1.0;
constexpr double kComputationMs = 0.2;
constexpr double kConstraintMs = 1.0;
constexpr double kAfterTriggerWaitMs = 1.0;

std::atomic<int64_t> g_origin{0};
std::once_flag g_originTaken;

std::mutex g_control;  // start and stop
t_systhread g_thread = nullptr;
std::atomic<t_systhread_cond> g_cond{nullptr};
std::atomic<bool> g_exitRequest{false};
std::atomic<bool> g_acquired{false};

void takeOrigin() {
  std::call_once(g_originTaken, [] { g_origin.store(hostNanoseconds()); });
}

void waitMs(t_systhread_cond cond, t_systhread_mutex mutex, double ms) {
  systhread_cond_timedwait(cond, mutex, ms / 1000.0);
}

// One look of the thread at the global list, with its mutex held.
void look(t_scheduler *g, t_systhread_cond cond, zel::sys::MutexHold &hold) {
  bool packet = zel::sched::packetWaiting();
  double now = mactimer_gettime();
  t_clock *first = g->s_first;
  double wait = zel::systimer::waitBefore(first != nullptr, first ? first->c_due : 0.0, now, packet);
  if (wait > 0.0) {
    waitMs(cond, g->s_listmutex, wait);
    return;
  }
  zel::systimer::setRecordedTime(now);
  if (zel::sched::overdrive()) {
    hold.unlock();
    systimer_pollaction();
    hold.lock();
  } else {
    zel::sched::triggerPoll();
    waitMs(cond, g->s_listmutex, kAfterTriggerWaitMs);
  }
}

}  // namespace

namespace zel::systimer {

double waitBefore(bool hasClock, double firstDue, double now, bool packetWaiting) {
  if (packetWaiting) return 0.0;
  double wait = hasClock ? firstDue - now : kLongestWaitMs;
  return wait < kLongestWaitMs ? wait : kLongestWaitMs;
}

}  // namespace zel::systimer

double mactimer_gettime() {
  takeOrigin();
  return (double)(hostNanoseconds() - g_origin.load()) / kNanosPerMs;
}

void mactimer_settime(double time) {
  takeOrigin();
  int64_t origin = g_origin.load();
  for (;;) {
    double reading = (double)(hostNanoseconds() - origin) / kNanosPerMs;
    auto shift = (int64_t)std::trunc((reading - time) * kNanosPerMs);
    if (g_origin.compare_exchange_weak(origin, origin + shift)) return;
  }
}

void mactimer_signal() {
  if (t_systhread_cond cond = g_cond.load()) systhread_cond_signal(cond);
}

void mactimer_start() {
  std::lock_guard<std::mutex> hold(g_control);
  if (g_thread) return;
  takeOrigin();
  if (!g_cond.load()) {
    t_systhread_cond cond = nullptr;
    systhread_cond_new(&cond, 0);
    g_cond.store(cond);
  }
  zel::systimer::ensureInterval();
  g_exitRequest.store(false);
  long err = g_cond.load() ? systhread_create(mactimer_isr, nullptr, 0, 0, 0, &g_thread) : -1;
  if (err != 0) {
    g_thread = nullptr;
    error("mactimer thread could not be created: %d", (int)err);
  }
  g_acquired.store(true);
}

void mactimer_stop() {
  std::lock_guard<std::mutex> hold(g_control);
  g_acquired.store(false);
  t_systhread thread = g_thread;
  {
    zel::sys::MutexHold list(zel::sched::listMutex(zel::sched::global()));
    g_exitRequest.store(true);
    mactimer_signal();
  }
  if (thread && systhread_equal(thread, systhread_self())) {
    // Stopped from its own clock: it ends after this pass.
    systhread_detach(thread);
  } else if (thread) {
    systhread_join(thread, nullptr);
    g_exitRequest.store(false);
  }
  g_thread = nullptr;
}

void *mactimer_isr(void *) {
  systhread_set_name("timer");
  auto ns = [](double ms) { return milliseconds_to_nanoseconds(ms); };
  if (mach_set_realtime(ns(kPeriodMs), ns(kComputationMs), ns(kConstraintMs)) == -1)
    post("mactimer: move_pthread_to_realtime_scheduling_class failed!\n");
  zel::systimer::setRecordedTime(mactimer_gettime());
  t_scheduler *g = zel::sched::global();
  t_systhread_cond cond = g_cond.load();
  {
    zel::sys::MutexHold hold(zel::sched::listMutex(g));
    while (!g_exitRequest.load()) look(g, cond, hold);
  }
  g_exitRequest.store(false);
  return nullptr;
}
