// Inlet and outlet hints on a real canvas: the Clue texts, the bubble's
// delays, text, side and status mark, and what Command, presentation and
// the "assistance" preference change.
#include <string>

#include "kernel/core/object_method_internal.h"
#include "tests/patcherview/feedback/feedback_testing.h"
#include "zel/jcolor.h"
#include "zel/object_attr.h"

namespace zel::test::gesture {
namespace {

// The test boxes describe their own inlets and outlets; inlets after the
// first are cold.
void describeTestBoxes() {
  t_class *c = class_findbyname(gensym("box"), gensym("gsbox"));
  ASSERT_NE(c, nullptr);
  // Kind 2 is an outlet and other kinds are treated as inlets, so outlet 0 yields "out 0 here".
  // The bubble and the Clue show this text with "gsbox: " in front. The write is capped at 64
  // bytes, terminator included.
  class_addmethod(c, zel::asMethod(+[](t_object *, t_object *, long kind, long index, char *s) {
                    std::snprintf(s, 64, "%s %ld here", kind == 2 ? "out" : "in", index);
                  }),
                  "assist", atomtype_cant, 0);
  // Sets the cold flag from the index: inlet 0 is hot, inlet 1 and above are cold. The status mark
  // test relies on this split.
  class_addmethod(c, zel::asMethod(+[](t_object *, t_object *, long index, char *cold) { *cold = index > 0; }),
                  "inletinfo", atomtype_cant, 0);
}

// Gives the hint tests short ways to rest the pointer on an inlet or outlet and to ask for the
// bubble. The timer interval is read from the listener itself, so the tests can tell which delay
// was chosen without measuring time.
class Hints : public FeedbackTest {
 protected:
  void SetUp() override {
    FeedbackTest::SetUp();
    describeTestBoxes();
  }
  AssistancePatcherComponentListener &hints() { return listener<AssistancePatcherComponentListener>(); }
  // Null as long as the listener has no assistance component, which several tests use as the sign
  // that no hint was made.
  MyBubbleMessageComponent *hintBubble() {
    auto *a = hints().getAssistanceComponent();
    return a ? a->getBubble() : nullptr;
  }
  bool hintShowing() {
    auto *b = hintBubble();
    return b && b->isVisible();
  }
  void over(t_object *b, long index, bool outlet, juce::ModifierKeys mods = {}) {
    const auto p = ioCentre(b, index, outlet);
    move(p.x, p.y, mods);
  }
  // Away from every box.
  void away() { move(380, 380); }
};

TEST_F(Hints, TheClueSaysHowToConnectFromAnOutletOrAnInlet) {
  t_object *a = box(40, 40, 80, 30, 2, 2);
  show();
  // The Clue is a pair of title and text. It is written as soon as the area is entered, with no
  // wait for the bubble's delay.
  over(a, 0, true);
  EXPECT_EQ(clue(), std::make_pair(std::string("connect"), std::string("Click and drag to connect from the outlet")));
  over(a, 1, false);
  EXPECT_EQ(clue(), std::make_pair(std::string("connect"), std::string("Drag to connect from this inlet")));
  away();
  EXPECT_EQ(clue(), std::make_pair(std::string(), std::string())) << "leaving the area clears the Clue";
}

TEST_F(Hints, WhileACordIsDrawnTheClueTellsHowToFinishIt) {
  t_object *a = box(40, 40, 120, 30, 1, 2);
  t_object *b = box(40, 250, 120, 30, 2, 1);
  show();
  // The text names the end still to be found, so a cord begun at an outlet asks for an inlet and
  // the other way round. The index serves both ends of a row: the second goes from inlet 1 of the
  // lower box to outlet 1 of the upper one, which is why those boxes have two of each.
  const struct {
    bool fromOutlet;
    long index;
    const char *text;
  } rows[] = {{true, 0, "Release mouse button to connect to highlighted inlet"},
              {false, 1, "Release mouse button to connect to highlighted outlet"}};
  for (const auto &row : rows) {
    const auto from = row.fromOutlet ? ioCentre(a, row.index, true) : ioCentre(b, row.index, false);
    const auto to = row.fromOutlet ? ioCentre(b, row.index, false) : ioCentre(a, row.index, true);
    press(from.x, from.y);
    ASSERT_TRUE(canvas().hasPendingLines());
    dragPath(from.x, from.y, to.x, to.y, 8);
    // Read while the button is still down, since the release finishes the cord and with it this
    // text.
    EXPECT_EQ(clue().second, row.text);
    release(to.x, to.y);
    settle();
    away();
  }
  EXPECT_EQ(cords().size(), 2u);
}

TEST_F(Hints, TheBubbleComesAfterARestAndSoonerAlongTheSameBox) {
  t_object *a = box(40, 40, 120, 30, 2, 3);
  t_object *other = box(240, 40, 120, 30, 1, 2);
  show();
  over(a, 0, true);
  // Entering the first area starts the full delay. The interval tells which delay was picked, and
  // the wait that follows shows that the bubble really comes.
  EXPECT_EQ(hints().getTimerInterval(), AssistancePatcherComponentListener::kDelayMs);
  EXPECT_FALSE(hintShowing()) << "nothing before the rest";
  ASSERT_TRUE(ui::pumpUntil([&] { return hintShowing(); }, 2000));
  EXPECT_EQ(hintBubble()->oneLineText, "gsbox: out 0 here");

  // The pointer goes straight from one outlet to the next on the same box. The old bubble has to
  // go at once, and the new one is due after the quick delay.
  over(a, 1, true);
  EXPECT_FALSE(hintShowing()) << "the old hint goes with the old area";
  EXPECT_EQ(hints().getTimerInterval(), AssistancePatcherComponentListener::kQuickDelayMs);
  ASSERT_TRUE(ui::pumpUntil([&] { return hintShowing(); }, 2000));
  EXPECT_EQ(hintBubble()->oneLineText, "gsbox: out 1 here");

  over(other, 0, true);
  EXPECT_EQ(hints().getTimerInterval(), AssistancePatcherComponentListener::kDelayMs) << "another box waits again";
}

TEST_F(Hints, InletsOfTheSameBoxStayQuickForTwoSecondsOutletsForOne) {
  t_object *a = box(40, 40, 120, 30, 3, 3);
  show();
  over(a, 0, false);
  // The same pause of 1.2 s gives two results. Between two inlets it is within their 2 s, so the
  // quick delay applies. From an inlet to an outlet it is past the 1 s for outlets, so the full
  // delay returns, which shows that the limit follows the area being entered.
  ui::pump(1200);
  over(a, 1, false);
  EXPECT_EQ(hints().getTimerInterval(), AssistancePatcherComponentListener::kQuickDelayMs) << "inlets: within 2 s";
  ui::pump(1200);
  over(a, 1, true);
  EXPECT_EQ(hints().getTimerInterval(), AssistancePatcherComponentListener::kDelayMs) << "outlets: after 1 s";
}

TEST_F(Hints, WithCommandHeldNothingIsShownOrWritten) {
  t_object *a = box(40, 40, 80, 30, 1, 1);
  show();
  over(a, 0, true, mods(COMMAND));
  // With Command down the timer is not even started. The pause afterwards also catches a bubble
  // made in some other way.
  EXPECT_FALSE(hints().isTimerRunning());
  EXPECT_EQ(clue().second, "");
  ui::pump(900);
  EXPECT_EQ(hints().getAssistanceComponent(), nullptr);
  EXPECT_TRUE(bubbles().empty());
}

TEST_F(Hints, InPresentationTheClueIsWrittenButNoBubbleIsMade) {
  t_object *a = box(40, 40, 80, 30, 1, 1);
  show();
  over(a, 0, true);
  EXPECT_EQ(clue().second, "Click and drag to connect from the outlet");
  // The view goes to presentation while the pointer rests.
  object_attr_setlong(viewObject(), gensym("presentation"), 1);
  ASSERT_TRUE(canvas().getPresentation());
  ui::pump(1000);
  EXPECT_EQ(hints().getAssistanceComponent(), nullptr);
  EXPECT_TRUE(bubbles().empty());
}

TEST_F(Hints, WithAssistanceOffTheDescriptionGoesToTheClueUnderTheClassName) {
  preferences_setlong("assistance", 0);
  t_object *a = box(40, 40, 80, 30, 1, 1);
  show();
  over(a, 0, true);
  // The description arrives after the rest, in place of the "connect" text written at entry, so
  // the test waits for the title to change.
  ASSERT_TRUE(ui::pumpUntil([&] { return clue().first == "gsbox"; }, 2000));
  EXPECT_EQ(clue().second, "gsbox: out 0 here");
  // bubbles() lists visible ones by default, so this does not rule out a hidden one.
  EXPECT_TRUE(bubbles().empty()) << "no bubble is visible";
  away();
  EXPECT_EQ(clue(), std::make_pair(std::string(), std::string()));
  // If an assertion above ends the test early this line is skipped, but the fixture's SetUp turns
  // the preference on again for the next test.
  preferences_setlong("assistance", 1);
}

TEST_F(Hints, ACordDrawnFromTheLeftPutsTheInletsHintOnTheRight) {
  t_object *a = box(20, 40, 60, 30, 1, 1);
  t_object *b = box(260, 250, 80, 30, 1, 1);
  show();
  const auto from = ioCentre(a, 0, true), to = ioCentre(b, 0, false);
  press(from.x, from.y);
  dragPath(from.x, from.y, to.x, to.y, 8);
  // The hint comes up while the button is still down and the cord is pending, as the cord's
  // direction decides the side.
  ASSERT_TRUE(ui::pumpUntil([&] { return hintShowing(); }, 2000));
  auto *bubble = hintBubble();
  // Side 1 is the right. The bubble's real position is compared too, and since it sits on the
  // desktop, the inlet's canvas point is first turned into screen coordinates.
  EXPECT_EQ(bubble->preferredSide, 1);
  int ax, ay;
  canvas().canvasToScreen(to.x, to.y, ax, ay);
  EXPECT_GT(bubble->getScreenBounds().getX(), ax) << "right of the anchor";
  release(to.x, to.y);
  // No pumping in between: the release itself has to drop the hint, not a later timer.
  EXPECT_EQ(hints().getAssistanceComponent(), nullptr) << "ending the cord ends the hint";
}

// Escape drops a cord resting on an inlet: neither the bubble waiting for
// the rest nor the Clue's "release" text stays behind.
TEST_F(Hints, EscapeOverAnInletLeavesNoHint) {
  t_object *a = box(20, 40, 60, 30, 1, 1);
  t_object *b = box(260, 250, 80, 30, 1, 1);
  show();
  content().grabKeyboardFocus();
  // Escape is sent to the content component, so focus is given time to arrive there first.
  ui::pumpUntil([&] { return content().hasKeyboardFocus(false); }, 3000);
  const auto from = ioCentre(a, 0, true), to = ioCentre(b, 0, false);
  press(from.x, from.y);
  dragPath(from.x, from.y, to.x, to.y, 8);
  // Escape has to fall between entering the inlet and the bubble's appearance. A timer no longer
  // running here would mean that the test had missed that moment.
  ASSERT_TRUE(hints().isTimerRunning()) << "the bubble waits for its rest";
  EXPECT_TRUE(ui::keyPress(content(), juce::KeyPress(juce::KeyPress::escapeKey)));
  EXPECT_FALSE(canvas().hasPendingLines());
  // This waits for something that must not happen, so a passing run takes the full 1.5 s.
  EXPECT_FALSE(ui::pumpUntil([&] { return hintShowing(); }, 1500)) << "a bubble came after the cord was dropped";
  EXPECT_EQ(clue(), std::make_pair(std::string(), std::string()));
  // The button was held throughout. Letting go over the inlet after Escape must not make the
  // connection after all.
  release(to.x, to.y);
  EXPECT_TRUE(cords().empty());
}

TEST_F(Hints, TheStatusMarkIsTheOutletsOrTheInletsTemperature) {
  const t_jrgba outC{0.9, 0.1, 0.1, 1}, coolC{0.1, 0.8, 0.1, 1}, hotC{0.1, 0.1, 0.9, 1};
  for (const char *name : {"patcher_outlet", "patcher_cool_inlet", "patcher_hot_inlet"}) {
    t_jrgba c{0, 0, 0, 0}, off{0, 0, 0, 0};
    // A colour that is not registered yet is created first, so that the three settings below have
    // something to change.
    if (jcolor_getcolor(gensym(name), &c, &off) != KERR_NONE)
      jcolor_new(gensym(name), &c, nullptr, 0, gensym(name), gensym("test"), gensym("visible"));
  }
  // Each colour is strong in a different channel, so a mark that used the wrong one of the three
  // cannot pass the comparison.
  jcolor_setcolor(gensym("patcher_outlet"), &outC, &outC);
  jcolor_setcolor(gensym("patcher_cool_inlet"), &coolC, &coolC);
  jcolor_setcolor(gensym("patcher_hot_inlet"), &hotC, &hotC);
  t_object *a = box(40, 40, 120, 30, 2, 1);
  show();
  // The box has two inlets. Inlet 1 reports cold and gets the cool colour, inlet 0 reports hot.
  const struct {
    long index;
    bool outlet;
    t_jrgba colour;
  } rows[] = {{0, true, outC}, {1, false, coolC}, {0, false, hotC}};
  for (const auto &row : rows) {
    // Leaving first drops the previous row's hint, so the wait below cannot be satisfied by the
    // old bubble.
    away();
    over(a, row.index, row.outlet);
    ASSERT_TRUE(ui::pumpUntil([&] { return hintShowing(); }, 2000));
    auto *bubble = hintBubble();
    ASSERT_NE(bubble->indicator, nullptr);
    const juce::Colour want = juce::Colour::fromFloatRGBA((float)row.colour.red, (float)row.colour.green,
                                                          (float)row.colour.blue, 1.f);
    EXPECT_EQ(bubble->indicator->unlitColour.toString(), want.toString()) << row.index << row.outlet;
    EXPECT_EQ(bubble->indicator->litColour, juce::Colour(40, 40, 40));
    // What a person sees: the ring's colour left of the text.
    const juce::Image img = bubble->createComponentSnapshot(bubble->getLocalBounds());
    bool ring = false;
    // Searches the leftmost 40 pixels, or fewer in a narrower bubble, and stops at the first
    // match. Each channel may differ by up to 11, so a wanted red of 230 accepts 219 to 241, which
    // allows for rounding and softened edges.
    for (int x = 0; x < std::min(40, img.getWidth()) && !ring; ++x)
      for (int y = 0; y < img.getHeight() && !ring; ++y) {
        const juce::Colour p = img.getPixelAt(x, y);
        ring = std::abs(p.getRed() - want.getRed()) < 12 && std::abs(p.getGreen() - want.getGreen()) < 12 &&
               std::abs(p.getBlue() - want.getBlue()) < 12;
      }
    EXPECT_TRUE(ring) << row.index << row.outlet;
  }
}

TEST_F(Hints, ABoxDeletedUnderItsHintLeavesNothingBehind) {
  t_object *a = box(40, 40, 80, 30, 1, 1);
  show();
  over(a, 0, true);
  ASSERT_TRUE(ui::pumpUntil([&] { return hintShowing(); }, 2000));
  // The box goes while its hint is showing and the pointer is still on it. Moving away then runs
  // the leaving code for an area whose box no longer exists, and the longer pause gives late
  // timers a chance to bring a bubble back.
  jpatcher_deleteobj(patcher_, a);
  ui::pump(50);
  away();
  ui::pump(900);
  EXPECT_EQ(hints().getAssistanceComponent(), nullptr);
  EXPECT_TRUE(bubbles().empty());
}

}  // namespace
}  // namespace zel::test::gesture
