// Selecting boxes by clicks and by the marquee, and operating boxes.
#include <cstdlib>

#include "graphics/jgraphics_internal.h"
#include "zel/preferences.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/support/scratch_kernel.h"

#include "zel/object_attr.h"

namespace zel::test::gesture {
namespace {

using Sel = std::vector<t_object *>;

class Clicks : public GestureTest {};

// Another box and a cord are selected beforehand, so the click has something to clear in both
// sets. The point (60, 55) lies in a, which spans 40 to 100 by 40 to 70.
TEST_F(Clicks, AClickOnAnUnselectedBoxMakesItTheOnlySelectionAndClearsTheCords) {
  t_object *a = box(40, 40, 60, 30), *b = box(200, 40, 60, 30);
  t_object *cord = connect(a, 0, b, 0);
  show();
  canvas().getSelectedBoxSet().addToSelection(viewOf(b));
  canvas().getSelectedLineSet().addToSelection(viewOfCord(cord));
  click(60, 55);
  EXPECT_EQ(selectedBoxes(), Sel{a});
  EXPECT_TRUE(selectedLines().empty());
}

TEST_F(Clicks, ShiftAddsAnUnselectedBoxAndDeselectsASelectedOneOnlyAtTheRelease) {
  t_object *a = box(40, 40, 60, 30), *b = box(200, 40, 60, 30);
  show();
  click(60, 55);
  click(220, 55, mods(SHIFT));
  EXPECT_EQ(sorted(selectedBoxes()), sorted({a, b})) << "the shift-click that added the box keeps it";
  ui::pump(500);  // no double click with the next press
  // Press and release are split here to look at the selection in between. The release passes SHIFT
  // without LEFT, as the button is no longer down.
  press(60, 55, mods(LEFT | SHIFT));
  EXPECT_EQ(sorted(selectedBoxes()), sorted({a, b})) << "still selected while pressed";
  release(60, 55, mods(SHIFT));
  EXPECT_EQ(selectedBoxes(), Sel{b});
}

TEST_F(Clicks, ATripleClickOnOneOfSeveralSelectedBoxesMakesItTheOnlySelection) {
  t_object *a = box(40, 40, 60, 30), *b = box(200, 40, 60, 30), *c = box(40, 150, 60, 30);
  show();
  canvas().getSelectedBoxSet().addToSelection(viewOf(a));
  canvas().getSelectedBoxSet().addToSelection(viewOf(b));
  canvas().getSelectedBoxSet().addToSelection(viewOf(c));
  // The three clicks follow each other without a wait, so they count as one, two and three at the
  // same point inside b.
  click(220, 55);
  click(220, 55);
  EXPECT_EQ(selectedBoxes().size(), 3u) << "a click on a selected box keeps the selection";
  click(220, 55);
  EXPECT_EQ(selectedBoxes(), Sel{b});
}

TEST_F(Clicks, CommandClickOperatesTheBoxOfAnUnlockedViewUnlessItIgnoresClicks) {
  t_object *a = box(40, 40, 60, 30);
  t_object *deaf = box(200, 40, 60, 30, 1, 1, R"(,"ignoreclick":1)");
  show();
  click(60, 55, mods(COMMAND));
  EXPECT_EQ(objectLog(), (std::vector<std::string>{"mousedown", "mouseup"}));
  EXPECT_TRUE(selectedBoxes().empty()) << "an operated box is not selected";
  // The log keeps growing across clicks. Without clearing it, the entries from the first box would
  // hide whether the second one was operated.
  objectLog().clear();
  ui::pump(500);
  click(220, 55, mods(COMMAND));
  EXPECT_TRUE(objectLog().empty());
  (void)a;
  (void)deaf;
}

TEST_F(Clicks, InALockedViewEveryPressOperatesTheBox) {
  box(40, 40, 60, 30);
  show(true);
  // COMMAND is left out of these modifiers; the operating click with it is tested above in an
  // unlocked view.
  for (int m : {0, SHIFT, OPTION}) {
    objectLog().clear();
    click(60, 55, mods(m));
    EXPECT_EQ(objectLog(), (std::vector<std::string>{"mousedown", "mouseup"})) << m;
    EXPECT_TRUE(selectedBoxes().empty());
    ui::pump(500);
  }
}

TEST_F(Clicks, APlainClickOnAnUnselectedBoxDoesNotOperateIt) {
  box(40, 40, 60, 30);
  show();
  click(60, 55);
  EXPECT_TRUE(objectLog().empty());
}

// ---- text editing armed at the press, started at the release

class EditOnClick : public GestureTest {
 protected:
  // JUCE counts a press into a multiple click up to 800 ms after an
  // earlier one; this wait makes the next press a first click.
  static void forgetClicks() { ui::pump(1000); }
  // Can be called whether or not an edit began: endEdit runs only for a box in editing, while the
  // canvas's current edit box is reset either way.
  void stopEditing(t_object *b) {
    if (editing(b)) viewOf(b)->endEdit();
    canvas().setCurrentEditBox(nullptr);
    ui::pump(20);
  }
};

TEST_F(EditOnClick, AClickOnASelectedBoxStartsEditingAtTheReleaseWhenNothingWasDragged) {
  t_object *b = textBox(100, 100, 80);
  ASSERT_NE(b, nullptr);
  show();
  click(120, 110);
  ASSERT_EQ(selectedBoxes(), Sel{b});
  EXPECT_FALSE(editing(b)) << "the click that selected it does not edit";
  forgetClicks();
  press(120, 110);
  EXPECT_FALSE(editing(b)) << "not at the press";
  release(120, 110);
  EXPECT_TRUE(editing(b));
  stopEditing(b);
  forgetClicks();
  // Selecting through the set instead of by a click keeps the next press a first click on a
  // selected box, the state in which a release without a drag starts editing.
  canvas().getSelectedBoxSet().addToSelection(viewOf(b));
  press(120, 110);
  dragPath(120, 110, 150, 140, 4);
  release(150, 140);
  EXPECT_FALSE(editing(b)) << "a drag moved the box instead";
}

// The two passes use separate boxes at y 100 and 160, clicked at 110 and 170, so the edit or
// selection of one cannot stand in for the other's.
TEST_F(EditOnClick, AnUnselectedBoxIsEditedAtOnceOnlyWithSelectTextOnClick) {
  for (long textOnClick : {0L, 1L}) {
    SCOPED_TRACE(textOnClick);
    preferences_setlong("selecttextonclick_patching", textOnClick);
    t_object *b = textBox(100, 100 + 60 * textOnClick, 80);
    // The window is shown in the first pass only; the second box is added to the view already on
    // screen.
    if (!view_) show();
    forgetClicks();
    click(120, 110 + 60 * textOnClick);
    EXPECT_EQ(editing(b), textOnClick == 1);
    if (!editing(b)) EXPECT_EQ(selectedBoxes(), Sel{b}) << "a plain click only selects it";
    stopEditing(b);
  }
}

TEST_F(EditOnClick, ADoubleClickOnABoxThatWantsItInAnAutoLockedViewStartsNoEditing) {
  struct Case {
    bool autolock, wantsDoubleClicks, edits;
  };
  // Only the two conditions together hold editing back. The first two rows switch off one
  // condition each and must still edit.
  const Case cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
  show();
  // A selected box is not operated, so that the press can arm editing.
  object_attr_setlong(viewObject(), gensym("operateselected"), 0);
  double y = 40;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "autolock " << c.autolock << ", wants " << c.wantsDoubleClicks);
    object_attr_setlong(viewObject(), gensym("autolockunselected"), c.autolock);
    t_object *b = textBox(100, y, 80, c.wantsDoubleClicks);
    // The box is added while the view is showing, so messages are run before it is clicked.
    ui::pump(50);
    forgetClicks();
    // The first click selects the box, the second is a double click on a
    // selected box.
    click(120, y + 10);
    click(120, y + 10);
    EXPECT_EQ(editing(b), c.edits);
    stopEditing(b);
    // Leaves the next row with nothing selected, so that its first click selects and its second
    // finds a selected box.
    canvas().getSelectedBoxSet().deselectAll();
    y += 60;
  }
}

TEST_F(Clicks, EveryUnlockedPressIsBracketedByStartdragAndEnddrag) {
  box(40, 40, 60, 30);
  show();
  click(60, 55);
  ui::pump(500);
  // This point is empty canvas, so the pair of messages is checked for a press on a box and for
  // one beside it.
  click(300, 200);
  EXPECT_EQ(heardCount("startdrag"), 2);
  EXPECT_EQ(heardCount("enddrag"), 2);
}

TEST_F(Clicks, ListenersAreToldFromTheLastAddedToTheFirst) {
  box(40, 40, 60, 30);
  show();
  // The listener that was there first reports without a prefix, and "second" marks the one added
  // here. Clearing told_ afterwards drops anything recorded before the click.
  canvas().addListener(std::make_unique<RecordingListener>(told_, "second"));
  told_.clear();
  click(60, 55);
  ASSERT_GE(told_.size(), 2u);
  EXPECT_EQ(told_[0], "second downoverbox");
  EXPECT_EQ(told_[1], "downoverbox");
}

// The box goes away between press and release. The canvas must end the gesture by itself, and the
// later release and drag must neither use the freed box nor send a second enddrag.
TEST_F(Clicks, ABoxFreedDuringItsOwnPressLeavesNothingBehind) {
  t_object *a = box(40, 40, 60, 30);
  show();
  press(60, 55);
  jpatcher_deleteobj(patcher_, a);
  ui::pump(20);
  EXPECT_FALSE(canvas().isMouseDown());
  release(60, 55);
  drag(80, 80);
  EXPECT_EQ(heardCount("enddrag"), 1);
}

// ---- the marquee

class Marquee : public GestureTest {};

TEST_F(Marquee, TouchingABoxIsEnoughToSelectIt) {
  t_object *a = box(40, 40, 60, 30);
  box(200, 40, 60, 30);
  show();
  press(20, 20);
  // The band ends at (50, 50) and overlaps only the corner of a, which starts at (40, 40). The
  // other box begins at x 200, well outside it.
  dragPath(20, 20, 50, 50, 4);
  juce::Rectangle<int> band;
  EXPECT_TRUE(canvas().getMarquee(band)) << "the marquee is drawn while dragging";
  release(50, 50);
  EXPECT_EQ(selectedBoxes(), Sel{a});
  EXPECT_FALSE(canvas().getMarquee(band));
}

TEST_F(Marquee, TheBandIsTranslucentSoTheCanvasShowsThrough) {
  ASSERT_TRUE(zel::test::loadProgramColours());
  show();
  auto &c = content();
  // The point (70, 70) is in the middle of the band drawn from 20 to 120, away from its outline.
  // The same pixel is read before and during the drag.
  const juce::Point<int> inside = px(70, 70);
  const juce::Colour before = c.createComponentSnapshot(c.getLocalBounds(), false).getPixelAt(inside.x, inside.y);
  press(20, 20);
  dragPath(20, 20, 120, 120, 4);
  // Taken while the button is held, since the band is gone after the release.
  const juce::Image during = c.createComponentSnapshot(c.getLocalBounds(), false);
  release(120, 120);
  // Starts as a value the theme is not expected to give, so that a colour lookup that sets nothing
  // is caught by the assertion below.
  juce::Colour fill = juce::Colours::transparentBlack;
  jcolor_getjucecolor(gensym("box_selection_background"), fill);
  ASSERT_NE(fill, juce::Colours::transparentBlack) << "the theme names the band's fill";
  EXPECT_LT(fill.getAlpha(), 255);
  // Channels within rounding of the colour a translucent fill gives.
  auto near = [](juce::Colour a, juce::Colour b) {
    return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
           std::abs(a.getBlue() - b.getBlue()) <= 3;
  };
  const juce::Colour seen = during.getPixelAt(inside.x, inside.y);
  EXPECT_NE(seen.getARGB(), before.getARGB()) << "the band is drawn";
  EXPECT_TRUE(near(seen, before.overlaidWith(fill))) << seen.toString() << " over " << before.toString();
  // The point (20, 50) is on the band's left edge, where the outline covers the canvas. The
  // expected colour is therefore white with the fill over it, whatever lay beneath.
  const juce::Point<int> edge = px(20, 50);
  EXPECT_TRUE(near(during.getPixelAt(edge.x, edge.y), juce::Colours::white.overlaidWith(fill)))
      << "the white outline under the fill";
}

// The start selection is {a}. A band over a alone gives the empty set, and a band over a and b
// gives {b}. Toggling against the current selection instead would flip a again with further steps.
TEST_F(Marquee, AShiftMarqueeTogglesAgainstTheSelectionAtItsStartAtEveryStep) {
  t_object *a = box(40, 40, 60, 30), *b = box(140, 40, 60, 30);
  show();
  canvas().getSelectedBoxSet().addToSelection(viewOf(a));
  press(20, 20, mods(LEFT | SHIFT));
  dragPath(20, 20, 60, 60, 3, mods(LEFT | SHIFT));
  EXPECT_TRUE(selectedBoxes().empty()) << "a toggled off";
  dragPath(60, 60, 160, 60, 4, mods(LEFT | SHIFT));
  EXPECT_EQ(selectedBoxes(), Sel{b});
  release(160, 60, mods(SHIFT));
  EXPECT_EQ(selectedBoxes(), Sel{b});
}

TEST_F(Marquee, OnlyOptionTakesCordsAndNeverInPresentation) {
  t_object *a = box(40, 40, 60, 30), *b = box(40, 200, 60, 30);
  t_object *cord = connect(a, 0, b, 0);
  show();
  canvas().getSelectedLineSet().addToSelection(viewOfCord(cord));
  // Across the cord only, between the boxes; shift keeps the press from
  // clearing the cords.
  press(10, 120, mods(LEFT | SHIFT));
  dragPath(10, 120, 150, 130, 4, mods(LEFT | SHIFT));
  release(150, 130, mods(SHIFT));
  EXPECT_EQ(selectedLines(), Sel{cord}) << "without option the cord selection stays as it was";
  // Option is absent at the press and appears only in the drag, which shows that the modifiers are
  // read at the drag steps.
  press(10, 120, mods(LEFT | SHIFT));
  dragPath(10, 120, 150, 130, 4, mods(LEFT | SHIFT | OPTION));
  EXPECT_TRUE(selectedLines().empty()) << "with option the cord toggles";
  release(150, 130, mods(SHIFT | OPTION));
  canvas().getSelectedLineSet().deselectAll();
  ui::pump(500);
  // Without shift and with no cord selected, the band takes the cord rather than toggling it.
  press(10, 120, mods(LEFT | OPTION));
  dragPath(10, 120, 150, 130, 4, mods(LEFT | OPTION));
  release(150, 130, mods(OPTION));
  EXPECT_EQ(selectedLines(), Sel{cord});
  canvas().getSelectedLineSet().deselectAll();
  // The first two arguments ask for boxes and for cords, and a null rectangle sets no limit on the
  // area. The same call is repeated below in presentation, where it must take nothing.
  canvas().selectWithin(false, true, nullptr, false);
  EXPECT_EQ(selectedLines(), Sel{cord}) << "without a rectangle every cord is taken";
  canvas().getSelectedLineSet().deselectAll();
  object_attr_setlong(viewObject(), gensym("presentation"), 1);
  ui::pump(50);
  canvas().selectWithin(false, true, nullptr, false);
  EXPECT_TRUE(selectedLines().empty());
}

TEST_F(Marquee, InPresentationOnlyBoxesInPresentationAreTaken) {
  t_object *in = box(40, 40, 60, 30, 1, 1, R"(,"presentation":1,"presentation_rect":[40,40,60,30])");
  // This box has a presentation rectangle but is not marked as in presentation, so the rectangle
  // alone must not get it selected.
  box(140, 40, 60, 30, 1, 1, R"(,"presentation_rect":[140,40,60,30])");
  show();
  object_attr_setlong(viewObject(), gensym("presentation"), 1);
  ui::pump(100);
  canvas().selectWithin(true, false, nullptr, false);
  EXPECT_EQ(selectedBoxes(), Sel{in});
}

TEST_F(Marquee, BackgroundBoxesOnlyWhileTheBackgroundIsUnlocked) {
  t_object *bg = box(40, 40, 60, 30, 1, 1, R"(,"background":1)");
  t_object *fg = box(140, 40, 60, 30);
  show();
  canvas().selectWithin(true, false, nullptr, false);
  EXPECT_EQ(sorted(selectedBoxes()), sorted({bg, fg}));
  object_attr_setlong(patcher_, gensym("bglocked"), 1);
  ui::pump(50);
  // The selection is not cleared after the first call, so the result also shows that bg has
  // dropped out of it.
  canvas().selectWithin(true, false, nullptr, false);
  EXPECT_EQ(selectedBoxes(), Sel{fg});
}

TEST_F(Marquee, ACommandMarqueeTogglesTheScalingToolOnce) {
  box(40, 40, 60, 30);
  show();
  press(20, 20, mods(LEFT | COMMAND));
  dragPath(20, 20, 60, 60, 3, mods(LEFT | COMMAND));
  release(60, 60, mods(COMMAND));
  // Comparing the whole list checks the number of calls too: three drag steps and a release leave
  // a single entry.
  EXPECT_EQ(zel::patcherview::neighbours::scale_menu_calls(), std::vector<long>{0});
}

}  // namespace
}  // namespace zel::test::gesture
