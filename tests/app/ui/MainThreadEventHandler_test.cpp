// The main-thread handlers on a real JUCE message loop: triggers coalesce,
// runs are spaced by the interval, a trigger during a run gives exactly one
// more run, a throwing run does not stop the handler for good.

#include "app/MainThreadEventHandler.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "zel/systimer.h"

namespace {

using zel::app::MainThreadEventHandler;

double g_fakeNow = 1000.0;
double fakeClock() { return g_fakeNow; }

void pump(int ms) {
  const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
  while (juce::Time::getMillisecondCounterHiRes() < end) juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// Runs the message loop until the handler has run n times (at most 3 s, as
// a loaded machine may be slow to deliver).
bool pumpUntilRuns(const MainThreadEventHandler &h, long n) {
  const auto end = juce::Time::getMillisecondCounterHiRes() + 3000;
  while (h.runCount() < n && juce::Time::getMillisecondCounterHiRes() < end)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  return h.runCount() >= n;
}

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
double juceClock() { return juce::Time::getMillisecondCounterHiRes(); }

class Counting : public MainThreadEventHandler {
 public:
  explicit Counting(double interval) : MainThreadEventHandler(interval) {}
  void handleEvent() override {
    starts.push_back(nowMs());
    if (retrigger-- > 0) triggerEvent();
    if (throwOnce) {
      throwOnce = false;
      throw std::runtime_error("run failed");
    }
    ends.push_back(nowMs());
  }
  std::vector<double> starts, ends;
  int retrigger = 0;
  bool throwOnce = false;
};

class Handlers : public testing::Test {
 protected:
  juce::ScopedJuceInitialiser_GUI gui;
  void TearDown() override { MainThreadEventHandler::setClock(nullptr); }
};

TEST(ScheduleDecision, DelaysAboveOneMillisecondStartATimer) {
  struct Row {
    double interval, lastEnd, now;
    bool post;
    int timer;
  } rows[] = {
      {2.0, 100.0, 101.0, true, 0},   // exactly 1.0 ms left: a message
      {2.5, 100.0, 101.0, false, 1},  // 1.5 ms: a 1 ms timer
      {33.3, 100.0, 100.0, false, 33},
      {2.0, 100.0, 150.0, true, 0},   // long past the interval
      {2.0, 100.0, 90.0, false, 2},   // a clock behind the last end counts 0 elapsed
      {0.0, 0.0, 5.0, true, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.interval);
    zel::app::ScheduleDecision d = zel::app::decideSchedule(r.interval, r.lastEnd, r.now);
    EXPECT_EQ(d.post, r.post);
    if (!r.post) {
      EXPECT_EQ(d.timerMs, r.timer);
    }
  }
}

TEST(RefreshInterval, FollowsTheRateAndNeverDividesBelowOne) {
  EXPECT_DOUBLE_EQ(zel::app::refreshIntervalMs(0.5), 1000.0 / 30.0);
  EXPECT_DOUBLE_EQ(zel::app::refreshIntervalMs(0), 1000.0 / 30.0);
  EXPECT_DOUBLE_EQ(zel::app::refreshIntervalMs(-4), 1000.0 / 30.0);
  EXPECT_DOUBLE_EQ(zel::app::refreshIntervalMs(60), 1000.0 / 60.0);
}

TEST_F(Handlers, WithTheClockInjectedAOneAndAHalfMillisecondDelayStartsAOneMillisecondTimer) {
  MainThreadEventHandler::setClock(&fakeClock);
  Counting h(1.5);
  h.invoke();  // the last run ends "now"
  h.triggerEvent();
  EXPECT_TRUE(h.isTimerRunning());
  EXPECT_EQ(h.getTimerInterval(), 1);
  EXPECT_TRUE(pumpUntilRuns(h, 2));

  Counting m(1.0);
  m.invoke();
  m.triggerEvent();
  EXPECT_FALSE(m.isTimerRunning()) << "a delay of exactly 1 ms posts a message";
  EXPECT_TRUE(pumpUntilRuns(m, 2));
}

TEST_F(Handlers, AThousandTriggersFromFourThreadsCauseOneRun) {
  MainThreadEventHandler::setClock(&juceClock);
  Counting h(80);
  h.invoke();  // a run just ended: the next waits a full interval
  ASSERT_EQ(h.runCount(), 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&h] {
      for (int i = 0; i < 250; ++i) h.triggerEvent();
    });
  for (auto &t : threads) t.join();
  EXPECT_TRUE(pumpUntilRuns(h, 2));
  pump(150);
  EXPECT_EQ(h.runCount(), 2);
}

TEST_F(Handlers, ATriggerDuringARunCausesExactlyOneMoreRunAnIntervalAfterItsEnd) {
  MainThreadEventHandler::setClock(&juceClock);
  Counting h(40);
  h.retrigger = 1;
  h.triggerEvent();
  EXPECT_TRUE(pumpUntilRuns(h, 2));
  pump(100);
  ASSERT_EQ(h.runCount(), 2);
  ASSERT_EQ(h.starts.size(), 2u);
  EXPECT_GE(h.starts[1] - h.ends[0], 40.0 - 1.5);
}

TEST_F(Handlers, ARunThatThrowsLeavesTheHandlerAbleToRunAgain) {
  MainThreadEventHandler::setClock(&juceClock);
  Counting h(2);
  h.throwOnce = true;
  h.retrigger = 1;  // a trigger pending when the run fails
  EXPECT_THROW(h.invoke(), std::runtime_error);
  EXPECT_TRUE(pumpUntilRuns(h, 2)) << "the pending trigger was scheduled by the unwind";
  h.triggerEvent();
  EXPECT_TRUE(pumpUntilRuns(h, 3));
}

}  // namespace
