// The scheduler record and the state the host's upper layers read and set:
// overdrive, the slop, the stop and the stop key (never included by
// plug-ins or by zel/zel.h).
#pragma once

#include <atomic>

#include "zel/class.h"
#include "zel/clock.h"
#include "zel/critical.h"
#include "zel/sched.h"
#include "zel/systhread.h"

// The scheduler record: the message objects read its chained word.
struct _scheduler {
  t_object s_ob;
  t_object *s_owner;  // the patcher that owns the scheduler
  t_clock *s_first;   // the clock list, sorted by due time; under s_listmutex
  std::atomic<double> s_time;
  std::atomic<double> s_audiotime;
  std::atomic<double> s_pollstart;   // timer clock when the last poll or run began
  std::atomic<double> s_cachedtime;  // last time handed out between polls
  t_systhread_mutex s_listmutex;
  t_critical s_critical;
  std::atomic<t_atom_long> s_chained;  // clocks live in the global list
  std::atomic<char> s_runbyplug;
  t_clock *s_root;  // the clock list's search tree (clock_internal.h)
};

namespace zel::sched {

// The application's overdrive flag (the takeover record points at it).
bool overdrive();
void setOverdrive(bool on);
// The slop of polls and runs: larger of the slop and one vector when taken
// over in overdrive.
double slop();
// Whether the scheduler is stopped.
bool stopped();
// The stop: only the first of overlapping stops acts (drops the global
// clocks and shows the alert once).
void stop();

// What sched_shouldstop reads of the application and the platform: the
// application keeps the flags; the platform layer answers whether
// Command-period is held (no key state until it exists: never).
struct StopKeyState {
  std::atomic<bool> suspended{false};
  std::atomic<bool> ignoreCommandPeriod{false};
  std::atomic<bool> stopDisabled{false};
  std::atomic<long (*)()> commandPeriodDown{nullptr};
};
StopKeyState &stopKeyState();

}  // namespace zel::sched
