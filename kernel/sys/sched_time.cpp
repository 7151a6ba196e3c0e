// Reading the current logical time. Inside a poll (or a run by the plug-in
// interface) the answer is the list owner's logical time. Outside, it is
// extrapolated from the last poll with the timer clock and handed out
// through a cache that moves only forward and only by more than 2 ms, so
// that reads between polls neither jitter nor go back. Audio threads read
// the audio time of the vector they compute.

#include "kernel/sys/sched_internal.h"
#include "zel/systimer.h"

namespace {

// Reads closer than this to the cached time give the cached time.
constexpr double kCacheStepMs = 2.0;

// The inside test without the plug-in flag. In the plain set-up (no
// overdrive, every other scheduler chained) only the main thread polls, so
// being inside means being the main thread during a poll; otherwise any
// thread that polls carries the timer mark.
bool insidePoll() {
  bool plain = !zel::sched::overdrive() &&
               zel::sched::schedulerCount() - 1 == zel::sched::chainedCount();
  if (plain) return systhread_ismainthread() && zel::sched::inPollFlag();
  return systhread_istimerthread() != 0;
}

double cachedAdvance(t_scheduler *s, double t) {
  double cached = s->s_cachedtime.load(std::memory_order_relaxed);
  while (t > cached + kCacheStepMs) {
    if (s->s_cachedtime.compare_exchange_weak(cached, t, std::memory_order_relaxed)) return t;
  }
  return cached;
}

}  // namespace

namespace zel::sched {

double readTime(t_scheduler *s, bool withAudio) {
  t_scheduler *g = global();
  if (!s) return g->s_time.load(std::memory_order_relaxed);
  t_scheduler *owner = listOwner(s);
  if (withAudio && systhread_isaudiothread()) return owner->s_audiotime.load(std::memory_order_relaxed);
  if (s->s_runbyplug.load(std::memory_order_relaxed) || insidePoll()) {
    if (s->s_time.load(std::memory_order_relaxed) == 0.0)
      s->s_time.store(g->s_time.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return owner->s_time.load(std::memory_order_relaxed);
  }
  double t = systimer_gettime() - owner->s_pollstart.load(std::memory_order_relaxed) +
             owner->s_time.load(std::memory_order_relaxed);
  return cachedAdvance(s, t);
}

double clockNow(t_scheduler *s) {
  if (systhread_isaudiothread()) return listOwner(s)->s_audiotime.load(std::memory_order_relaxed);
  return readTime(s, false);
}

}  // namespace zel::sched

extern "C" {

void scheduler_gettime(t_scheduler *x, double *time) {
  if (time) *time = zel::sched::readTime(x, true);
}

void scheduler_gettime_nocache(t_scheduler *x, double *time) {
  if (time) *time = zel::sched::readTime(x, false);
}

long scheduler_getaudiooffset(t_scheduler *x, double *offset) {
  if (x && zel::sched::overdrive() && zel::sched::takenOver() && systhread_istimerthread()) {
    double now = zel::sched::readTime(x, true);
    if (offset) *offset = now - x->s_audiotime.load(std::memory_order_relaxed);
    return 1;
  }
  if (offset) *offset = 0.0;
  return 0;
}

long sched_isinpoll(void) { return insidePoll() ? 1 : 0; }

}  // extern "C"
