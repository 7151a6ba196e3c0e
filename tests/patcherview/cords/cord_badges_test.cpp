// What a cord shows of what travels along it, on a real canvas: the
// watchpoint and disabled badges, the channel count, the debugger's dot,
// the watchpoint bubble and the cord deleter.
#include "patcher/jpatchline_internal.h"
#include "tests/patcherview/cords/cords_testing.h"

namespace zel::test::gesture {
namespace {

using Badge = PatchlineBadgeComponent;

// Treats lookFor as a plain function from cord state to look and runs one row per state. The flags
// add up as bits: 1 is monitor, 2 is break and 4 is post. So 3 gives a monitor ring with a break
// centre, while 5 takes the post colour alone. Disabled wins over a watchpoint: flags 1 with
// number 7 still gives an "x" in the break colour.
TEST_F(CordsTest, BadgeLooksForEachCordState) {
  ASSERT_TRUE(loadProgramColours());
  t_object *a = box(100, 20, 60, 20), *b = box(100, 220, 60, 20);
  watch(connect(a, 0, b, 0), 1, 1);  // a badge sets the class-wide colours
  show();
  struct Row {
    const char *name;
    bool disabled, hiddenLocked, tracing, locked, watched;
    long number, flags;
    bool visible;
    const char *text;
    float font;
    juce::Colour outer;
    bool inner;
    juce::Colour textColour;
    float alpha;
  };
  // The rows copy the class-wide colours by value when the table is built, so it has to come after
  // the badge that sets them. G is the text colour for a watchpoint with no flag set.
  const juce::Colour W = juce::Colours::white, G(0xff555555);
  const Row rows[] = {
      {"disabled and watched", true, false, true, false, true, 7, 1, true, "x", 14, Badge::breakColour, false, W, 1},
      {"watchpoint 7", false, false, true, false, true, 7, 1, true, "7", 14, Badge::monitorColour, false, W, 1},
      {"watchpoint 12", false, false, true, false, true, 12, 1, true, "12", 12, Badge::monitorColour, false, W, 1},
      {"monitor and break", false, false, true, false, true, 3, 3, true, "3", 14, Badge::monitorColour, true, W, 1},
      {"break", false, false, true, false, true, 4, 2, true, "4", 14, Badge::breakColour, false, W, 1},
      {"post with monitor", false, false, true, false, true, 5, 5, true, "5", 14, Badge::postColour, false, W, 1},
      {"no flags", false, false, true, false, true, 6, 0, true, "6", 14, Badge::disabledColour, false, G, 1},
      {"no number", false, false, true, false, true, -1, 1, true, "", 14, Badge::monitorColour, false, W, 1},
      {"tracing off, locked", false, false, false, true, true, 7, 1, false, "", 14, {}, false, {}, 1},
      {"tracing off, locked, disabled", true, false, false, true, false, -1, 0, true, "x", 14, Badge::breakColour,
       false, W, 0.4f},
      {"tracing off, unlocked", false, false, false, false, true, 7, 1, true, "7", 14, Badge::monitorColour, false,
       W, 0.4f},
      {"hidden in a locked view", true, true, true, true, false, -1, 0, false, "", 14, {}, false, {}, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // A number of -1 stands for no number and gives an empty text, though the badge itself still
    // shows.
    const Badge::Look l = Badge::lookFor(r.disabled, r.hiddenLocked, r.tracing, r.locked, r.watched, r.number, r.flags);
    EXPECT_EQ(l.visible, r.visible);
    // A hidden look is compared on visibility alone; the other columns of such a row are fillers.
    if (!r.visible) continue;
    EXPECT_EQ(l.text, juce::String(r.text));
    // The height follows the length of the text: 14 for one character, 12 for the two of "12".
    EXPECT_FLOAT_EQ(l.fontHeight, r.font);
    EXPECT_EQ(l.outer, r.outer);
    EXPECT_EQ(l.hasInner, r.inner);
    if (r.inner) EXPECT_EQ(l.inner, Badge::breakColour);
    EXPECT_EQ(l.textColour, r.textColour);
    // With tracing off, a badge that still shows is faded to 0.4; with tracing on it is opaque.
    EXPECT_FLOAT_EQ(l.alpha, r.alpha);
  }
  // The colours are the theme's, and they differ.
  EXPECT_EQ(Badge::breakColour, zel::uikit::themeColour("patchline_badge_break"));
  // If the two colours were equal, the rows above could not tell a break from a monitor.
  EXPECT_NE(Badge::breakColour, Badge::monitorColour);
}

TEST_F(CordsTest, ABadgePaintsItsLookOnTheCanvas) {
  ASSERT_TRUE(loadProgramColours());
  t_object *a = box(100, 20, 60, 20), *b = box(100, 220, 60, 20);
  t_object *both = connect(a, 0, b, 0);
  // Flags 3 set both the monitor and the break bit, which is the state that has a ring and a
  // centre to sample.
  watch(both, 3, 3);
  show();
  pumpPaint();
  Badge *badge = viewOfCord(both)->getBadge();
  ASSERT_NE(badge, nullptr);
  const auto img = ui::snapshot(*badge);
  // Monitor and break: the outer ring in the monitor colour, the centre in
  // the break colour (away from the digit's strokes).
  EXPECT_TRUE(near(img.getPixelAt(2, 8), Badge::monitorColour)) << img.getPixelAt(2, 8).toString();
  // Both samples are on row 8: x = 2 falls in the ring and x = 5 is already inside it.
  EXPECT_TRUE(near(img.getPixelAt(5, 8), Badge::breakColour)) << img.getPixelAt(5, 8).toString();
  // Disabled: the break colour all over, with an "x".
  object_attr_setlong(both, gensym("disabled"), 1);
  pumpPaint();
  // The badge is fetched from the view again, so the check does not depend on the same component
  // surviving the attribute change.
  const auto off = ui::snapshot(*viewOfCord(both)->getBadge());
  EXPECT_TRUE(near(off.getPixelAt(2, 8), Badge::breakColour));
  ui::saveSnapshotIfAsked(canvas(), "cord_badges");
}

TEST_F(CordsTest, TheBadgeSitsAtTheMiddleOfTheLongestSegmentAndFollowsABox) {
  t_object *a = box(100, 20, 60, 20), *b = box(100, 300, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  watch(cord, 2, 1);
  show();
  Badge *badge = viewOfCord(cord)->getBadge();
  ASSERT_NE(badge, nullptr);
  double x1, y1, x2, y2;
  viewOfCord(cord)->getLongestSegmentCanvasRelative(x1, y1, x2, y2);
  double bx, by, bw, bh;
  badge->getBoundsCanvasRelative(bx, by, bw, bh);
  // The middle is measured with getSize(), not with the width of the bounds, which is 2 larger.
  // The centre of the bounds therefore lies 1 past the segment's middle on both axes, and the
  // pixel check at the end adds (1, 1) for that.
  EXPECT_DOUBLE_EQ(bx + badge->getSize() / 2, (x1 + x2) / 2);
  EXPECT_DOUBLE_EQ(by + badge->getSize() / 2, (y1 + y2) / 2);
  EXPECT_DOUBLE_EQ(bw, badge->getSize() + 2);
  EXPECT_EQ(badge->getParentComponent(), canvas().getPatchingToolsLayer());
  // The path position is a distance along the cord. It equals half the longest segment here
  // because that segment begins where the cord does; a cord with earlier segments would add their
  // lengths.
  EXPECT_NEAR(badge->getPathPosition(), std::hypot(x2 - x1, y2 - y1) / 2, 1.0);
  const auto before = badge->getBounds();
  moveBox(b, 300, 300);
  // The badge follows the box through the message loop, so its bounds are still the old ones right
  // after the move.
  ui::pumpUntil([&] { return badge->getBounds() != before; }, 2000);
  viewOfCord(cord)->getLongestSegmentCanvasRelative(x1, y1, x2, y2);
  EXPECT_EQ(badge->getBounds().getCentre(), px((x1 + x2) / 2, (y1 + y2) / 2) + juce::Point<int>(1, 1));
}

TEST_F(CordsTest, TheChannelBadgeShowsTheCountOnTheDarkenedCordColour) {
  outletType = "multichannelsignal";
  t_object *a = box(100, 20, 60, 20);
  // box() takes the outlet type from this fixture field, so it is cleared before the second box is
  // made; otherwise that box would get multichannel outlets too.
  outletType = nullptr;
  t_object *cord = connect(a, 0, box(100, 220, 60, 20, 2, 1), 1);
  ASSERT_NE(cord, nullptr);
  object_attr_setsym(cord, gensym("defpaintmethod"), gensym("multichannelsignal"));
  setChannels(24);
  show();
  viewOfCord(cord)->showTemporaryBadge();
  PatchlineInfoBadgeComponent *info = viewOfCord(cord)->getInfoBadge();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getText(), "24");
  t_jrgba c{};
  object_attr_getjrgba(cord, gensym("paintcolor"), &c);
  // The expected fill is worked out from the cord's own paintcolor attribute, so the check holds
  // whatever colour the theme gives.
  EXPECT_EQ(info->getFillColour(), juce_color_from_jrgba(&c).darker(0.2f));
  // Each further digit takes 2 off the height, from 14 down to 10 for three digits. The first pair
  // spells out the type that the bare braces after it convert to.
  for (auto [text, h] : {std::pair{"1", 14.f}, {"24", 12.f}, {"128", 10.f}})
    EXPECT_FLOAT_EQ(PatchlineInfoBadgeComponent::fontHeightFor(text), h) << text;
  pumpPaint();
  const auto img = ui::snapshot(*info);
  EXPECT_TRUE(near(img.getPixelAt(1, 8), info->getFillColour(), 24)) << img.getPixelAt(1, 8).toString();
}

// ---- the debugger's dot

class DotTest : public CordsTest {
 protected:
  void SetUp() override {
    CordsTest::SetUp();
    s_now = 1000;
    // The clock is a static hook shared by all dots. With it on s_now, time stands still until a
    // test moves it, so positions along the run can be checked exactly.
    PatchlineMessageAnimation::clock = [] { return s_now; };
  }
  void TearDown() override {
    // The real clock goes back before the base class tears down; left in place, the fake one would
    // stay frozen for later tests in the same process.
    PatchlineMessageAnimation::clock = [] { return juce::Time::getMillisecondCounter(); };
    CordsTest::TearDown();
  }
  // The flag is written before the notification, which carries just the cord and not the new
  // state. Switching it on starts a run that stops at the badge or half way; switching it off
  // sends the dot on to the end.
  void pulse(t_object *cord, bool on) {
    zel::patcher::asPatchline(cord)->pulsate = on ? 1 : 0;
    canvas().linenotify_pulsate(cord);
  }
  // A shown cord between two boxes, watched (a break) when asked, with the
  // debugger stopped at it; *below is the lower box.
  t_object *pulsing(bool watched, t_object **below = nullptr) {
    t_object *a = box(100, 20, 60, 20), *b = box(100, 300, 60, 20);
    t_object *cord = connect(a, 0, b, 0);
    // Number 1 with flags 2, the break bit. It is set before show(), so the badge is there by the
    // time the dot needs its position as the end of the run.
    if (watched) watch(cord, 1, 2);
    show();
    pulse(cord, true);
    if (below) *below = b;
    return cord;
  }
  // Moves the fake clock first and then calls the timer by hand, so one call is one tick of
  // exactly ms, without waiting on the message loop. The last tick of a continue run deletes the
  // dot, so a must not be used after it.
  static void step(PatchlineMessageAnimation *a, juce::uint32 ms) {
    s_now += ms;
    a->timerCallback();
  }
  // Static, so that the clock lambda can read it without a capture.
  static juce::uint32 s_now;
};
juce::uint32 DotTest::s_now = 0;

// One run takes 250 ms: after 125 ms the dot is half way to the badge, and after another 125 ms it
// is there and holding. The timer slows to the hold interval while it waits, and 500 ms later the
// dot is back at 0 and ticking at the run's rate.
TEST_F(DotTest, TheBreakpointDotRunsToTheBadgeHoldsAndRepeats) {
  t_object *b = nullptr;
  t_object *cord = pulsing(true, &b);
  PatchlineMessageAnimation *dot = viewOfCord(cord)->getMessageAnimation();
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->getParentComponent(), canvas().getPatchingToolsLayer());
  const float badgeAt = viewOfCord(cord)->getBadge()->getPathPosition();
  EXPECT_FLOAT_EQ(dot->getStart(), 0);
  EXPECT_FLOAT_EQ(dot->getEnd(), badgeAt);
  step(dot, 125);
  EXPECT_NEAR(dot->getCurrent(), badgeAt / 2, 0.01);
  step(dot, 125);
  EXPECT_TRUE(dot->isHolding());
  EXPECT_FLOAT_EQ(dot->getCurrent(), badgeAt);
  EXPECT_EQ(dot->getTimerInterval(), PatchlineMessageAnimation::kHoldMs);
  // After the hold the run starts again from the cord's start.
  step(dot, 500);
  EXPECT_FALSE(dot->isHolding());
  EXPECT_FLOAT_EQ(dot->getCurrent(), 0);
  EXPECT_EQ(dot->getTimerInterval(), PatchlineMessageAnimation::kTickMs);
  // A single tick as long as the whole run also ends in the hold, so the repeat does not depend on
  // how many ticks it gets.
  step(dot, 250);
  EXPECT_TRUE(dot->isHolding());
}

TEST_F(DotTest, WithoutABadgeTheDotStopsHalfWayAndTheContinueRunEndsTheAnimation) {
  t_object *cord = pulsing(false);
  PatchlineMessageAnimation *dot = viewOfCord(cord)->getMessageAnimation();
  ASSERT_NE(dot, nullptr);
  const float half = dot->getPathLength() / 2;
  // Guards the later checks: on a very short cord the start, the half and the end would lie too
  // close together to tell apart.
  EXPECT_GT(half, 100);
  EXPECT_FLOAT_EQ(dot->getEnd(), half);
  // 300 ms is more than the 250 ms run, so this also shows that the dot is held at its end and
  // does not overshoot.
  step(dot, 300);
  EXPECT_FLOAT_EQ(dot->getCurrent(), half);
  // The same dot is turned round to its second run, from where it stopped to the end of the cord,
  // and no new one is made; the pointer stays good until that run is over.
  pulse(cord, false);
  EXPECT_FALSE(dot->isBreakpointMode());
  EXPECT_FLOAT_EQ(dot->getStart(), half);
  EXPECT_FLOAT_EQ(dot->getEnd(), dot->getPathLength());
  // The dot's bounds follow it along the cord.
  const auto mid = dot->getBounds().getCentre();
  step(dot, 125);
  EXPECT_GT(dot->getBounds().getCentre().y, mid.y);
  step(dot, 125);
  // The view is asked here because dot now points at a deleted component.
  EXPECT_EQ(viewOfCord(cord)->getMessageAnimation(), nullptr) << "the run off the end deletes it";
  // Run by the real timer as well.
  PatchlineMessageAnimation::clock = [] { return juce::Time::getMillisecondCounter(); };
  pulse(cord, true);
  pulse(cord, false);
  EXPECT_TRUE(ui::pumpUntil([&] { return viewOfCord(cord)->getMessageAnimation() == nullptr; }, 3000));
}

TEST_F(DotTest, MovingABoxWhileTheDotHoldsMovesItToTheNewBadge) {
  t_object *b = nullptr;
  t_object *cord = pulsing(true, &b);
  PatchlineMessageAnimation *dot = viewOfCord(cord)->getMessageAnimation();
  step(dot, 300);
  ASSERT_TRUE(dot->isHolding());
  const float before = dot->getCurrent();
  // The lower box goes from y 300 to 500, which lengthens the cord and moves its middle, and the
  // badge with it, further along the path.
  moveBox(b, 100, 500);
  ASSERT_TRUE(ui::pumpUntil([&] { return dot->getCurrent() != before; }, 2000));
  Badge *badge = viewOfCord(cord)->getBadge();
  EXPECT_FLOAT_EQ(dot->getCurrent(), badge->getPathPosition());
  EXPECT_NEAR(dot->getBounds().getCentre().y, badge->getBounds().getCentre().y, 2);
}

// ---- the watchpoint bubble

TEST_F(CordsTest, AWatchpointMessageShowsTheLastMessageAtTheBadge) {
  ASSERT_TRUE(loadProgramColours());
  t_object *a = box(100, 20, 60, 20), *b = box(100, 300, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  watch(cord, 1, 1);
  show();
  canvas().linenotify_watchpoint_gotmessage(cord);
  EXPECT_EQ(viewOfCord(cord)->getWatchpointDisplay(), nullptr) << "no last message, no bubble";
  passMessage(cord, "list 1 2.5");
  canvas().linenotify_watchpoint_gotmessage(cord);
  WatchpointDisplayComponent *bubble = viewOfCord(cord)->getWatchpointDisplay();
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->isOnDesktop());
  EXPECT_TRUE(bubble->isVisible()) << "it fades in at once";
  EXPECT_EQ(bubble->oneLineText, "1 2.5") << "a list of numbers shows as its numbers";
  EXPECT_EQ(bubble->getTarget(), viewOfCord(cord)->getBadge());
  ASSERT_NE(bubble->indicator, nullptr);
  EXPECT_TRUE(bubble->indicator->lit);
  EXPECT_EQ(bubble->indicator->litColour, juce::Colour::fromRGB(255, 230, 128));
  EXPECT_TRUE(ui::pumpUntil([&] { return !bubble->indicator->lit; }, 1000)) << "the light goes after 175 ms";
  // Once the light is out, the bubble's timer is set to the display time, which counts down to the
  // fade.
  EXPECT_EQ(bubble->getTimerInterval(), WatchpointDisplayComponent::kDisplayMs);
  // A new message changes the text in the same bubble.
  passMessage(cord, "bang");
  canvas().linenotify_watchpoint_gotmessage(cord);
  // The bubble is reused: the same pointer, a new text, and the light lit again although it had
  // gone out.
  EXPECT_EQ(viewOfCord(cord)->getWatchpointDisplay(), bubble);
  EXPECT_EQ(bubble->oneLineText, "bang");
  EXPECT_TRUE(bubble->indicator->lit);
  ui::saveSnapshotIfAsked(*bubble, "watchpoint_bubble");
  // Left alone it goes.
  EXPECT_TRUE(ui::pumpUntil([&] { return viewOfCord(cord)->getWatchpointDisplay() == nullptr; }, 4000));
}

TEST_F(CordsTest, TheWatchpointBubbleStaysWhileThePointerRestsOnIt) {
  t_object *a = box(100, 20, 60, 20), *b = box(100, 300, 60, 20);
  t_object *cord = connect(a, 0, b, 0);
  watch(cord, 1, 1);
  show();
  passMessage(cord, "hello");
  canvas().linenotify_watchpoint_gotmessage(cord);
  // The bubble can delete itself whenever the loop runs, so it is held by a pointer that turns
  // null when that happens.
  juce::Component::SafePointer<WatchpointDisplayComponent> bubble(viewOfCord(cord)->getWatchpointDisplay());
  ASSERT_NE(bubble.getComponent(), nullptr);
  ui::mouseMove(*bubble, {bubble->getWidth() / 2, bubble->getHeight() / 2});
  ASSERT_TRUE(ui::pumpUntil([&] { return bubble && bubble->mouseOver; }, 2000));
  // Well past the display time it is still there.
  const auto until = juce::Time::getMillisecondCounter() + 2 * WatchpointDisplayComponent::kDisplayMs;
  // The wait ends early if the bubble goes, and the assertion after it then fails at once instead
  // of after the full time.
  ui::pumpUntil([&] { return !bubble || juce::Time::getMillisecondCounter() > until; }, 5000);
  ASSERT_NE(bubble.getComponent(), nullptr);
  moveTo({400, 400});
  // The position is relative to the bubble, so negative values lie outside it and end the hover;
  // from then on it may time out.
  ui::mouseMove(*bubble, {-40, -40});
  EXPECT_TRUE(ui::pumpUntil([&] { return bubble.getComponent() == nullptr; }, 4000));
}

TEST_F(CordsTest, UndoingTheCordWhileItsBubbleAndDotRunFreesThemWithIt) {
  t_object *a = box(100, 20, 60, 20), *b = box(100, 300, 60, 20);
  show();
  // The cord is made through the controller so that the undo below has a step to take back.
  jpatchercontroller_connectobjects(controller(), a, 0, b, 0, nullptr);
  ASSERT_EQ(cords().size(), 1u);
  t_object *cord = cords()[0];
  watch(cord, 1, 3);
  passMessage(cord, "7");
  canvas().linenotify_watchpoint_gotmessage(cord);
  zel::patcher::asPatchline(cord)->pulsate = 1;
  canvas().linenotify_pulsate(cord);
  juce::Component::SafePointer<juce::Component> bubble(viewOfCord(cord)->getWatchpointDisplay());
  juce::Component::SafePointer<juce::Component> dot(viewOfCord(cord)->getMessageAnimation());
  ASSERT_NE(bubble.getComponent(), nullptr);
  ASSERT_NE(dot.getComponent(), nullptr);
  jpatchercontroller_undo(controller());
  // The views catch up with the model in the message loop, so the freed components are looked for
  // after it has run.
  ui::pump(50);
  EXPECT_TRUE(cords().empty());
  EXPECT_EQ(bubble.getComponent(), nullptr);
  EXPECT_EQ(dot.getComponent(), nullptr);
  // Runs the loop on after the components are gone, giving a leftover timer or queued message the
  // chance to fire while the test can still notice.
  ui::pump(100);
}

// ---- the deleter

class DeleterTest : public CordsTest {
 protected:
  t_object *cornered() {
    t_object *a = box(100, 20, 60, 20), *b = box(100, 300, 60, 20);
    connect(a, 0, b, 0);
    object_attr_setlong(patcher_, gensym("lockededit"), 1);
    show(true);
    return cords()[0];
  }
  // Null while no cord is offering deletion; tests ask again after each pointer event, as the
  // component comes and goes with the hover.
  PatchlineDeleterComponent *deleter() { return canvas().getLineDeleter(); }
  void hoverMiddle() {
    moveTo(middleOf(cords()[0]));
  }
};

TEST_F(DeleterTest, TheDeleterIsARedButtonWithAWhiteCross) {
  EXPECT_EQ(PatchlineDeleterComponent::fillColour(false), juce::Colour(0xffff0000).withAlpha(0.85f));
  EXPECT_EQ(PatchlineDeleterComponent::fillColour(true), juce::Colour(0xffff0000).withAlpha(0.85f).darker(0.25f));
  t_object *cord = cornered();
  hoverMiddle();
  ASSERT_NE(deleter(), nullptr);
  EXPECT_EQ(deleter()->getPatchlineComponent(), viewOfCord(cord));
  EXPECT_EQ(deleter()->getParentComponent(), canvas().getPatchingToolsLayer());
  EXPECT_EQ(deleter()->getBounds().getWidth(), 16);
  pumpPaint();
  const auto img = ui::snapshot(*deleter());
  // Near the top edge, between the arms of the cross, where just the fill is painted.
  EXPECT_TRUE(near(img.getPixelAt(6, 2), PatchlineDeleterComponent::fillColour(false), 30))
      << img.getPixelAt(6, 2).toString();
  // On the diagonal, where an arm of the cross passes; the wider tolerance leaves room for its
  // blended edge.
  EXPECT_TRUE(near(img.getPixelAt(4, 4), juce::Colours::white, 60)) << img.getPixelAt(4, 4).toString();
  ui::saveSnapshotIfAsked(canvas(), "cord_deleter");
}

TEST_F(DeleterTest, ReleasingOnItRemovesTheCordAsOneUndoableStep) {
  t_object *cord = cornered();
  hoverMiddle();
  ASSERT_NE(deleter(), nullptr);
  const auto at = deleter()->getBounds().getCentre();
  // The button's bounds are in content pixels while press and release take patcher coordinates.
  // The point is worked out before the press because the button is gone after the release.
  const auto where = canvas().contentToPatcher(at);
  press(where.x, where.y);
  ASSERT_NE(deleter(), nullptr);
  EXPECT_TRUE(deleter()->isPressed());
  release(where.x, where.y);
  EXPECT_EQ(deleter(), nullptr);
  // The button goes with the release itself, but the cord may follow a little later from the
  // message loop.
  ASSERT_TRUE(ui::pumpUntil([&] { return cords().empty(); }, 2000));
  EXPECT_TRUE(jpatcher_get_dirty(patcher_));
  // A single undo has to bring the cord back, which shows that the removal was one step.
  jpatchercontroller_undo(controller());
  ui::pump(20);
  ASSERT_EQ(cords().size(), 1u);
  (void)cord;
}

TEST_F(DeleterTest, LeavingItRemovesOnlyTheDeleter) {
  cornered();
  hoverMiddle();
  ASSERT_NE(deleter(), nullptr);
  move(300, 150);
  EXPECT_EQ(deleter(), nullptr);
  // Removal can come late, as the wait in the test above allows for, so the loop runs before the
  // cord is counted.
  ui::pump(50);
  EXPECT_EQ(cords().size(), 1u);
}

}  // namespace
}  // namespace zel::test::gesture
