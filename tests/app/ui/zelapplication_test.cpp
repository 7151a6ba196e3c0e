// The runner on a real message loop: nested runs and their quits, quitting
// at the outermost level, intervals that follow "zel", triggers before the
// runner exists; and the window helpers of the application class.

#include "app/runner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainThreadEventHandler.h"
#include "app/ZelApplication.h"
#include "app/leastforms.h"
#include "app/remote/remote_internal.h"
#include "app/startup.h"
#include "app/zelobj_internal.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jmenu_testing.h"
#include "zel/jwind.h"
#include "kernel/core/msg_stack_internal.h"
#include "tests/kernel/sys/sched_testing.h"

namespace {

// Counts how often the runner reaches the quit action. The fixture sets it to zero for each test.
int g_quits = 0;
void countQuit() { ++g_quits; }

class Runner : public zel::test::SchedTest {
 protected:
  // The application object must exist before the quit action and the runner are set up. The
  // counting quit action takes the place of the real one, so a test can finish quitting without
  // ending the test program.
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
  // The runner is released before the quit action is cleared and before the kernel goes away, in
  // the reverse of the order in SetUp.
  void TearDown() override {
    zelapplication_release();
    zel::app::setQuitAction(nullptr);
    SchedTest::TearDown();
  }
  // The callback is delivered by the message loop, so it comes only while some run or pump is
  // dispatching.
  void later(int ms, std::function<void()> fn) { juce::Timer::callAfterDelay(ms, std::move(fn)); }
  juce::ScopedJuceInitialiser_GUI gui;
  t_zelapplication *runner = nullptr;
};

// The outer run starts at the bottom of the test. At 20 ms a timer starts a second run inside it,
// at 60 ms a quit ends that inner run, and at 100 ms another quit ends the outer one. The event
// list proves that each quit ended just one level.
TEST_F(Runner, TwoRunsNeedTwoQuitsAndQuitZeroAtTheTopDoesNothing) {
  std::vector<std::string> events;
  t_symbol *quit = gensym("quit"), *run = gensym("run");
  later(20, [&] {
    events.push_back("inner start");
    object_method(runner, run);  // depth 2
    events.push_back("inner end");
  });
  // This fires while the inner run is dispatching. The inner run then returns into the 20 ms
  // callback, which goes on to note "inner end".
  later(60, [&] { object_method(runner, quit, (void *)0); });
  later(100, [&] {
    events.push_back("outer still running");
    object_method(runner, quit, (void *)0);
  });
  object_method(runner, run);  // depth 1
  events.push_back("outer end");
  EXPECT_EQ(events, (std::vector<std::string>{"inner start", "inner end", "outer still running", "outer end"}));
  EXPECT_EQ(runner->runDepth, 0);
  // Both runs have returned, so the depth is 0 and a quit with 0 has no run to end. The same
  // message with 1 does reach the quit action.
  object_method(runner, quit, (void *)0);
  EXPECT_EQ(g_quits, 0) << "quit 0 at depth 0 does nothing";
  t_atom one;
  atom_setlong(&one, 1);
  typedmess(&runner->ob, quit, 1, &one);
  EXPECT_EQ(g_quits, 1) << "quit 1 at depth 0 finishes quitting";
}

// The event interval is used directly as milliseconds, for both the queue and the scheduler poll.
// The refresh rate is turned into a period: 60 gives 1000 / 60, about 16.7 ms.
TEST_F(Runner, IntervalsFollowTheApplicationObject) {
  t_zelobj *app = zel::app::instance();
  object_attr_setlong(app, gensym("eventinterval"), 5);
  EXPECT_DOUBLE_EQ(runner->queueHandler->getIntervalMs(), 5.0);
  EXPECT_DOUBLE_EQ(runner->schedPollHandler->getIntervalMs(), 5.0);
  object_attr_setfloat(app, gensym("refreshrate"), 60.0);
  EXPECT_DOUBLE_EQ(runner->sysqueueHandler->getIntervalMs(), 1000.0 / 60.0);
  // A rate of 0.5 would mean 2000 ms if taken literally. The handler gets the period of 30 per
  // second instead, about 33.3 ms.
  object_attr_setfloat(app, gensym("refreshrate"), 0.5);
  EXPECT_DOUBLE_EQ(runner->sysqueueHandler->getIntervalMs(), 1000.0 / 30.0);
  object_attr_setlong(app, gensym("eventinterval"), 2);
}

int g_deferred = 0;

// Runs the message loop until the condition holds (at most 3 s).
template <class Condition>
bool pumpUntil(Condition done) {
  // The loop runs in slices of 5 ms and the condition is tested between them. It is tested once
  // more at the end, so a timeout gives false unless the condition has just come true.
  const auto end = juce::Time::getMillisecondCounterHiRes() + 3000;
  while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  return done();
}
void deferred(t_object *, t_symbol *, short, t_atom *) { ++g_deferred; }

TEST_F(Runner, WorkQueuedBeforeTheRunnerRunsAfterItsStartAndTheMenuBarIsBuiltOnce) {
  // The fixture has already made a runner. It is released so that the work below is queued, and
  // the first trigger sent, while there is none.
  zelapplication_release();
  g_deferred = 0;
  // The count goes on across tests, so the checks compare with this starting value and not with a
  // fixed number.
  const long menus = zel::uikit::menus::startupCount();
  defer_low(zel::app::instance(), zel::asMethod(deferred), nullptr, 0, nullptr);
  zelapplication_triggerscheddequeue();  // dropped: no runner yet
  zelapplication_init();
  runner = zelapplication_get();
  EXPECT_TRUE(pumpUntil([] { return g_deferred == 1; }));
  EXPECT_EQ(zel::uikit::menus::startupCount(), menus + 1);
  // A second trigger runs the queue again, and 50 ms of dispatching gives a repeated menu start-up
  // time to show itself.
  zelapplication_triggerscheddequeue();
  juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
  EXPECT_EQ(zel::uikit::menus::startupCount(), menus + 1);
}

// The trace flag is set before the new runner exists, so its very first queue run already sees it.
// That run must still build the menu bar, but leave the deferred call waiting.
TEST_F(Runner, InTheTraceLoopTheFirstQueueRunBuildsTheMenuBarButSkipsTheQueue) {
  zelapplication_release();
  g_deferred = 0;
  const long menus = zel::uikit::menus::startupCount();
  defer_low(zel::app::instance(), zel::asMethod(deferred), nullptr, 0, nullptr);
  zel::msgdebug::state().inTraceLoop.store(1);
  zelapplication_init();
  runner = zelapplication_get();
  EXPECT_TRUE(pumpUntil([&] { return zel::uikit::menus::startupCount() == menus + 1; }));
  // Another 30 ms of queue runs under the flag: the menu bar must not be built again and the
  // deferred call must still not come.
  juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
  zel::msgdebug::state().inTraceLoop.store(0);
  EXPECT_EQ(zel::uikit::menus::startupCount(), menus + 1);
  EXPECT_EQ(g_deferred, 0);
  // Runs the deferred call that is still waiting, so it does not linger into the teardown. The
  // flag has been cleared by then.
  zel::test::drainQueues();
}

int g_fired = 0;
void fire(void *) { ++g_fired; }

// The clock is due at once, with a delay of 0, and the handler is invoked by hand. With overdrive
// on, the run is counted but the clock does not fire; with overdrive off, the next invocation
// fires it.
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
    // JUCE calls this from within setVisible, so the victim leaves the desktop while
    // hideAllTemporaryWindows is still walking it. The walk must cope with a list that shrinks
    // under it.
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
  // This window lacks the temporary flag, so it has to stay visible.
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

// The child covers 10 to 39 on both axes of the 100 by 80 parent, so the point 15, 15 lies in
// both. The deepest accepted component wins, and when the test refuses the child the answer falls
// back to the parent.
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
  // The child's own visible flag is still set; only the parent is hidden, and that is enough to
  // rule out both.
  parent.setVisible(false);
  EXPECT_EQ(getAcceptableComponentAt(&parent, 15, 15, any), nullptr) << "an invisible parent hides its child";
}

// ---- focus

// What the focus steps did, in order: a temporary window hidden, the windows
// told, each with whether the kernel had been told of a suspension by then.
std::vector<std::string> g_focus;
// Read at the moment of each event, which is how the test can tell whether the kernel was told
// before or after the windows.
std::string kernelState() { return zel::sched::stopKeyState().suspended ? "suspended" : "running"; }

struct FocusOwner {
  t_object ob;
};
// Stands in for a window's owner and notes the value it was sent together with the kernel state at
// that moment.
void *focusProcessactive(FocusOwner *, long active) {
  g_focus.push_back("windows " + std::to_string(active) + " " + kernelState());
  return nullptr;
}

struct NotingPopup : juce::Component {
  void visibilityChanged() override {
    if (!isVisible()) g_focus.push_back("popup hidden " + kernelState());
  }
};

// Hears the kernel's suspend reports (0 suspended, 1 resumed).
struct SuspendHeard {
  t_object ob;
  // Borrowed from the test, which sets it before the listener is connected. The vector must
  // outlive the listener.
  std::vector<t_atom_long> *heard;
};

class Focus : public zel::test::SchedTest {
 protected:
  // The window class has to be registered before the test can create a "jwind". The event list is
  // global, so it is emptied here.
  void SetUp() override {
    SchedTest::SetUp();
    jwind_initclass();
    sched_ui_init();
    g_focus.clear();
  }
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(Focus, AwayAndBackGiveOneSuspendAndOneResumeInTheirOrders) {
  // The static initialisers run once per process, so a repeated test does not register the classes
  // a second time.
  static t_class *ownerClass = [] {
    t_class *c = class_new("apptestfocusowner", nullptr, nullptr, sizeof(FocusOwner), nullptr, 0);
    class_addmethod(c, zel::asMethod(focusProcessactive), "processactive", atomtype_cant, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  static t_class *listenerClass = [] {
    t_class *c = class_new("apptestsuspendheard", nullptr, nullptr, sizeof(SuspendHeard), nullptr, 0);
    // The unary plus turns the captureless lambda into a plain function pointer, which asMethod
    // can take.
    class_addmethod(c, zel::asMethod(+[](SuspendHeard *x, t_atom_long v) { x->heard->push_back(v); }), "int",
                    atomtype_long, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  auto *owner = static_cast<t_object *>(object_alloc(ownerClass));
  t_atom a;
  atom_setobj(&a, owner);
  // The owner is handed over as the creation argument, and this is how the "processactive" message
  // finds its way to it.
  auto *window = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
  ASSERT_NE(window, nullptr);
  NotingPopup popup;
  popup.setBounds(10, 10, 40, 40);
  popup.setVisible(true);
  popup.addToDesktop(juce::ComponentPeer::windowIsTemporary);
  std::vector<t_atom_long> reports;
  auto *listener = static_cast<SuspendHeard *>(object_alloc(listenerClass));
  listener->heard = &reports;
  // This object only carries the outlet. It borrows the listener's class but receives nothing, so
  // its heard pointer is never used.
  auto *source = static_cast<t_object *>(object_alloc(listenerClass));
  void *out = outlet_new(source, nullptr);
  outlet_add(out, listener);
  // The symbol's s_thing is the address of a slot that holds an outlet. Placing the test's outlet
  // there leads the kernel's reports to the listener.
  auto **slot = reinterpret_cast<void **>(gensym("##suspend##")->s_thing);
  ASSERT_NE(slot, nullptr);
  *slot = out;

  bool background = false;
  // The same change is announced twice, and the second call must add nothing. Going away, the
  // popup is hidden while the kernel still runs, then the kernel is suspended, and the windows
  // hear of it last.
  zel::app::focusChanged(background, false);
  zel::app::focusChanged(background, false);
  EXPECT_EQ(g_focus, (std::vector<std::string>{"popup hidden running", "windows 0 suspended"}));
  g_focus.clear();
  // Coming back, the windows are told while the kernel is still suspended, and only then does the
  // kernel resume.
  zel::app::focusChanged(background, true);
  zel::app::focusChanged(background, true);
  EXPECT_EQ(g_focus, (std::vector<std::string>{"windows 1 suspended"}));
  EXPECT_EQ(kernelState(), "running") << "the kernel hears of the resumption last";
  zel::test::drainQueues();
  EXPECT_EQ(reports, (std::vector<t_atom_long>{0, 1})) << "one suspension and one resumption";

  *slot = nullptr;
  // The slot has been emptied first, so no report can be sent through the outlet once its
  // connection and its owner are gone.
  outlet_rm(out, listener);
  freeobject(source);
  freeobject(&listener->ob);
  freeobject(window);
  freeobject(owner);
}

// ---- the command line handed to the remote layer

TEST(RemoteLayer, AProgramWithoutArgumentsPreparesItWithNull) {
  // The program's early start-up has the kernel up before the remote layer
  // makes its classes.
  ASSERT_EQ(obex_init(), KERR_NONE);
  juce::ScopedJuceInitialiser_GUI gui;
  // The real life steps are kept and put back at the end. In between, the first step only prepares
  // the remote layer and the other four do nothing.
  const zel::app::LifeSteps saved = zel::app::lifeSteps();
  zel::app::lifeSteps() = {[] {
                             zel::app::prepareRemote();
                             return 0L;
                           },
                           [] {}, [] {}, [] {}, [] {}};
  zelremote_prepare("earlier", 1);  // what the start-up must replace
  {
    ZelApplication app;
    app.initialise({});
    EXPECT_EQ(zel::app::commandLine(), nullptr);
    app.shutdown();
  }
  // Signal handling is process-wide, so SIGTERM gets its default action back before other tests
  // run.
  std::signal(SIGTERM, SIG_DFL);
  zel::app::lifeSteps() = saved;
  EXPECT_FALSE(zel::app::remote::commandLineGiven());
  EXPECT_EQ(zel::app::remote::role(), 2);
}

}  // namespace
