// The code-export status control: the turning working icon, the warning
// and error icons, the description and the click, with a code-export
// patcher stand-in. The timer clock is held and the scheduler polled from a
// thread, as in the transport's tests.
#include <thread>

#include "kernel/sys/systimer_internal.h"
#include "kernel/sys/systimer_testing.h"
#include "patcherframe/ToolbarQUOXStatusComponent.h"
#include "tests/patcherframe/control_testing.h"
#include "zel/object_attr.h"
#include "zel/qelem.h"
#include "zel/systime.h"
#include "zel/systimer.h"

namespace zel::test::frame {
namespace {

const juce::Colour black(0xff000000), white(0xffffffff);

class ToolbarQUOXStatus : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    hold(systimer_gettime() + 1000);
  }
  void TearDown() override {
    // Writes the field directly instead of setting the attribute, so the owner's setter does not
    // run during the teardown. The clock stays held until the base has finished.
    if (view) view->owner = nullptr;
    ControlTest::TearDown();
    zel::systimer::releaseClockForTests();
  }
  // Moves the held clock and lets what is due at that time take effect before returning. The
  // poll's thread is joined first, so the queue elements it sets are already waiting when the
  // calling thread drains the queue.
  void hold(double at) {
    held = at;
    zel::systimer::holdClockForTests(at);
    std::thread poll([at] { sched_takepoll(0, at); });
    poll.join();
    // The limit of 100 rounds ends the loop even if an element keeps queueing itself again.
    for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
    sched_dequeue();
  }
  // makeFrame has to come first, as the owner is set on the view; openWindow then shows that same
  // frame, so the control is looked up with its patcher already in place.
  ToolbarQUOXStatusComponent *openWithQuox() {
    makeFrame("ctlstatus", true);
    quox = newQuox();
    object_attr_setobj(&view->ob, gensym("owner"), &quox->ob);
    openWindow("ctlstatus");
    return controlOf<ToolbarQUOXStatusComponent>(frame->getBottomToolbar(), "ctl_status");
  }
  void setStatus(t_atom_long s) { object_attr_setlong(&quox->ob, gensym("compilestatus"), s); }
  static juce::Colour at(juce::Component &c, int x, int y) {
    return c.createComponentSnapshot(c.getLocalBounds()).getPixelAt(x, y);
  }
  // Where the working icon's black quarter lies: 0 top left, then clockwise.
  static int blackQuarter(juce::Component &c) {
    // The 12 pixel icon spans x 3.5 to 15.5, so 3 to either side of 9 samples x 6 and 12, inside
    // the quarters and away from their shared edges. If no sample is black the result is -1, which
    // matches no expected quarter.
    const int cx = 9, cy = c.getHeight() / 2;
    const juce::Point<int> quarters[4] = {{cx - 3, cy - 3}, {cx + 3, cy - 3}, {cx + 3, cy + 3}, {cx - 3, cy + 3}};
    for (int q = 0; q < 4; ++q)
      if (at(c, quarters[q].x, quarters[q].y) == black) return q;
    return -1;
  }

  double held = 0;
  TestQuox *quox = nullptr;
};

TEST_F(ToolbarQUOXStatus, WhileCompilingTheWorkingIconTurnsAQuarterEveryHalfSecond) {
  auto *c = openWithQuox();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->hasIcons());
  const double t0 = held;
  setStatus(1);
  hold(t0);
  EXPECT_EQ(blackQuarter(*c), 0);
  for (int turn = 1; turn <= 4; ++turn) {
    SCOPED_TRACE(turn);
    // For turn 1 the icon must still show quarter 0 at t0 + 499 and quarter 1 at t0 + 500; turn 4
    // brings it back to quarter 0 at t0 + 2000.
    hold(t0 + 500.0 * turn - 1);
    EXPECT_EQ(blackQuarter(*c), (turn - 1) % 4) << "not before the half second";
    hold(t0 + 500.0 * turn);
    EXPECT_EQ(blackQuarter(*c), turn % 4);
  }
  // 12 pixels square at x 9.5 - 6: nothing left of 3.
  EXPECT_EQ(at(*c, 2, c->getHeight() / 2 - 1).getAlpha(), 0);
  setStatus(2);
  hold(t0 + 2100);
  const float angle = c->getAngle();
  hold(t0 + 4000);
  EXPECT_EQ(c->getAngle(), angle) << "the turning stopped";
}

TEST_F(ToolbarQUOXStatus, AfterCompilingTheWarningOrErrorIconShowsAt15PixelsOrNothing) {
  auto *c = openWithQuox();
  ASSERT_NE(c, nullptr);
  const int cy = c->getHeight() / 2;
  EXPECT_EQ(at(*c, 9, cy).getAlpha(), 0) << "no status, no icon";
  setStatus(3);
  // A 15 pixel icon reaches 7.5 from its centre, so 6 above the middle is inside the disc but past
  // the cross.
  EXPECT_EQ(at(*c, 9, cy - 6), black) << "the error disc, 15 pixels across";
  EXPECT_EQ(at(*c, 9, cy), white) << "its cross";
  setStatus(2);
  EXPECT_EQ(at(*c, 5, cy + 5), black) << "the warning triangle";
  EXPECT_EQ(at(*c, 9, cy - 1), white) << "its mark";
  setStatus(7);
  EXPECT_EQ(at(*c, 5, cy + 5).getAlpha(), 0);
}

TEST_F(ToolbarQUOXStatus, AnInactiveWindowDrawsTheIconInTheSingleDisabledColour) {
  auto *c = openWithQuox();
  ASSERT_NE(c, nullptr);
  setStatus(3);
  ui::setInputFocus(0);
  ASSERT_TRUE(ui::pumpUntil([this] { return !window().isActiveWindow(); }, 5000));
  object_attr_setobj(gensym("zel")->s_thing, gensym("activenonfloatingwindow"), nullptr);
  const int cy = c->getHeight() / 2;
  // These are the two pixels that are black and white for status 3 in an active window.
  EXPECT_EQ(at(*c, 9, cy - 6), colours::disabledInactive);
  EXPECT_EQ(at(*c, 9, cy), colours::disabledInactive) << "the white parts too";
}

TEST_F(ToolbarQUOXStatus, TheDescriptionIsDrawnFrom25AndAClickAsksForTheReport) {
  auto *c = openWithQuox();
  ASSERT_NE(c, nullptr);
  // Looks for any visible pixel from column "from" up to but not including "to", over the full
  // height. No status is set in this test, so no icon adds ink of its own.
  auto inkBetween = [c](int from, int to) {
    const juce::Image image = c->createComponentSnapshot(c->getLocalBounds());
    for (int y = 0; y < image.getHeight(); ++y)
      for (int x = from; x < to; ++x)
        if (image.getPixelAt(x, y).getAlpha() > 0) return true;
    return false;
  };
  EXPECT_FALSE(inkBetween(0, c->getWidth()));
  object_attr_setsym(&quox->ob, gensym("statusdesc"), gensym("Built with two warnings"));
  EXPECT_TRUE(inkBetween(25, 40));
  EXPECT_FALSE(inkBetween(0, 25));
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
  ui::click(*c, {30, 17}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  EXPECT_EQ(quox->statusAsks, 0) << "an Alt-click does nothing";
  ui::click(*c, {30, 17});
  EXPECT_EQ(quox->statusAsks, 1);
}

TEST_F(ToolbarQUOXStatus, ANewCodeExportOwnerReplacesThePatcherAndAnotherOwnerLeavesIt) {
  auto *c = openWithQuox();
  ASSERT_NE(c, nullptr);
  auto *state = reinterpret_cast<t_toolbarquoxstatus *>(c->getControlObject());
  ASSERT_EQ(state->quoxpatcher, &quox->ob);
  TestQuox *second = newQuox();
  // The state pointer was taken before this change, so the checks below show the same control
  // object switching patchers, not a newly made one.
  object_attr_setobj(&view->ob, gensym("owner"), &second->ob);
  EXPECT_EQ(state->quoxpatcher, &second->ob);
  object_attr_setobj(&view->ob, gensym("owner"), &recorder->ob);  // an object of another class
  EXPECT_EQ(state->quoxpatcher, &second->ob) << "an owner of another class leaves it";
}

}  // namespace
}  // namespace zel::test::frame
