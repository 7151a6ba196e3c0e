// The main-thread handlers. A run clears pending and scheduled before its
// work and records its end after; a trigger during the work only sets
// pending, and the end of the run schedules the next one. A run that throws
// is unwound by a guard that still records its end and reschedules, so a
// handler is never left marked running (it would never run again).

#include "app/MainThreadEventHandler.h"

#include "app/interface.h"
#include "app/leastforms.h"
#include "app/zelobj_environment.h"
#include "zel/eventcontext.h"
#include "zel/host/msgdebug.h"
#include "zel/host/sched.h"
#include "zel/qelem.h"
#include "zel/sched.h"
#include "zel/systimer.h"

namespace zel::app {
namespace {

// The queue and poll handlers' interval until "eventinterval" is read.
constexpr double kDefaultEventIntervalMs = 2.0;
// Redraws at 30 frames per second until "refreshrate" is read.
constexpr double kDefaultFramesPerSecond = 30.0;

std::atomic<MainThreadEventHandler::Clock> g_clock{&systimer_gettime};

double now() { return g_clock.load()(); }

bool inTraceLoop() { return zel::msgdebug::state().inTraceLoop.load() != 0; }

// Finishes the run and closes its event context, also on unwinding.
template <class Finish>
struct RunEnd {
  Finish finish;
  ~RunEnd() {
    finish();
    eventcontext_end();
  }
};
template <class Finish>
RunEnd(Finish) -> RunEnd<Finish>;

}  // namespace

ScheduleDecision decideSchedule(double intervalMs, double lastRunEnd, double at) {
  double elapsed = at - lastRunEnd;
  if (elapsed < 0) elapsed = 0;
  double delay = intervalMs - elapsed;
  if (delay < 0) delay = 0;
  if (delay > 1.0) return {false, (int)delay};
  return {true, 0};
}

double refreshIntervalMs(double fps) { return 1000.0 / (fps < 1.0 ? kDefaultFramesPerSecond : fps); }

MainThreadEventHandler::MainThreadEventHandler(double interval) : intervalMs(interval) {}

MainThreadEventHandler::~MainThreadEventHandler() { stopTimer(); }

void MainThreadEventHandler::setClock(Clock clock) { g_clock.store(clock ? clock : &systimer_gettime); }

void MainThreadEventHandler::setIntervalMs(double ms) {
  const juce::ScopedLock hold(lock);
  intervalMs = ms;
}

double MainThreadEventHandler::getIntervalMs() const {
  const juce::ScopedLock hold(lock);
  return intervalMs;
}

void MainThreadEventHandler::scheduleNolock() {
  ScheduleDecision d = decideSchedule(intervalMs, lastRunEnd, now());
  scheduled = true;
  if (d.post)
    postMessage(new juce::Message());
  else
    startTimer(d.timerMs);
}

void MainThreadEventHandler::triggerEvent() {
  const juce::ScopedLock hold(lock);
  if (pending) return;
  pending = true;
  if (scheduled || running) return;
  scheduleNolock();
}

void MainThreadEventHandler::timerCallback() {
  stopTimer();
  invoke();
}

void MainThreadEventHandler::handleMessage(const juce::Message &) { invoke(); }

void MainThreadEventHandler::invoke() {
  // The toolkit's event-context notification is not in our JUCE yet: open
  // the kernel's user-interface context directly.
  eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CODE_NONE, 0, nullptr);
  {
    const juce::ScopedLock hold(lock);
    running = true;
    pending = false;
    scheduled = false;
  }
  runs_.fetch_add(1);
  RunEnd end{[this] {
    const juce::ScopedLock hold(lock);
    lastRunEnd = now();
    running = false;
    if (pending && !scheduled) scheduleNolock();
  }};
  handleEvent();
}

QueueHandler::QueueHandler() : MainThreadEventHandler(kDefaultEventIntervalMs) {}

void QueueHandler::handleEvent() {
  if (!firstRunDone) {
    jmenu_startup();
    zel::app::environment::menuBarBuilt();
    fontpanel_refresh();
    firstRunDone = true;
  }
  if (!inTraceLoop()) sched_dequeue();
}

SysqueueHandler::SysqueueHandler() : MainThreadEventHandler(refreshIntervalMs(kDefaultFramesPerSecond)) {}

void SysqueueHandler::handleEvent() { sysqelem_dequeue(); }

SchedPollHandler::SchedPollHandler() : MainThreadEventHandler(kDefaultEventIntervalMs) {}

void SchedPollHandler::handleEvent() {
  if (zel::sched::overdrive() || inTraceLoop()) return;
  sched_poll(1);
}

}  // namespace zel::app
