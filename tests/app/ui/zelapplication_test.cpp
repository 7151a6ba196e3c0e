// The runner on a real message loop: nested runs and their quits, quitting
// at the outermost level, intervals that follow "zel", triggers before the
// runner exists; and the window helpers of the application class.

#include "app/zelapplication.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainThreadEventHandler.h"
#include "app/ZelApplication.h"
#include "app/leastforms.h"
#include "app/zelobj_internal.h"
#include "uikit/jmenu_internal.h"
#include "kernel/core/msg_stack_internal.h"
#include "tests/kernel/sys/sched_testing.h"

namespace {

int g_quits = 0;
void countQuit() { ++g_quits; }

class Runner : public zel::test::SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    m_obj_init();
    ASSERT_NE(zel::app::instance(), nullptr);
    zel::app::setQuitAction(&countQuit);
    g_quits = 0;
    zelapplication_init();
    runner = zelapplication_get();
    ASSERT_NE(runner, nullptr);
  }
  void TearDown() override {
    zelapplication_release();
    zel::app::setQuitAction(nullptr);
    SchedTest::TearDown();
  }
  void later(int ms, std::function<void()> fn) { juce::Timer::callAfterDelay(ms, std::move(fn)); }
  juce::ScopedJuceInitialiser_GUI gui;
  t_zelapplication *runner = nullptr;
};

TEST_F(Runner, TwoRunsNeedTwoQuitsAndQuitZeroAtTheTopDoesNothing) {
  std::vector<std::string> events;
  t_symbol *quit = gensym("quit"), *run = gensym("run");
  later(20, [&] {
    events.push_back("inner start");
    object_method(runner, run);  // depth 2
    events.push_back("inner end");
  });
  later(60, [&] { object_method(runner, quit, (void *)0); });
  later(100, [&] {
    events.push_back("outer still running");
    object_method(runner, quit, (void *)0);
  });
  object_method(runner, run);  // depth 1
  events.push_back("outer end");
  EXPECT_EQ(events, (std::vector<std::string>{"inner start", "inner end", "outer still running", "outer end"}));
  EXPECT_EQ(runner->runDepth, 0);
  object_method(runner, quit, (void *)0);
  EXPECT_EQ(g_quits, 0) << "quit 0 at depth 0 does nothing";
  t_atom one;
  atom_setlong(&one, 1);
  typedmess(&runner->ob, quit, 1, &one);
  EXPECT_EQ(g_quits, 1) << "quit 1 at depth 0 finishes quitting";
}

TEST_F(Runner, IntervalsFollowTheApplicationObject) {
  t_zelobj *app = zel::app::instance();
  object_attr_setlong(app, gensym("eventinterval"), 5);
  EXPECT_DOUBLE_EQ(runner->queueHandler->getIntervalMs(), 5.0);
  EXPECT_DOUBLE_EQ(runner->schedPollHandler->getIntervalMs(), 5.0);
  object_attr_setfloat(app, gensym("refreshrate"), 60.0);
  EXPECT_DOUBLE_EQ(runner->sysqueueHandler->getIntervalMs(), 1000.0 / 60.0);
  object_attr_setfloat(app, gensym("refreshrate"), 0.5);
  EXPECT_DOUBLE_EQ(runner->sysqueueHandler->getIntervalMs(), 1000.0 / 30.0);
  object_attr_setlong(app, gensym("eventinterval"), 2);
}

int g_deferred = 0;

// Runs the message loop until the condition holds (at most 3 s).
template <class Condition>
bool pumpUntil(Condition done) {
  const auto end = juce::Time::getMillisecondCounterHiRes() + 3000;
  while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  return done();
}
void deferred(t_object *, t_symbol *, short, t_atom *) { ++g_deferred; }

TEST_F(Runner, WorkQueuedBeforeTheRunnerRunsAfterItsStartAndTheMenuBarIsBuiltOnce) {
  zelapplication_release();
  g_deferred = 0;
  const long menus = zel::uikit::menus::startupCount();
  defer_low(zel::app::instance(), zel::asMethod(deferred), nullptr, 0, nullptr);
  zelapplication_triggerscheddequeue();  // dropped: no runner yet
  zelapplication_init();
  runner = zelapplication_get();
  EXPECT_TRUE(pumpUntil([] { return g_deferred == 1; }));
  EXPECT_EQ(zel::uikit::menus::startupCount(), menus + 1);
  zelapplication_triggerscheddequeue();
  juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
  EXPECT_EQ(zel::uikit::menus::startupCount(), menus + 1);
}

TEST_F(Runner, InTheTraceLoopTheFirstQueueRunBuildsTheMenuBarButSkipsTheQueue) {
  zelapplication_release();
  g_deferred = 0;
  const long menus = zel::uikit::menus::startupCount();
  defer_low(zel::app::instance(), zel::asMethod(deferred), nullptr, 0, nullptr);
  zel::msgdebug::state().inTraceLoop.store(1);
  zelapplication_init();
  runner = zelapplication_get();
  EXPECT_TRUE(pumpUntil([&] { return zel::uikit::menus::startupCount() == menus + 1; }));
  juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
  zel::msgdebug::state().inTraceLoop.store(0);
  EXPECT_EQ(zel::uikit::menus::startupCount(), menus + 1);
  EXPECT_EQ(g_deferred, 0);
  zel::test::drainQueues();
}

int g_fired = 0;
void fire(void *) { ++g_fired; }

TEST_F(Runner, WithOverdriveOnThePollHandlerRunsButPollsNothing) {
  t_clock *c = clock_new(nullptr, zel::asMethod(fire));
  g_fired = 0;
  zel::sched::setOverdrive(true);
  clock_fset(c, 0.0);
  const long before = runner->schedPollHandler->runCount();
  runner->schedPollHandler->invoke();
  EXPECT_EQ(runner->schedPollHandler->runCount(), before + 1);
  EXPECT_EQ(g_fired, 0);
  zel::sched::setOverdrive(false);
  runner->schedPollHandler->invoke();
  EXPECT_EQ(g_fired, 1);
  freeobject(reinterpret_cast<t_object *>(c));
}

// ---- the application's window helpers

TEST(WindowHelpers, HidingTemporaryWindowsSurvivesOneDeletingAnother) {
  juce::ScopedJuceInitialiser_GUI gui;
  struct Temp : juce::Component {
    std::unique_ptr<juce::Component> *victim = nullptr;
    void visibilityChanged() override {
      if (!isVisible() && victim) victim->reset();
    }
  };
  auto plain = std::make_unique<juce::Component>();
  auto first = std::make_unique<Temp>(), second = std::make_unique<Temp>();
  std::unique_ptr<juce::Component> other = std::make_unique<juce::Component>();
  for (juce::Component *c : {plain.get(), static_cast<juce::Component *>(first.get()),
                             static_cast<juce::Component *>(second.get())}) {
    c->setBounds(10, 10, 50, 50);
    c->setVisible(true);
  }
  plain->addToDesktop(0);
  first->addToDesktop(juce::ComponentPeer::windowIsTemporary);
  second->addToDesktop(juce::ComponentPeer::windowIsTemporary);
  other->setBounds(0, 0, 20, 20);
  other->setVisible(true);
  other->addToDesktop(juce::ComponentPeer::windowIsTemporary);
  second->victim = &other;  // hidden first (the walk runs from the last index), deletes "other"
  ZelApplication::hideAllTemporaryWindows();
  EXPECT_TRUE(plain->isVisible());
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(other, nullptr);
}

TEST(WindowHelpers, AcceptableComponentNeedsAVisibleChainAndAPointInside) {
  juce::Component parent, child;
  parent.setBounds(0, 0, 100, 80);
  child.setBounds(10, 10, 30, 30);
  parent.addAndMakeVisible(child);
  auto any = [](juce::Component *) { return true; };
  auto onlyParent = [&](juce::Component *c) { return c == &parent; };
  parent.setVisible(true);
  EXPECT_EQ(getAcceptableComponentAt(&parent, 15, 15, any), &child);
  EXPECT_EQ(getAcceptableComponentAt(&parent, 15, 15, onlyParent), &parent);
  EXPECT_EQ(getAcceptableComponentAt(&parent, 100, 15, any), nullptr) << "x equal to the width is outside";
  EXPECT_EQ(getAcceptableComponentAt(&parent, 99, 79, any), &parent);
  parent.setVisible(false);
  EXPECT_EQ(getAcceptableComponentAt(&parent, 15, 15, any), nullptr) << "an invisible parent hides its child";
}

}  // namespace
