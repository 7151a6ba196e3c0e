// The three main-thread handlers behind the scheduler's triggers. Any number
// of triggers, from any thread, become runs of handleEvent on the JUCE
// message thread, one at a time and never sooner than intervalMs after the
// previous run ended. The lock guards only the flags and times; it is never
// held while handleEvent runs, so a run may trigger its own handler.
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace zel::app {

/** Where the next run starts from: a posted message or a one-shot timer. */
struct ScheduleDecision {
  bool post;    // post one message to the handler
  int timerMs;  // otherwise start the timer with this delay
};

/** The delay rule: intervalMs after lastRunEnd, counted from now; a delay
    above 1 ms starts a timer truncated to whole ms, else a message. */
ScheduleDecision decideSchedule(double intervalMs, double lastRunEnd, double now);

class MainThreadEventHandler : public juce::Timer, public juce::MessageListener {
 public:
  /** The clock the delays are measured with (systimer_gettime unless a test
      sets its own). */
  using Clock = double (*)();

  explicit MainThreadEventHandler(double intervalMs);
  ~MainThreadEventHandler() override;

  void timerCallback() override;
  void handleMessage(const juce::Message &) override;
  /** The work of one run. */
  virtual void handleEvent() = 0;

  /** Asks for a run; any thread. */
  void triggerEvent();
  /** Performs a run; message thread. */
  void invoke();

  /** Takes effect at the next scheduling. */
  void setIntervalMs(double ms);
  double getIntervalMs() const;
  /** How many runs have started (also those whose work was skipped). */
  long runCount() const { return runs_.load(); }
  static void setClock(Clock clock);

 private:
  // Under lock: marks the handler scheduled and starts the timer or posts.
  void scheduleNolock();

  juce::CriticalSection lock;
  bool pending = false;
  bool scheduled = false;
  bool running = false;
  double intervalMs;
  double lastRunEnd = 0;
  std::atomic<long> runs_{0};

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainThreadEventHandler)
};

/** The main queue; on its first run it also builds the menu bar. */
class QueueHandler : public MainThreadEventHandler {
 public:
  QueueHandler();
  void handleEvent() override;

 private:
  bool firstRunDone = false;
};

/** The system queue (redraws), paced by the refresh rate. */
class SysqueueHandler : public MainThreadEventHandler {
 public:
  SysqueueHandler();
  void handleEvent() override;
};

/** Scheduler polls from the main thread. */
class SchedPollHandler : public MainThreadEventHandler {
 public:
  SchedPollHandler();
  void handleEvent() override;
};

/** 1000 / fps, or the 30-frames interval when fps is below 1. */
double refreshIntervalMs(double fps);

}  // namespace zel::app
