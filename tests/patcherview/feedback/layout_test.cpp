// The texts of moves, resizes and the open rectangle in the Clue window and
// the layout bubble, and how long guides stay after keys and drags.
#include <string>

#include "patcheredit/jpatchercontroller.h"
#include "patcherview/SizingHandle.h"
#include "tests/patcherview/feedback/feedback_testing.h"
#include "zel/object_attr.h"

namespace zel::test::gesture {
namespace {

// Mouse and key gestures run on a real shown patcher, and the tests then read back the title and
// text of the Clue, the layout bubble or the alignment guides. Most expectations are read while
// the button is still down, because the release clears the Clue text, deletes the bubble and takes
// the guide away. Boxes, or the patcher itself, are made before show, and positions are in canvas
// coordinates unless converted to the screen. Settings such as the bubble preference and the fade
// time live outside the fixture, so the tests that change them set them back at their end.
class Layout : public FeedbackTest {
 protected:
  SizingPatcherComponentListener &sizing() { return listener<SizingPatcherComponentListener>(); }
  std::string description(t_object *b) {
    t_symbol *d = object_attr_getsym(b, gensym("description"));
    return d ? d->s_name : "";
  }
  // Keys reach the canvas only once it has the focus, which may arrive later through the message
  // loop. The wait ends after 3000 ms at the latest, and the false means that a focused child does
  // not count.
  void focus() {
    content().grabKeyboardFocus();
    ui::pumpUntil([&] { return content().hasKeyboardFocus(false); }, 3000);
  }
  bool key(int code) { return ui::keyPress(content(), juce::KeyPress(code, juce::ModifierKeys(), 0)); }
  std::vector<double> openRect() {
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(patcher_, gensym("openrect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }
};

TEST_F(Layout, OneMovedBoxShowsItsDescriptionAndPositionSeveralOnlyTheOffset) {
  t_object *a = box(100, 50, 40, 20);
  t_object *b = box(200, 50, 40, 20);
  show();
  grabAndDrag(a, 12, 30);
  EXPECT_EQ(clue().first, "Move Object");
  // The bytes ce 94 are the Greek capital delta in UTF-8. A hex escape swallows each hex digit
  // that follows, so the next letter must not be a to f; x, y, w and h end it. The position is the
  // new one: 100 + 12 = 112 and 50 + 30 = 80.
  EXPECT_EQ(clue().second, description(a) + "\n\xce\x94x: 12 \xce\x94y: 30, x: 112 y: 80");
  letGo();
  EXPECT_EQ(clue().second, "") << "the end clears the Clue";

  t_atom av[2];
  atom_setobj(&av[0], a);
  atom_setobj(&av[1], b);
  canvas().setSelectedBoxes(2, av);
  // The centre is read again because the first drag moved the box: it is now at 132, 90. The press
  // falls on a box that is already selected, so the drag takes both along.
  const auto c = centreOf(a);
  press(c.x, c.y);
  dragPath(c.x, c.y, c.x - 7, c.y + 5, 4);
  EXPECT_EQ(clue().first, "Move Objects");
  EXPECT_EQ(clue().second, "\xce\x94x: -7 \xce\x94y: 5");
  release(c.x - 7, c.y + 5);
}

TEST_F(Layout, OffsetsAreCutTowardZero) {
  // A box half a unit off the pixels: a drag puts it on whole pixels, so its
  // offsets end in halves.
  t_object *a = box(100.5, 50.5, 40, 20);
  show();
  // The drag aims at 93.5, 53.5 and the box lands on 94, 54. The real offsets are then -6.5 and
  // 3.5, shown as -6 and 3; rounding down would give -7 for the first.
  grabAndDrag(a, -7, 3);
  const Rect r = rectOf(a);
  ASSERT_EQ(r.x, 94) << "whole pixels";
  ASSERT_EQ(r.y, 54);
  EXPECT_EQ(clue().second, description(a) + "\n\xce\x94x: -6 \xce\x94y: 3, x: 94 y: 54");
  letGo();
}

// Both rows drag the handle by 10, 6 from a size of 80 x 20. With growboth the box becomes 90 x
// 26; without it the 6 downward is ignored, the height stays 20 and its change is left out of the
// text.
TEST_F(Layout, ResizesNameTheSizeAndTheHeightOnlyForBoxesThatGrowBothWays) {
  const struct {
    bool both;
    const char *tail;
  } rows[] = {{true, "\n\xce\x94w: 10 \xce\x94h: 6, w: 90 h: 26"}, {false, "\n\xce\x94w: 10, w: 90 h: 20"}};
  for (const auto &row : rows) {
    t_object *b = box(100, 50, 80, 20);
    if (row.both) object_attr_setlong(b, gensym("growboth"), 1);
    if (!view_) show();
    ui::pump(20);
    const auto c = centreOf(b);
    // The click selects the box, and its handles are looked up only after that.
    click(c.x, c.y);
    BoxSizingComponent *h = nullptr;
    for (auto &s : canvas().getBoxSizingComponents())
      if (s->getBoxComponent().getObject() == b && s->getPosition() == 4) h = s.get();
    ASSERT_NE(h, nullptr);
    double x, y, w, hh;
    h->getBoundsCanvasRelative(x, y, w, hh);
    press(x + w / 2, y + hh / 2);
    dragPath(x + w / 2, y + hh / 2, x + w / 2 + 10, y + hh / 2 + 6, 3);
    EXPECT_EQ(clue().first, "Size Object");
    EXPECT_EQ(clue().second, description(b) + row.tail);
    release(x + w / 2 + 10, y + hh / 2 + 6);
    // The next row puts its box in the same place, so this one has to be gone or the click could
    // hit the wrong box.
    jpatcher_deleteobj(patcher_, b);
    ui::pump(20);
  }
}

TEST_F(Layout, SeveralResizedBoxesShowOnlyTheChangeOfTheFirst) {
  t_object *a = box(100, 50, 80, 20);
  t_object *b = box(100, 150, 80, 20);
  for (t_object *x : {a, b}) object_attr_setlong(x, gensym("growboth"), 1);
  show();
  t_atom av[2];
  atom_setobj(&av[0], a);
  atom_setobj(&av[1], b);
  canvas().setSelectedBoxes(2, av);
  ui::pump(20);
  BoxSizingComponent *h = nullptr;
  // The handle is taken from the second box of the selection, yet the text still describes the
  // whole group: one change, without the resulting size that a single box gets.
  for (auto &s : canvas().getBoxSizingComponents())
    if (s->getBoxComponent().getObject() == b && s->getPosition() == 4) h = s.get();
  ASSERT_NE(h, nullptr);
  double x, y, w, hh;
  h->getBoundsCanvasRelative(x, y, w, hh);
  press(x + w / 2, y + hh / 2);
  dragPath(x + w / 2, y + hh / 2, x + w / 2 + 12, y + hh / 2 + 4, 3);
  EXPECT_EQ(clue().first, "Size Objects");
  EXPECT_EQ(clue().second, "\xce\x94w: 12 \xce\x94h: 4");
  release(x + w / 2 + 12, y + hh / 2 + 4);
}

TEST_F(Layout, WithLayoutBubblesTheTextFollowsTheBoxesInABubble) {
  preferences_setlong("layoutbubbles", 1);
  t_object *a = box(100, 50, 40, 20);
  show();
  grabAndDrag(a, 20, 10);
  auto *bubble = sizing().getLayoutBubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->isVisible());
  // The bubble has the same text as the Clue, except that a space stands where the Clue breaks the
  // line.
  EXPECT_EQ(bubble->oneLineText, juce::String::fromUTF8((description(a) + " \xce\x94x: 20 \xce\x94y: 10, x: 120 y: 60").c_str()));
  // Comparing the masked value with the mask demands all of its bits at once. A bubble without a
  // peer yields 0 and fails instead of crashing.
  EXPECT_EQ(bubble->getPeer() ? bubble->getPeer()->getStyleFlags() & 0x406 : 0, 0x406);
  // Beside the boxes' span grown by 10 pixels, not over it.
  int x0, y0, x1, y1;
  // The box has landed at 120, 60 and is 40 x 20, so its far corner is 160, 80.
  canvas().canvasToScreen(120, 60, x0, y0);
  canvas().canvasToScreen(160, 80, x1, y1);
  EXPECT_FALSE(bubble->getScreenBounds().intersects(juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0)));
  letGo();
  // The bubble is asked for again, because the pointer taken during the drag is no longer valid
  // after the release.
  EXPECT_EQ(sizing().getLayoutBubble(), nullptr) << "the end deletes the bubble";
  EXPECT_TRUE(bubbles().empty());
  preferences_setlong("layoutbubbles", 0);
}

TEST_F(Layout, ArrowKeysChangeNoBoxHereAndShowGuidesOnlyForExactAlignmentsThatLinger) {
  t_object *a = box(100, 100, 40, 20);
  box(101, 200, 40, 20);  // exactly aligned after one step right
  box(250, 104, 40, 20);  // a top edge 3 away: no guide and no snap by keys
  show();
  setSnapping(true, false);
  click(120, 110);
  focus();
  // One step takes the left edge from 100 to 101, exactly that of the box below.
  ASSERT_TRUE(key(juce::KeyPress::rightKey));
  EXPECT_RECT(a, 101, 100, 40, 20);
  ASSERT_NE(sizing().getVerticalGuide(), nullptr) << "the left edges align exactly";
  EXPECT_EQ(sizing().getHorizontalGuide(), nullptr) << "3 away is no alignment for keys";
  ui::pump(500);
  EXPECT_NE(sizing().getVerticalGuide(), nullptr) << "still there before 950 ms";
  // Together with the 500 ms above, the guide has to vanish within about 2.5 seconds of the key.
  ASSERT_TRUE(ui::pumpUntil([&] { return sizing().getVerticalGuide() == nullptr; }, 2000));
}

TEST_F(Layout, AMouseDragsGuidesFadeOverTheBoxFadeTime) {
  PatcherComponent::s_boxfadetime = 200;
  t_object *a = box(100, 150, 80, 20);
  box(200, 40, 60, 20);
  show();
  setSnapping(true, false);
  // The drag puts the centre at 188 + 40 = 228, 2 short of the neighbour's at 230, so the box
  // snaps and a guide appears.
  grabAndDrag(a, 88, 0);
  ASSERT_NE(sizing().getVerticalGuide(), nullptr);
  letGo();
  EXPECT_EQ(sizing().getVerticalGuide(), nullptr) << "the guide itself goes at once";
  auto &animator = juce::Desktop::getInstance().getAnimator();
  EXPECT_TRUE(animator.isAnimating()) << "its image fades";
  // Waiting for the fade to finish keeps the running animation out of the next test.
  ASSERT_TRUE(ui::pumpUntil([&] { return !animator.isAnimating(); }, 2000));
  PatcherComponent::s_boxfadetime = 0;
}

TEST_F(Layout, TheOpenRectangleReportsItsSizeInTheClueOrBesideItsCorner) {
  // No box is made here, so the patcher has to be created explicitly before its attributes can be
  // set.
  patcher();
  const double r[4] = {10, 20, 300, 200};
  object_attr_setdouble_array(patcher_, gensym("openrect"), 4, r);
  show();
  // The right edge: width only.
  press(301, 100);
  // The edge is at x = 300, the width counted from the canvas's origin, not at 10 + 300. The 30
  // downward changes nothing. Each later drag starts from the size the previous one left, here 340
  // x 200.
  dragPath(301, 100, 341, 130, 4);
  EXPECT_EQ(clue().first, "Initial Window Size");
  EXPECT_EQ(clue().second, "\xce\x94w: 40, w: 340 h: 200");
  release(341, 130);
  EXPECT_EQ(clue().second, "");
  // The corner: both.
  press(340, 200);
  dragPath(340, 200, 320, 230, 4);
  EXPECT_EQ(clue().second, "\xce\x94w: -20 \xce\x94h: 30, w: 320 h: 230");
  release(320, 230);
  // The bottom edge: the height.
  press(150, 230);
  dragPath(150, 230, 150, 210, 4);
  EXPECT_EQ(clue().second, "\xce\x94h: -20, w: 320 h: 210");
  release(150, 210);

  preferences_setlong("layoutbubbles", 1);
  press(320, 100);
  dragPath(320, 100, 330, 100, 4);
  auto *bubble = sizing().getLayoutBubble();
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(bubble->oneLineText, juce::String::fromUTF8("\xce\x94w: 10, w: 330 h: 210"));
  // Beside the bottom-right 100 x 100 corner of the rectangle from the
  // canvas's origin, grown by 10.
  int x0, y0, x1, y1;
  // After the drag the rectangle is 330 x 210, so its last 100 x 100 begin at 230, 110.
  canvas().canvasToScreen(230, 110, x0, y0);
  canvas().canvasToScreen(330, 210, x1, y1);
  const auto corner = juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0).expanded(10);
  EXPECT_FALSE(bubble->getScreenBounds().intersects(corner.reduced(1)));
  release(330, 100);
  EXPECT_EQ(sizing().getLayoutBubble(), nullptr);
  preferences_setlong("layoutbubbles", 0);
}

TEST_F(Layout, TheDeviceWidthReportsOnlyTheWidth) {
  patcher();
  const double r[4] = {10, 20, 400, 250};
  object_attr_setdouble_array(patcher_, gensym("openrect"), 4, r);
  object_attr_setfloat(patcher_, gensym("devicewidth"), 300);
  object_attr_setfloat(patcher_, gensym("deviceheight"), 200);
  show();
  // The static keeps the class to one registration per process, however often the test runs.
  static t_class *owner = [] {
    t_class *k = class_new("fbwidthonlyowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // The method answers through its two pointers: the width may be resized, the height may not.
    // That is why the 30 downward is ignored and the text has no height at all.
    class_addmethod(k, zel::asMethod(+[](t_object *, long *width, long *height) {
                      *width = 1;
                      *height = 0;
                    }),
                    "cansizeopenrect", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *o = static_cast<t_object *>(object_alloc(owner));
  t_atom a;
  atom_setobj(&a, o);
  ASSERT_EQ(object_attr_setvalueof(viewObject(), gensym("owner"), 1, &a), 0);
  // The press is beside 300, the device width, although the open rectangle is 400 wide.
  press(301, 100);
  dragPath(301, 100, 341, 130, 4);
  EXPECT_EQ(clue().second, "\xce\x94w: 40, w: 340");
  release(341, 130);
  t_atom none;
  atom_setobj(&none, nullptr);
  // The owner is cleared before the object is freed, so that the view does not keep a pointer to
  // freed memory.
  object_attr_setvalueof(viewObject(), gensym("owner"), 1, &none);
  freeobject(o);
}

}  // namespace
}  // namespace zel::test::gesture
