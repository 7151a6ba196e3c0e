// The scheduler and timing messages of "zel": range checks, replies,
// overdrive and its locks, and quitting.

#include <gtest/gtest.h>

#include <thread>

#include "kernel/core/msg_stack_internal.h"
#include "app/platform_hooks.h"
#include "app/relaunch.h"
#include "platform/cocoa_utils.h"
#include "content/workspace/zelworkspace.h"
#include "tests/app/zel_app_testing.h"
#include "tests/support/temp_folder.h"
#include "uikit/jmenu_internal.h"
#include "zel/jmenu.h"
#include "zel/path.h"

namespace {

using zel::test::Heard;
using zel::test::ZelApp;

// The cases send timing messages to the application object and read the answers through a recorder
// bound to the symbol "r": a query such as "getslop r" sends its value there, and takeReply turns
// it into one string. SetUp gives the interval, the refresh rate and the options flag fixed values
// that the expected answers rely on. The overdrive cases compare the state in effect with the
// locks held. The quit cases extend the same fixture and watch whether the windows were asked to
// close and whether the runner was told to quit.
class ZelTiming : public ZelApp {
 protected:
  void SetUp() override {
    ZelApp::SetUp();
    reply = zel::test::newRecorder();
    owned.push_back(reply);
    gensym("r")->s_thing = reply;
    zel::app::setTimerInterval(1);
    zel::app::setRefreshRate(30);
    // Cleared after the two setters, so that nothing they do to the flag is taken for the effect
    // of a message.
    zel::app::optionsChanged() = 0;
  }
  void TearDown() override {
    // The symbol is global and outlives the fixture, so it must let go of the recorder before the
    // rest is torn down.
    gensym("r")->s_thing = nullptr;
    ZelApp::TearDown();
  }
  // The one reply the recorder bound to "r" got, as "selector value".
  std::string takeReply() {
    // Takes the messages and empties the list in one step, so the next call counts only newer
    // replies.
    std::vector<Heard> h = std::exchange(zel::test::heard(reply), {});
    // Anything but one message with one argument gives a text such as "(2 replies)", which equals
    // no expected answer and shows the count in the failure.
    if (h.size() != 1 || h[0].args.size() != 1) return "(" + std::to_string(h.size()) + " replies)";
    return h[0].selector + " " + h[0].args[0];
  }
  // The state in effect, which a lock can hold at a value other than the one "preempt" asked for.
  long actual() { return zel::app::overdrive().actual.load(); }
  t_object *reply = nullptr;
};

TEST_F(ZelTiming, IntervalAcceptsOneToTwentyMilliseconds) {
  // The rows share one interval and their order matters. It starts at 1, and 0.5, 25 and 20.5 are
  // refused rather than clamped, so the reply stays 1. Then 20, the upper limit, is taken, and the
  // last row shows a real change back to 1, the lower limit.
  struct Row {
    const char *message;
    const char *reply;
  } rows[] = {{"interval 0.5", "float 1"}, {"interval 25", "float 1"}, {"interval 20.5", "float 1"},
              {"interval 20", "float 20"}, {"interval 1", "float 1"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    send(r.message);
    send("sendinterval r");
    EXPECT_EQ(takeReply(), r.reply);
  }
  EXPECT_EQ(zel::app::optionsChanged().load(), 1);
}

TEST_F(ZelTiming, OutOfRangeIntervalLeavesTheOptionsUnchanged) {
  send("interval 25");
  EXPECT_EQ(zel::app::optionsChanged().load(), 0);
}

TEST_F(ZelTiming, EventIntervalStoresNegativeAsZero) {
  send("seteventinterval -5");
  send("geteventinterval r");
  EXPECT_EQ(takeReply(), "int 0");
  send("seteventinterval 7");
  EXPECT_EQ(app()->eventinterval, 7);
  // Puts the starting value back.
  send("seteventinterval 2");
}

TEST_F(ZelTiming, SlopBelowOneIsIgnored) {
  // A value below 1 is dropped, not raised to 1: the reply is still the starting 25.
  send("setslop 0.5");
  send("getslop r");
  EXPECT_EQ(takeReply(), "float 25");
  send("setslop 3");
  send("getslop r");
  EXPECT_EQ(takeReply(), "float 3");
}

TEST_F(ZelTiming, ThrottlesIgnoreZeroAndReplyTheirDefaults) {
  struct Row {
    const char *set;
    const char *get;
    const char *before;
  } rows[] = {{"setpollthrottle", "getpollthrottle r", "int 40"},
              {"setqueuethrottle", "getqueuethrottle r", "int 100"},
              {"setsysqelemthrottle", "getsysqelemthrottle r", "int 1000"}};
  // For each row the default is read, 0 is sent and must leave it in place, then 12 must be
  // stored. The poll throttle, for example, answers 40, 40 and 12.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.set);
    send(r.get);
    EXPECT_EQ(takeReply(), r.before);
    send(std::string(r.set) + " 0");
    send(r.get);
    EXPECT_EQ(takeReply(), r.before);
    send(std::string(r.set) + " 12");
    send(r.get);
    EXPECT_EQ(takeReply(), "int 12");
  }
}

TEST_F(ZelTiming, RefreshRateIgnoresZeroAndTellsClientsOfAChange) {
  t_object *client = zel::test::newRecorder();
  owned.push_back(client);
  object_attach_byptr(client, appObject());
  // Sent while the client is attached, so the case also shows that an ignored rate causes no
  // notice.
  send("refreshrate 0");
  send("getrefreshrate r");
  EXPECT_EQ(takeReply(), "float 30");
  EXPECT_TRUE(zel::test::heard(client).empty());
  send("refreshrate 60");
  send("getrefreshrate r");
  EXPECT_EQ(takeReply(), "float 60");
  // Detached before the ASSERT, so that a failed check does not leave the client attached to the
  // application object.
  object_detach_byptr(client, appObject());
  ASSERT_EQ(zel::test::heard(client).size(), 1u);
  EXPECT_EQ(zel::test::heard(client)[0].selector, "notify:attr_modified:refreshrate");
}

TEST_F(ZelTiming, AReplyToAnUnboundNameSendsNothing) {
  // Unbinds the name explicitly, so the result does not depend on what it held before. The
  // recorder on "r" then shows that the answers were not sent there instead.
  gensym("zelnobodyhere")->s_thing = nullptr;
  send("getpollthrottle zelnobodyhere");
  send("checkpreempt zelnobodyhere");
  EXPECT_TRUE(zel::test::heard(reply).empty());
}

TEST_F(ZelTiming, PreemptSetsOverdriveAndCheckpreemptRepliesIt) {
  // The value is reduced to a flag: 5 turns overdrive on and is reported as 1.
  send("preempt 5");
  EXPECT_EQ(actual(), 1);
  send("checkpreempt r");
  EXPECT_EQ(takeReply(), "int 1");
  send("preempt 0");
  EXPECT_EQ(actual(), 0);
}

TEST_F(ZelTiming, LockWithoutFlagTurnsOverdriveOffUntilTheMatchingUnlock) {
  send("preempt 1");
  // The argument is the state to hold while locked, here off. The release brings back the 1 that
  // "preempt" asked for.
  zel::app::lockOverdrive(0);
  EXPECT_EQ(actual(), 0);
  zel::app::unlockOverdrive(0);
  EXPECT_EQ(actual(), 1);
}

TEST_F(ZelTiming, LockWithFlagTurnsOverdriveOnUntilTheLastRelease) {
  // Here overdrive was off beforehand, so the lock forces it on and the release returns it to 0.
  zel::app::lockOverdrive(1);
  EXPECT_EQ(actual(), 1);
  zel::app::unlockOverdrive(1);
  EXPECT_EQ(actual(), 0);
}

TEST_F(ZelTiming, NestedLocksKeepOverdriveOffUntilTheLastRelease) {
  send("preempt 1");
  zel::app::lockOverdrive(0);
  // The locks are counted: 2 after this line, 1 after the first release, 0 after the second. Only
  // at 0 does the requested state return.
  zel::app::lockOverdrive(0);
  EXPECT_EQ(actual(), 0);
  zel::app::unlockOverdrive(0);
  EXPECT_EQ(actual(), 0);
  zel::app::unlockOverdrive(0);
  EXPECT_EQ(actual(), 1);
}

TEST_F(ZelTiming, UnlockWithoutLockChangesNothing) {
  send("preempt 1");
  // A release with no lock held reports success and leaves the count at 0. If it went to -1, the
  // next lock would bring it only to 0 and would not count as held.
  EXPECT_EQ(zel::app::unlockOverdrive(0), KERR_NONE);
  EXPECT_EQ(actual(), 1);
  EXPECT_EQ(zel::app::overdrive().locks.load(), 0);
  // The kernel's debugger releases through the service table.
  EXPECT_EQ(zelcore_zel_unlockoverdrive(nullptr, 0), KERR_NONE);
  EXPECT_EQ(zel::app::overdrive().locks.load(), 0);
}

TEST_F(ZelTiming, TheLockCountStopsAtItsLimit) {
  // The count goes up to 255. The next lock is refused with an error and must not change the
  // count, or the releases below would no longer match.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(zel::app::lockOverdrive(1), KERR_NONE);
  EXPECT_NE(zel::app::lockOverdrive(1), KERR_NONE);
  EXPECT_EQ(zel::app::overdrive().locks.load(), 255);
  // 254 releases leave one of the 255 locks, so overdrive stays on. They pass 0 although the locks
  // were taken with 1: the flag given to a release does not switch the state here.
  for (int i = 0; i < 254; ++i) zel::app::unlockOverdrive(0);
  EXPECT_EQ(actual(), 1);
  zel::app::unlockOverdrive(0);
  EXPECT_EQ(actual(), 0);
}

TEST_F(ZelTiming, TheOverdriveMenuCommandIsCheckedAndEnabledOnlyWithoutLocks) {
  // The interface file's Overdrive item, in a menu of its own.
  zel::test::TempFolder folder;
  ASSERT_TRUE(folder.write("zi.json", R"({"interface": {"commands": [{"message": "overdrive", "label": "Overdrive"}],
      "menus": [{"id": "overdrivetestmenu", "commands": ["overdrive"]}]}})"));
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  // Splits the full path into a folder id and a file name, which the menu loader takes in the
  // opposite order.
  ASSERT_EQ(path_frompathname(folder.file("zi.json").c_str(), &path, name), 0);
  ASSERT_EQ(jmenu_interface_fromfile(name, path), 0);
  _jcommand *c = jcommand_lookup(gensym("overdrive"));
  ASSERT_NE(c, nullptr);
  // Each level is checked before front() is used on it, because front() on an empty container is
  // undefined.
  ASSERT_TRUE(c->menus && !c->menus->empty() && !c->menus->front()->items->empty());
  _jmenuitem *item = c->menus->front()->items->front();
  auto checked = [] {
    // Starts at -1, so a query that writes no state cannot be mistaken for unchecked (0) or
    // checked (1).
    long state = -1;
    jmenu_command_getstate(gensym("overdrive"), &state);
    return state;
  };
  send("preempt 1");
  EXPECT_EQ(checked(), 1);
  EXPECT_EQ(item->enabled, 1);
  zel::app::lockOverdrive(0);
  EXPECT_EQ(checked(), 0) << "a lock turns it off";
  EXPECT_EQ(item->enabled, 0) << "and the item cannot be chosen while locked";
  zel::app::unlockOverdrive(0);
  EXPECT_EQ(checked(), 1);
  EXPECT_EQ(item->enabled, 1);
}

// ---- quitting

class ZelQuit : public ZelTiming {
 protected:
  void SetUp() override {
    ZelTiming::SetUp();
    runner = zel::test::newRecorder();
    owned.push_back(runner);
    // The recorder takes the place of the object that would end the program, so a quit that goes
    // through is only recorded.
    gensym("zelapplication")->s_thing = runner;
    zel::app::neighbours::windows().closeallCalls = 0;
  }
  void TearDown() override {
    gensym("zelapplication")->s_thing = nullptr;
    // Both flags are process-wide. A completed quit leaves the first at 1 and the trace loop cases
    // leave the second at 1, which would affect the quits of later cases.
    zel::msgdebug::state().quitting.store(0);
    zel::msgdebug::state().inTraceLoop.store(0);
    ZelTiming::TearDown();
  }
  long closeallCalls() { return zel::app::neighbours::windows().closeallCalls.load(); }
  t_object *runner = nullptr;
};

TEST_F(ZelQuit, QuitFromAnotherThreadRunsOnTheMainThreadAtTheNextQueueRun) {
  std::thread timer([this] { send("quit"); });
  // The join comes first, so the message has certainly been sent when the count is still found to
  // be 0. Only running the queue on this thread performs the quit.
  timer.join();
  EXPECT_EQ(closeallCalls(), 0);
  zel::test::drainQueues();
  EXPECT_EQ(closeallCalls(), 1);
}

// Clock callback, called with the fixture that was given to clock_new. It checks the count itself,
// because after the pass it would be too late to see whether the quit ran inside the callback.
void quitFromClock(ZelQuit *test) {
  typedmess(gensym("zel")->s_thing, gensym("quit"), 0, nullptr);
  // Still inside the pass: nothing has run yet.
  EXPECT_EQ(zel::app::neighbours::windows().closeallCalls.load(), 0);
  (void)test;
}

TEST_F(ZelQuit, QuitFromAClockWaitsUntilThePassIsOver) {
  t_clock *c = clock_new(this, zel::asMethod(quitFromClock));
  // Due at T(1), well before the T(10) given to the pass below, so the callback fires during that
  // pass.
  clock_fset(c, T(1));
  sched_takepoll(1, T(10));
  EXPECT_EQ(closeallCalls(), 0);
  zel::test::drainQueues();
  EXPECT_EQ(closeallCalls(), 1);
  freeobject(reinterpret_cast<t_object *>(c));
}

TEST_F(ZelQuit, QuitnowFromAnotherThreadIsHandedToTheMainThread) {
  std::thread worker([this] { send("quitnow"); });
  worker.join();
  EXPECT_EQ(closeallCalls(), 0);
  zel::test::drainQueues();
  EXPECT_EQ(closeallCalls(), 1);
}

TEST_F(ZelQuit, DuringTheTraceLoopQuittingIsRefusedWithAnAlert) {
  zel::msgdebug::state().inTraceLoop.store(1);
  // The refusal comes before anything else happens: no window is asked to close, the runner hears
  // nothing and the workspace is not marked as quitting.
  wind_quit();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].message, "Quitting is not possible now");
  EXPECT_EQ(alerts[0].explanation, "Before you can quit, you need to finish debugging");
  EXPECT_EQ(alerts[0].buttons[0], "OK");
  EXPECT_EQ(alerts[0].buttonCount(), 1);
  EXPECT_EQ(closeallCalls(), 0);
  EXPECT_TRUE(zel::test::heard(runner).empty());
  EXPECT_EQ(zelworkspace_getglobal()->quitting, 0);
}

TEST_F(ZelQuit, AWindowThatRefusesKeepsTheProgramRunning) {
  t_object *client = zel::test::newRecorder();
  owned.push_back(client);
  object_attach_byptr(client, appObject());
  // An answer of 1 stands for a window that refuses to close.
  zel::app::neighbours::windows().closeallAnswer = 1;
  wind_quit();
  object_detach_byptr(client, appObject());
  EXPECT_EQ(closeallCalls(), 1);
  EXPECT_EQ(app()->quitting, 0);
  std::vector<std::string> heard;
  for (const Heard &h : zel::test::heard(client)) heard.push_back(h.selector);
  // Two notices, because the quitting attribute is raised before the windows are asked and taken
  // back after the refusal. Its final value is 0.
  EXPECT_EQ(heard, (std::vector<std::string>{"notify:attr_modified:quitting", "notify:attr_modified:quitting"}));
  EXPECT_EQ(zelworkspace_getglobal()->quitting, 0);
  EXPECT_EQ(zel::msgdebug::state().quitting.load(), 0);
  EXPECT_TRUE(zel::test::heard(runner).empty());
}

// A relaunch whose quit a window refuses is forgotten: the next plain quit
// that goes through ends the program without starting it again.
TEST_F(ZelQuit, ARelaunchWhoseQuitIsRefusedDoesNotComeBackWithTheNextQuit) {
  zel::app::installPlatformHooks();
  std::vector<std::string> execs;
  // Records the path instead of replacing the process. The lambda refers to the local execs, so
  // the hook has to be removed before this case returns.
  zel::app::relaunch::setExecHook([&](const char *path, char **) {
    execs.push_back(path);
    return 0;
  });
  std::string name = "Zel";
  char *argv[] = {name.data(), nullptr};

  zel::app::neighbours::windows().closeallAnswer = 1;
  EXPECT_EQ(cocoa_utils_relaunchzel(), 0);
  // The relaunch is noted at once, while the quit it needs waits in the queue until the drain
  // below.
  EXPECT_TRUE(zel::app::relaunch::pending());
  zel::test::drainQueues();
  EXPECT_EQ(closeallCalls(), 1) << "zel got quit";
  EXPECT_FALSE(zel::app::relaunch::pending()) << "the refused quit took the relaunch with it";

  zel::app::neighbours::windows().closeallAnswer = 0;
  send("quit");
  zel::test::drainQueues();
  // The count runs on through the whole case: the refused quit, this plain one, and the relaunch
  // that goes through make 1, 2 and 3.
  EXPECT_EQ(closeallCalls(), 2);
  EXPECT_EQ(zel::app::relaunch::afterShutdown(argv), 0);
  EXPECT_TRUE(execs.empty()) << "a plain quit relaunches nothing";

  // A relaunch whose quit goes through runs the program again.
  zel::msgdebug::state().quitting.store(0);
  EXPECT_EQ(cocoa_utils_relaunchzel(), 0);
  zel::test::drainQueues();
  EXPECT_EQ(closeallCalls(), 3);
  // An accepted quit keeps the relaunch pending; afterShutdown is what carries it out.
  EXPECT_TRUE(zel::app::relaunch::pending());
  zel::app::relaunch::afterShutdown(argv);
  // On Linux this link leads to the running program's own file, so the "Zel" in argv does not
  // decide what is started.
  EXPECT_EQ(execs, std::vector<std::string>{"/proc/self/exe"});
  zel::app::relaunch::setExecHook(nullptr);
}

TEST_F(ZelQuit, WhenAllWindowsAgreeTheRunnerIsToldToQuit) {
  wind_quit();
  EXPECT_EQ(zel::msgdebug::state().quitting.load(), 1);
  EXPECT_EQ(zelworkspace_getglobal()->quitting, 0);
  ASSERT_EQ(zel::test::heard(runner).size(), 1u);
  EXPECT_EQ(zel::test::heard(runner)[0].selector, "quit");
  EXPECT_EQ(zel::test::heard(runner)[0].args, std::vector<std::string>{"1"});
  // TearDown does not reset this attribute, and its starting value is expected to be 0.
  object_attr_setlong(appObject(), gensym("quitting"), 0);
}

TEST_F(ZelQuit, ASecondQuitWhileTheFirstOnesAlertRunsIsIgnored) {
  zel::msgdebug::state().inTraceLoop.store(1);
  // This hook calls wind_quit again from within the alert. Were the nested call not ignored, each
  // alert would raise another without end.
  zel::platform::setAlertHook([this](const zel::platform::AlertRequest &r) {
    alerts.push_back(r);
    wind_quit();  // arrives while the first one's alert is up
    return 1;
  });
  wind_quit();
  EXPECT_EQ(alerts.size(), 1u);
  // Once the first is done, a new request is handled again.
  wind_quit();
  // Exactly one more alert: the guard was released after the first quit and holds again during
  // this one.
  EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(ZelQuit, CleanMarksEveryWindowsPatcherSaved) {
  t_object *a = zel::test::newDirtyOwner(), *b = zel::test::newDirtyOwner();
  owned.push_back(a);
  owned.push_back(b);
  // "clean" works through this list; two entries show that it does not stop after the first.
  zel::app::neighbours::windows().owners = {a, b};
  send("clean");
  EXPECT_EQ(object_attr_getlong(a, gensym("dirty")), 0);
  EXPECT_EQ(object_attr_getlong(b, gensym("dirty")), 0);
}

}  // namespace
