// The timer's exported functions: start and stop of the timer thread, the
// timer clock, and the two calls an audio framework makes once it has taken
// the scheduler over (keeping the clock in step with audio time and, in
// overdrive, polling once per vector).

#include <atomic>
#include <cmath>
#include <mutex>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/sched_internal.h"
#include "kernel/sys/systimer_internal.h"
#include "kernel/sys/systimer_testing.h"
#include "zel/symbol.h"
#include "zel/systimer.h"

namespace {

// The smallest interval the application may store, in ms.
constexpr double kMinimumIntervalMs = 1.0;
// How far the timer clock may drift from the audio time before it is moved:
// at each vector's start, and when a takeover action polls.
constexpr double kVectorDriftMs = 1.0;
constexpr double kTakeActionDriftMs = 100.0;

std::atomic<double> g_recorded{0.0};
std::atomic<double> g_interval{0.0};
// Test hook: while held, the timer clock reads this time.
std::atomic<bool> g_held{false};
std::atomic<double> g_heldAt{0.0};
std::mutex g_startLock;
bool g_started = false;

void followAudioTime(double limitMs) {
  double recordTime = zel::sched::takeover().time;
  if (std::fabs(systimer_gettime() - recordTime) > limitMs) systimer_settime(recordTime);
}

}  // namespace

namespace zel::systimer {

double recordedTime() { return g_recorded.load(std::memory_order_relaxed); }

void setRecordedTime(double t) { g_recorded.store(t, std::memory_order_relaxed); }

void holdClockForTests(double t) {
  g_heldAt.store(t);
  g_held.store(true);
}

void releaseClockForTests() { g_held.store(false); }

void ensureInterval() {
  double zero = 0.0;
  g_interval.compare_exchange_strong(zero, kMinimumIntervalMs);
}

}  // namespace zel::systimer

extern "C" {

void systimer_start(double) {
  std::lock_guard<std::mutex> hold(g_startLock);
  if (g_started) return;
  ps_systimer_notifystartiovector->s_thing =
      reinterpret_cast<t_object *>(zel::asMethod(systimer_notifystartiovector));
  mactimer_start();
  g_started = true;
}

void systimer_stop(void) {
  std::lock_guard<std::mutex> hold(g_startLock);
  if (!g_started) return;
  mactimer_stop();
  g_started = false;
}

double systimer_gettime(void) { return g_held.load(std::memory_order_relaxed) ? g_heldAt.load() : mactimer_gettime(); }

void systimer_settime(double time) {
  zel::systimer::setRecordedTime(time);
  mactimer_settime(time);
}

void systimer_signal(void) { mactimer_signal(); }

void systimer_pollaction(void) { sched_poll(0); }

double systimer_setinterval(double interval) {
  g_interval.store(interval > kMinimumIntervalMs ? interval : kMinimumIntervalMs);
  return interval;
}

void systimer_notifystartiovector(void) { followAudioTime(kVectorDriftMs); }

void systimer_takeaction(void) {
  if (!zel::sched::overdrive()) return;
  followAudioTime(kTakeActionDriftMs);
  t_takeover &record = zel::sched::takeover();
  double before = record.time;
  sched_takepoll(0, before);
  record.time = before;
}

}  // extern "C"
