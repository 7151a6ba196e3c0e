// The transport control: its ring of beats, the click that starts and
// stops the transport, and the clock that repaints it at every beat. The
// timer clock is held by the test so that logical time moves only when the
// test says; the queue element runs when the test drains the queue.
#include <cmath>
#include <limits>
#include <thread>

#include "kernel/sys/systimer_internal.h"
#include "kernel/sys/systimer_testing.h"
#include "patcherframe/ToolbarTransportComponent.h"
#include "tests/patcherframe/control_testing.h"
#include "zel/itm.h"
#include "zel/qelem.h"
#include "zel/systimer.h"

namespace zel::test::frame {
namespace {

TEST(ToolbarTransportDelay, TheClockWaitsForTheNextBeatBoundary) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Row {
    double ticks, beat, expected;
  };
  for (const Row r : {Row{0, 480, 480}, Row{1000, 480, 440}, Row{960, 480, 480}, Row{959.5, 480, 0.5},
                      Row{100, 0, nan}, Row{100, -240, nan}, Row{100, inf, nan}, Row{100, nan, nan},
                      Row{inf, 480, nan}}) {
    SCOPED_TRACE(testing::Message() << r.ticks << " / " << r.beat);
    const double d = toolbartransport_tickstonextbeat(r.ticks, r.beat);
    if (std::isnan(r.expected))
      EXPECT_TRUE(std::isnan(d)) << d;
    else
      EXPECT_DOUBLE_EQ(d, r.expected);
  }
}

class ToolbarTransport : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    held = systimer_gettime() + 1000;
    hold(held);
  }
  void TearDown() override {
    if (t) {
      itm_pause(t);
      itm_settimesignature(t, 4, 4);
    }
    ControlTest::TearDown();
    zel::systimer::releaseClockForTests();
  }
  // Moves the held timer clock there and polls the scheduler at that time
  // from a thread of its own, as the timer thread does.
  void hold(double at) {
    held = at;
    zel::systimer::holdClockForTests(at);
    std::thread poll([at] { sched_takepoll(0, at); });
    poll.join();
  }
  static void drain() {
    for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
    sched_dequeue();
  }
  ToolbarTransportComponent *open() {
    openWindow("ctlgroup");
    // The window's first events (mapping, activation) may lay the toolbar
    // out again and make its controls anew, each showing at once: they come
    // before the test counts what the clock shows.
    ui::pump(100);
    auto *c = controlOf<ToolbarTransportComponent>(frame->getBottomToolbar(), "ctl_transport");
    if (!c) return nullptr;
    state = reinterpret_cast<t_toolbartransport *>(c->getControlObject());
    t = state->transport;
    if (t) {
      itm_pause(t);
      itm_settimesignature(t, 4, 4);
      itm_seek(t, itm_getticks(t), 0);
    }
    drain();
    return c;
  }
  // The ring's pixel at an angle (clockwise from the top).
  static juce::Colour ringAt(juce::Component &c, double degrees) {
    const double a = degrees * juce::MathConstants<double>::pi / 180.0;
    const double x = c.getWidth() / 2.0 + 9.5 * std::sin(a), y = c.getHeight() / 2.0 - 9.5 * std::cos(a);
    return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt((int)x, (int)y);
  }
  static juce::Colour pixel(juce::Component &c, int x, int y) {
    return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(x, y);
  }
  long shown() const { return state->beatsShown.load(); }

  double held = 0;
  t_toolbartransport *state = nullptr;
  t_itm *t = nullptr;
};

TEST_F(ToolbarTransport, AThreeFourTransportDrawsThreeSegmentsWithTheThirdLitOnTheThirdBeat) {
  auto *c = open();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(t, nullptr);
  itm_settimesignature(t, 3, 4);
  itm_seek(t, itm_getticks(t), 960);
  itm_resume(t);
  ASSERT_EQ(c->getNumerator(), 3);
  ASSERT_EQ(c->getBeat(), 3);
  EXPECT_EQ(ringAt(*c, 60), colours::disabledActive);
  EXPECT_EQ(ringAt(*c, 180), colours::disabledActive);
  EXPECT_EQ(ringAt(*c, 300), colours::off) << "the last third is lit";
  EXPECT_NE(ringAt(*c, 120), colours::disabledActive) << "a cut between the first and second beats";
  EXPECT_NE(ringAt(*c, 240), colours::disabledActive) << "a cut between the second and third beats";
  itm_settimesignature(t, 4, 4);
  EXPECT_EQ(ringAt(*c, 120), colours::disabledActive) << "four beats: no cut there";
}

// A source of its own reports a bar of no beats (the internal source
// keeps its signature in the transport, whose own conversions need beats).
void noBeatsSignature(t_itm_clocksource *, t_itm *, t_atom_long *num, t_atom_long *den) {
  *num = 0;
  *den = 4;
}
t_atom_long runningState(t_itm_clocksource *, t_itm *) { return 1; }
void zeroTicks(t_itm_clocksource *, t_itm *, double *ticks) { *ticks = 0; }

TEST_F(ToolbarTransport, ANumeratorBelowOneIsDrawnAsOne) {
  auto *c = open();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(t, nullptr);
  t_itm_clocksource *source = itm_clocksource_getnamed(gensym("tbnobeats"), 1);
  ASSERT_NE(source, nullptr);
  source->gettimesignature = noBeatsSignature;
  source->getstate = runningState;
  source->getticks = zeroTicks;
  itm_clocksource_assign(t, gensym("tbnobeats"));
  EXPECT_EQ(c->getNumerator(), 1);
  EXPECT_EQ(c->getBeat(), 1) << "the first and only beat";
  EXPECT_EQ(ringAt(*c, 90), colours::off) << "one beat lights the whole ring";
  EXPECT_EQ(ringAt(*c, 270), colours::off);
  itm_clocksource_assign(t, gensym("internal"));
}

TEST_F(ToolbarTransport, AClickWhileStoppedStartsItAndShowsThePauseBars) {
  auto *c = open();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(pixel(*c, 17, 17), colours::off) << "the play triangle";
  const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
  for (const juce::ModifierKeys mods : {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                                        left.withFlags(juce::ModifierKeys::altModifier),
                                        left.withFlags(juce::ModifierKeys::superModifier)}) {
    juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    ui::click(*c, {17, 17}, mods);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(itm_getstate(t), 0) << "a click with a modifier or the right button does nothing";
  }
  ui::click(*c, {17, 17});
  EXPECT_EQ(itm_getstate(t), 1);
  EXPECT_EQ(pixel(*c, 14, 17), colours::off) << "the first pause bar";
  EXPECT_EQ(pixel(*c, 20, 17), colours::off) << "the second pause bar";
  EXPECT_NE(pixel(*c, 17, 17), colours::off) << "the gap between the bars";
  ui::click(*c, {17, 17});
  EXPECT_EQ(itm_getstate(t), 0) << "a second click stops it";
}

TEST_F(ToolbarTransport, TheClockRepaintsAtEveryBeatAndAStartArmsItAtOnce) {
  auto *c = open();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(t, nullptr);
  const long before = shown();
  const double t0 = held;
  itm_seek(t, itm_getticks(t), 240);  // half a beat in
  ui::click(*c, {17, 17});  // the "start" sets the clock at once
  hold(t0);
  drain();
  EXPECT_EQ(shown(), before + 1);
  // 120 beats a minute, 480 ticks a beat: the boundary is 240 ticks, 250 ms on.
  hold(t0 + 249);
  drain();
  EXPECT_EQ(shown(), before + 1);
  hold(t0 + 250);
  drain();
  EXPECT_EQ(shown(), before + 2) << "the clock waits for the boundary, not a beat's length";
  hold(t0 + 749);
  drain();
  EXPECT_EQ(shown(), before + 2);
  hold(t0 + 750);
  drain();
  EXPECT_EQ(shown(), before + 3) << "then a whole beat";
  itm_pause(t);
  hold(t0 + 1600);
  drain();
  const long paused = shown();
  hold(t0 + 3000);
  drain();
  EXPECT_EQ(shown(), paused) << "a stopped transport is not followed";
  itm_resume(t);
  hold(t0 + 3000);
  drain();
  EXPECT_EQ(shown(), paused + 1) << "the start notification sets the clock at once";
}

}  // namespace
}  // namespace zel::test::frame
