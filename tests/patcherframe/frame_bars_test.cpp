// The bar containers and their positioners, the find bar's slide, the
// focus container and the click screen.
#include "tests/patcherframe/frame_testing.h"

#include <algorithm>

#include "zel/jcolor.h"

namespace zel::test::frame {
namespace {

// Checks where the frame puts the parts around the canvas, and who gets clicks and keyboard focus
// there. The positioner cases run on bare components; the others build a frame with makeFrame and
// put it on screen with showWindow, whose rectangle is the canvas's place on the screen, not the
// window's. Slides run on the Desktop's shared animator, so a destination can be read at once but
// final bounds only after settle. Toolbars are 34 thick and bars 26 high here, and the expected
// numbers are built from these two.
juce::ComponentAnimator &animator() { return juce::Desktop::getInstance().getAnimator(); }

// One case: target holds the bounds before gluing, expected those after. With fixedSize the whole
// target moves; without it the glued edge moves and the opposite edge stays as long as there is
// room.
struct PositionerRow {
  int kind;
  bool fixedSize;
  int offset;
  juce::Rectangle<int> target, expected;
};

TEST(ComponentPositioner, GluesOneEdgeToTheReference) {
  const juce::Rectangle<int> ref(100, 100, 50, 40);
  // The reference spans x 100 to 150 and y 100 to 140, so kinds 0 to 3 glue to 100, 150, 100 and
  // 140. The offset is added to that edge: kind 2 with -5 puts the bottom at 95, and with the top
  // kept at 10 the height becomes 85. Where the glued edge would pass the opposite one, the size
  // becomes 0 at the reference's edge.
  const PositionerRow rows[] = {
      {0, true, 0, {10, 10, 30, 20}, {70, 10, 30, 20}},     // right edge to 100, moved
      {0, false, 0, {10, 10, 30, 20}, {10, 10, 90, 20}},    // right edge to 100, left stays
      {0, false, 0, {120, 10, 30, 20}, {100, 10, 0, 20}},   // starts right of the edge
      {1, true, 0, {10, 10, 30, 20}, {150, 10, 30, 20}},    // left edge to 150, moved
      {1, false, 0, {10, 10, 200, 20}, {150, 10, 60, 20}},  // right edge stays at 210
      {1, false, 0, {10, 10, 30, 20}, {150, 10, 0, 20}},    // never below 0
      {2, true, 0, {10, 10, 30, 20}, {10, 80, 30, 20}},     // bottom edge to 100
      {2, false, -5, {10, 10, 30, 20}, {10, 10, 30, 85}},   // bottom to 95, top stays
      {3, true, 0, {10, 10, 30, 20}, {10, 140, 30, 20}},    // top edge to 140
      {3, false, 4, {10, 10, 30, 200}, {10, 144, 30, 66}},  // top to 144, bottom stays at 210
      {7, true, 0, {10, 10, 30, 20}, {10, 10, 30, 20}},     // no such kind
  };
  for (const PositionerRow &row : rows) {
    SCOPED_TRACE(std::to_string(row.kind) + (row.fixedSize ? " fixed" : " sized") + " " + row.target.toString().toStdString());
    juce::Component reference, target;
    reference.setBounds(ref);
    target.setBounds(row.target);
    ComponentPositioner p(reference, target, row.kind, row.fixedSize);
    // The constructor has already glued the target with offset 0, so updateBounds starts from
    // changed bounds. Kind 3 with offset 4 goes from top 140, height 70, to top 144, height 66,
    // its bottom staying at 210.
    p.setOffset(row.offset);
    p.updateBounds();
    EXPECT_EQ(target.getBounds(), row.expected);
  }
}

TEST(ComponentPositioner, FollowsTheReferenceUntilItGoes) {
  juce::Component reference, target;
  reference.setBounds(0, 0, 100, 30);
  target.setBounds(0, 0, 100, 20);
  {
    // Construction alone places the target, and resizing the reference moves it without a call of
    // updateBounds. The inner block ends the positioner's life while both components live on.
    ComponentPositioner p(reference, target, 3, true);
    EXPECT_EQ(target.getY(), 30);
    reference.setSize(100, 50);
    EXPECT_EQ(target.getY(), 50);
  }
  // A positioner still attached would take the target to 70.
  reference.setSize(100, 70);
  EXPECT_EQ(target.getY(), 50) << "no longer listening";
}

class FrameBars : public FrameTest {};

TEST_F(FrameBars, TheFindBarSlidesDownFromBehindTheTopToolbar) {
  makeFrame("other", true);
  showToolbar(frame->getTopToolbar());
  showToolbar(frame->getLeftToolbar());
  showWindow({300, 200, 600, 400});
  auto *find = frame->getFindBarContainer(), *message = frame->getMessageBarContainer();
  // Hidden: directly above its place, which is under the top toolbar.
  EXPECT_EQ(find->getBounds(), juce::Rectangle<int>(34, 34 - 26, 600, 26));
  // The message bar's container hangs on the find bar's bottom edge, less its own height: it sits
  // at 8 while the find bar is hidden and goes to 34 when it is shown.
  EXPECT_EQ(message->getY(), find->getBottom() - 26);
  EXPECT_GT(frame->getFocusContainer()->getIndexOfChildComponent(frame->getTopToolbar()),
            frame->getFocusContainer()->getIndexOfChildComponent(find))
      << "the top toolbar covers it";
  // The hidden find bar spans y 8 to 34 from x 34 on, so the point (100, 20) lies in both it and
  // the toolbar and shows which of them is painted last.
  EXPECT_EQ(ui::snapshot(*frame).getPixelAt(100, 20), ui::snapshot(*frame->getTopToolbar()).getPixelAt(100, 20))
      << "and none of it shows through";

  frame->setFindVisible(true, false);
  // Read before settle, while the slide is still under way.
  EXPECT_EQ(animator().getComponentDestination(find), juce::Rectangle<int>(34, 34, 600, 26));
  EXPECT_FALSE(frame->getFindComponent()->isSelectAllVisible());
  EXPECT_TRUE(frame->getFindComponent()->getField().hasKeyboardFocus(false)) << "the find is active";
  settle();
  EXPECT_EQ(canvas->getBounds(), juce::Rectangle<int>(34, 34 + 26, 600, 400 - 26)) << "pinned: canvas moves down";
  EXPECT_EQ(find->getBounds(), juce::Rectangle<int>(34, 34, 600, 26));
  EXPECT_EQ(message->getY(), find->getBottom() - 26) << "the message bar's container follows";
  EXPECT_TRUE(frame->anyTopBarsHaveFocus());
  ui::saveSnapshotIfAsked(window(), "frame_find");

  frame->setFindVisible(false, false);
  settle();
  EXPECT_EQ(find->getY(), 34 - 26);
  EXPECT_EQ(message->getY(), find->getBottom() - 26);
  EXPECT_TRUE(canvas->content->hasKeyboardFocus(false)) << "the focus goes back to the canvas";
}

TEST_F(FrameBars, RemovingTheBarLeavesItsPicture) {
  // 0.2, 0.6 and 0.4 of 255 are 51, 153 and 102, in hex 33, 99 and 66: the ff339966 looked for at
  // the end.
  const t_jrgba field{0.2, 0.6, 0.4, 1.0};
  jcolor_new(gensym("toolbar_searchbar_background"), &field, nullptr, 0, nullptr, nullptr, nullptr);
  makeFrame("other", true);
  showWindow({300, 200, 600, 400});
  frame->setFindVisible(true, true);
  settle();
  auto *find = frame->getFindBarContainer();
  // This detaches the find component, but the container goes on painting a picture of it, so the
  // field's colour is found where no child draws any more.
  find->setBarComponent(nullptr);
  ASSERT_TRUE(find->getSnapshot().isValid());
  EXPECT_EQ(frame->getFindComponent()->getParentComponent(), nullptr);
  EXPECT_EQ(ui::snapshot(*find).getPixelAt(30, 12), juce::Colour(0xff339966)) << "the bar's search field";
}

class FrameFocus : public FrameTest {};

TEST_F(FrameFocus, FocusReturnsToTheLastFocusedOrToTheCanvas) {
  makeFrame("other", true);
  showWindow({300, 200, 600, 400});
  // Keyboard focus needs an active window, and activation arrives through the event loop.
  ASSERT_TRUE(ui::pumpUntil([this] { return window().isActiveWindow(); }, 10000));
  auto *fc = frame->getFocusContainer();
  fc->grabKeyboardFocus();
  EXPECT_TRUE(canvas->content->hasKeyboardFocus(false)) << "nothing focused before: the canvas";

  frame->setFindVisible(true, true);
  juce::TextEditor &field = frame->getFindComponent()->getField();
  ASSERT_TRUE(field.hasKeyboardFocus(false));
  // The container may learn of the new focus late; moving on at once could take the focus away
  // before the field is remembered.
  ASSERT_TRUE(ui::pumpUntil([&] { return fc->getLastFocused() == &field; }));
  canvas->content->grabKeyboardFocus();
  fc->grabKeyboardFocus();
  EXPECT_TRUE(field.hasKeyboardFocus(false)) << "the last focused shows: it gets the focus back";

  // Hiding the parent is enough: the field's own visible flag stays set, but it no longer shows.
  frame->getFindComponent()->setVisible(false);
  fc->grabKeyboardFocus();
  EXPECT_TRUE(canvas->content->hasKeyboardFocus(false)) << "hidden: the canvas takes it";
}

TEST_F(FrameFocus, ACanvasWithoutScrolledContentTakesTheFocusItself) {
  makeFrame("other", true);
  // The viewport lets go of the content before reset frees it. The canvas must then want the focus
  // itself, or JUCE would not give it any.
  canvas->viewport.setViewedComponent(nullptr, false);
  canvas->content.reset();
  canvas->setWantsKeyboardFocus(true);
  showWindow({300, 200, 600, 400});
  ASSERT_TRUE(ui::pumpUntil([this] { return window().isActiveWindow(); }, 10000));
  frame->getFocusContainer()->grabKeyboardFocus();
  EXPECT_TRUE(canvas->hasKeyboardFocus(false));
}

TEST_F(FrameFocus, FocusComingInsideActivatesAnInactiveView) {
  makeFrame("other", true);
  showWindow({300, 200, 600, 400});
  ASSERT_TRUE(ui::pumpUntil([this] { return window().isActiveWindow(); }, 10000));
  juce::TextEditor outside;  // in the drawer, outside the focus container
  frame->openDrawer(&outside);
  settle();
  // The window sends "activate" -1 and 0 itself; the frame sends 1.
  auto ones = [this] { return std::count(activations.begin(), activations.end(), 1L); };
  for (t_atom_long active : {1, 0}) {
    SCOPED_TRACE(active);
    // Each round starts with the focus outside the container, so that the grab below really enters
    // it. The activations are cleared after this step, which leaves only those caused by the grab.
    outside.grabKeyboardFocus();
    ASSERT_TRUE(outside.hasKeyboardFocus(false));
    view->active = active;
    activations.clear();
    canvas->content->grabKeyboardFocus();
    EXPECT_EQ(ones(), active ? 0 : 1);
  }
  // The editor is a local and ends with this test, while the frame lives until TearDown, so the
  // drawer gives it up first.
  frame->closeDrawer();
  settle();
}

class FrameClickScreen : public FrameTest {};

TEST_F(FrameClickScreen, CoversAllButTheFreedToolbarsAndTheBars) {
  makeFrame("other", true);
  for (auto *t : {frame->getTopToolbar(), frame->getLeftToolbar(), frame->getRightToolbar(),
                  frame->getBottomToolbar()})
    showToolbar(t);
  showWindow({300, 200, 600, 400});
  frame->setFindVisible(true, true);
  settle();
  ClickOwner *owner = newClickOwner();
  // The border's sides are top, left, bottom, right, and a 1 frees that side's whole toolbar
  // strip, not one pixel. The frame is 668 by 468; freeing left and right leaves x 34 to 634, and
  // the find bar takes 26 off the top.
  frame->addClickScreen(&owner->ob, juce::BorderSize<int>(0, 1, 0, 1));
  auto *screen = frame->getClickScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getBounds(), juce::Rectangle<int>(34, 26, 600, 468 - 26));
  EXPECT_EQ(frame->getChildComponent(frame->getNumChildComponents() - 1), screen) << "frontmost";

  ui::click(*frame, {300, 200});
  EXPECT_EQ(owner->clicks, 1);
  ui::click(*frame, {10, 200});
  EXPECT_EQ(owner->clicks, 1) << "the left toolbar stays free";

  frame->addClickScreen(&owner->ob, juce::BorderSize<int>(1, 0, 1, 0));
  EXPECT_NE(frame->getClickScreen(), nullptr);
  int screens = 0;
  for (auto *c : frame->getChildren()) screens += dynamic_cast<PatcherFrameClickScreenComponent *>(c) != nullptr;
  EXPECT_EQ(screens, 1) << "the second replaces the first";
  // Now top and bottom are free: the screen starts at 34 + 26 = 60 and is 468 - 68 - 26 = 374
  // high, over the full width.
  EXPECT_EQ(frame->getClickScreen()->getBounds(), juce::Rectangle<int>(0, 34 + 26, 668, 468 - 68 - 26));
  frame->removeClickScreen();
  EXPECT_EQ(frame->getClickScreen(), nullptr);
  // Freed only after the screen that reports clicks to it is gone.
  object_free(owner);
}

}  // namespace
}  // namespace zel::test::frame
