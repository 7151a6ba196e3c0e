// The side drawer: opening and closing with or without room beside the
// window, the divider's drags and colours, and resizing with Ctrl held.
#include "tests/patcherframe/frame_testing.h"

namespace zel::test::frame {
namespace {

// Opens and closes the side drawer and checks how its width is paid for: the window grows while
// the screen has room, otherwise the canvas gives up width. The divider is 3 wide, so canvas,
// divider and drawer together make up the window when no toolbar takes a strip. The divider tests
// build on the drawer fixture, opening the drawer first and then pressing, dragging and releasing
// at a fixed grip point. Bounds are final only after settle, and a width the user sets is read
// back from the controller.
juce::ComponentAnimator &animator() { return juce::Desktop::getInstance().getAnimator(); }

class FrameDrawer : public FrameTest {
 protected:
  juce::Rectangle<int> area() const {
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  }
  // A window whose right edge leaves this much room on the screen.
  void windowWithRoom(int room, int storedWidth) {
    makeFrame("other", false, storedWidth);
    // No toolbar is shown, so the canvas rectangle is also the window's: 500 wide, ending room
    // pixels before the edge of the usable screen area.
    showWindow({area().getRight() - room - 500, 200, 500, 400});
  }
  // What the drawer shows: a painted panel.
  struct Panel : juce::Component {
    void paint(juce::Graphics &g) override {
      g.fillAll(juce::Colour(0xffe4ecf4));
      g.setColour(juce::Colours::black);
      g.drawText("drawer", getLocalBounds().removeFromTop(30), juce::Justification::centred);
    }
  } drawerContent;
};

TEST_F(FrameDrawer, OpeningGrowsTheWindowToTheRight) {
  makeFrame("other", true, 250);
  for (auto *t : {frame->getTopToolbar(), frame->getLeftToolbar()}) showToolbar(t);
  showWindow({300, 200, 500, 400});
  const juce::Rectangle<int> before = canvasOnScreen();
  ASSERT_EQ(window().getBounds(), juce::Rectangle<int>(266, 166, 534, 434));
  frame->openDrawer(&drawerContent);
  // 534 + 3 + 250 = 787: the window takes on the divider and the stored width, and its left edge
  // stays, so the canvas does not move on the screen.
  EXPECT_EQ(animator().getComponentDestination(&window()), juce::Rectangle<int>(266, 166, 787, 434));
  settle();
  EXPECT_EQ(window().getBounds(), juce::Rectangle<int>(266, 166, 787, 434));
  EXPECT_EQ(canvasOnScreen(), before);
  EXPECT_EQ(frame->getDivider()->getBounds(), juce::Rectangle<int>(534, 0, 3, 434));
  EXPECT_EQ(frame->getDrawer()->getBounds(), juce::Rectangle<int>(537, 0, 250, 434));
  EXPECT_EQ(drawerContent.getBounds(), juce::Rectangle<int>(0, 0, 250, 434));
  ui::saveSnapshotIfAsked(window(), "frame_drawer");
  holdIfAsked();

  frame->closeDrawer();
  settle();
  EXPECT_EQ(window().getBounds(), juce::Rectangle<int>(266, 166, 534, 434));
  EXPECT_FALSE(frame->getDrawer()->isVisible()) << "hidden when the closing ends";
  EXPECT_FALSE(frame->getDivider()->isVisible());
  EXPECT_EQ(canvasOnScreen(), before);
}

TEST_F(FrameDrawer, WithoutAControllerTheDrawerOpens300Wide) {
  makeFrame("other", false);
  showWindow({300, 200, 500, 400});
  frame->openDrawer(&drawerContent);
  settle();
  EXPECT_EQ(frame->getDrawer()->getWidth(), DrawerComponent::defaultWidth);
  EXPECT_EQ(window().getWidth(), 500 + 3 + 300);
}

// The drawer wants 400 but has room for 300: it gets 290, the divider 3, and 7 pixels stay free at
// the screen's edge.
TEST_F(FrameDrawer, LittleRoomOpensItNarrower) {
  windowWithRoom(300, 400);
  frame->openDrawer(&drawerContent);
  settle();
  EXPECT_EQ(frame->getDrawer()->getWidth(), 290);
  EXPECT_EQ(window().getWidth(), 500 + 3 + 290);
  EXPECT_EQ(frame->getDrawer()->getStoredWidth(), 400) << "the stored width stays";
}

TEST_F(FrameDrawer, TooLittleRoomSqueezesTheCanvasAndClosingGivesItBack) {
  windowWithRoom(200, 250);
  // Spans x 400 to 480, visible in a canvas 500 wide but not in one squeezed to 250, so opening
  // has to scroll.
  canvas->selection = {400, 100, 80, 50};
  const juce::Rectangle<int> windowBefore = window().getBounds();
  frame->openDrawer(&drawerContent);
  EXPECT_EQ(frame->getDrawer()->getWidth(), 0) << "it grows from 0";
  EXPECT_TRUE(frame->isAnimatingPatcherBounds());
  // The canvas gives up the stored 250, and the divider comes out of that share, which leaves the
  // drawer 247.
  EXPECT_EQ(animator().getComponentDestination(canvas.get()).getWidth(), 250);
  settle();
  EXPECT_EQ(window().getBounds(), windowBefore);
  EXPECT_EQ(canvas->getWidth(), 250);
  EXPECT_EQ(frame->getDrawer()->getBounds(), juce::Rectangle<int>(253, 0, 247, 400));
  EXPECT_TRUE(canvas->viewport.getViewArea().contains(canvas->selection)) << "the selection scrolled into view";
  EXPECT_NE(canvas->getFramedViewPosition().x, 0);
  // Kept to set the same scroll again at the end, when the drawer is closed and nothing may be
  // restored any more.
  const juce::Point<int> squeezed = canvas->getFramedViewPosition();

  frame->closeDrawer();
  settle();
  EXPECT_EQ(window().getBounds(), windowBefore);
  EXPECT_EQ(canvas->getWidth(), 500);
  EXPECT_EQ(canvas->getFramedViewPosition(), juce::Point<int>(0, 0)) << "the scroll position comes back";
  EXPECT_FALSE(frame->getDrawer()->isVisible());

  // Only once: a later window change leaves a scroll to the same place.
  canvas->setFramedViewPosition(squeezed);
  frame->setToolbarMode(2, true);
  settle();
  EXPECT_EQ(canvas->getFramedViewPosition(), squeezed);
}

TEST_F(FrameDrawer, AScrollMadeMeanwhileIsKept) {
  windowWithRoom(200, 250);
  canvas->selection = {400, 100, 80, 50};
  frame->openDrawer(&drawerContent);
  settle();
  // Differs from the place opening scrolled to. Closing brings the old scroll back only if the
  // canvas still stands where opening left it; otherwise the user's own scroll would be lost.
  canvas->setFramedViewPosition({600, 40});
  frame->closeDrawer();
  settle();
  EXPECT_EQ(canvas->getFramedViewPosition(), juce::Point<int>(600, 40));
}

TEST_F(FrameDrawer, ACanvasNarrowerThanTheDrawerGetsNoNegativeWidth) {
  makeFrame("other", false, 400);
  // Only 10 pixels are free beside the window, so the canvas has to pay, and 300 less the stored
  // 400 would be -100.
  showWindow({area().getRight() - 310, 200, 300, 300});
  frame->openDrawer(&drawerContent);
  settle();
  EXPECT_EQ(canvas->getWidth(), 0);
  EXPECT_GE(frame->getDrawer()->getWidth(), 0);
  EXPECT_EQ(window().getWidth(), 300);
}

TEST_F(FrameDrawer, OpeningWhileOpenOnlyExchangesTheContent) {
  makeFrame("other", false, 250);
  showWindow({300, 200, 500, 400});
  frame->openDrawer(&drawerContent);
  settle();
  const juce::Rectangle<int> opened = window().getBounds();
  juce::Component second;
  frame->openDrawer(&second);
  // The drawer has its width already, so an exchange of content must not start another growth of
  // the window.
  EXPECT_FALSE(frame->isAnimatingWindowBounds());
  settle();
  EXPECT_EQ(window().getBounds(), opened);
  EXPECT_EQ(frame->getDrawer()->getContentComponent(), &second);
  EXPECT_EQ(drawerContent.getParentComponent(), nullptr);
  EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(0, 0, 250, 400));
}

class FrameDivider : public FrameDrawer {
 protected:
  void openIn(juce::Rectangle<int> canvasOnScreen, long stored) {
    makeFrame("patchereditor", true, stored);
    showWindow(canvasOnScreen);
    frame->openDrawer(&drawerContent);
    settle();
    // Taken after the opening has ended, since the divider moves until then.
    grip = frame->getDivider()->getBounds().getCentre();
  }
  void press() { ui::mouseDown(*frame, grip); }
  // The distance counts from the grip, not from the last move: after -2000 and 2000, a drag by -40
  // still gives 200 + 40 = 240. The button modifier makes the move a drag.
  void dragBy(int dx) { ui::mouseMove(*frame, grip + juce::Point<int>(dx, 0), juce::ModifierKeys::leftButtonModifier); }
  void releaseAt(int dx) { ui::mouseUp(*frame, grip + juce::Point<int>(dx, 0)); }
  juce::Point<int> grip;
};

TEST_F(FrameDivider, DraggingWidensAndNarrowsTheDrawerWithinTheFrame) {
  openIn({300, 200, 500, 400}, 200);
  press();
  dragBy(-2000);
  // The window is 703 wide; at the far left the drawer takes 700 and the canvas 0, and the divider
  // keeps its 3.
  EXPECT_EQ(frame->getDrawer()->getWidth(), frame->getWidth() - 3);
  EXPECT_EQ(canvas->getWidth(), 0);
  dragBy(2000);
  EXPECT_EQ(frame->getDrawer()->getWidth(), 0);
  EXPECT_EQ(canvas->getWidth(), frame->getWidth() - 3);
  dragBy(-40);
  EXPECT_EQ(frame->getDrawer()->getWidth(), 240);
  releaseAt(-40);
  EXPECT_EQ(controller->drawerwidth, 240);
  EXPECT_EQ(frame->getDrawer()->getStoredWidth(), 240);
}

TEST_F(FrameDivider, AViewThatForbidsResizingKeepsTheDrawerAsItIs) {
  const struct {
    char cantresize;
    int width;
  } rows[] = {{0, 240}, {1, 200}};
  for (const auto &row : rows) {
    SCOPED_TRACE(int(row.cantresize));
    openIn({300, 200, 500, 400}, 200);
    view->drawer_cantresize = row.cantresize;
    const int canvasWidth = canvas->getWidth();
    press();
    dragBy(-40);
    EXPECT_EQ(frame->getDrawer()->getWidth(), row.width);
    // The canvas gains or loses just what the drawer does: 500 + 200 - 240 = 460 in the first row,
    // an unchanged 500 in the second.
    EXPECT_EQ(canvas->getWidth(), canvasWidth + 200 - row.width);
    // Even a drag that would close the drawer leaves it open.
    dragBy(190);
    // Where resizing is allowed, 200 - 190 = 10 is left and the release closes the drawer. The
    // controller keeps 200, so the next opening does not start with a sliver.
    releaseAt(190);
    settle();
    EXPECT_EQ(frame->isDrawerOpen(), row.cantresize == 1);
    EXPECT_EQ(controller->drawerwidth, 200);
    // Gives each row a fresh frame. The last SetUp is matched by the TearDown that the test
    // framework calls itself.
    TearDown();
    SetUp();
  }
}

struct DragEnd {
  int width;
  bool stays;
};

// 50 is the least width that survives the release. At 49 the canvas has grown to 651, and closing
// takes off the divider and the remaining 49, so the window ends at 651 and not at its first 500.
TEST_F(FrameDivider, ADragEndingBelow50Closes) {
  for (const DragEnd &row : {DragEnd{49, false}, DragEnd{50, true}}) {
    SCOPED_TRACE(row.width);
    openIn({300, 200, 500, 400}, 200);
    // The drag gave the canvas what the drawer lost; closing takes the rest.
    const juce::Rectangle<int> closedWindow(300, 200, 703 - 3 - row.width, 400);
    press();
    dragBy(200 - row.width);
    releaseAt(200 - row.width);
    settle();
    EXPECT_EQ(frame->isDrawerOpen(), row.stays);
    EXPECT_EQ(controller->drawerwidth, row.stays ? row.width : 200);
    if (!row.stays) {
      EXPECT_FALSE(frame->getDrawer()->isVisible());
      EXPECT_EQ(window().getBounds(), closedWindow);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(FrameDivider, PaintsTheActiveOrInactiveThemeColour) {
  openIn({300, 200, 500, 400}, 200);
  ASSERT_TRUE(ui::pumpUntil([this] { return window().isActiveWindow(); }, 10000));
  frame->getDivider()->repaint();
  EXPECT_EQ(ui::snapshot(*frame->getDivider()).getPixelAt(1, 100), juce::Colour(0xff2040c0));

  // A frame whose window is not active (here: no window at all), around no canvas.
  view->canvas = nullptr;
  TestFrame loose(&view->ob);
  juce::Component drawerContent2;
  loose.setBounds(0, 0, 400, 300);
  loose.openDrawer(&drawerContent2);
  // No window is there to animate, and the divider is checked without a settle.
  loose.cancelCurrentWindowAnimation();
  ASSERT_TRUE(loose.getDivider()->isVisible());
  EXPECT_EQ(ui::snapshot(*loose.getDivider()).getPixelAt(1, 100), juce::Colour(0xffc0c0c0));
  view->canvas = canvas.get();
}

TEST_F(FrameDivider, PressingItHidesRevealedUnpinnedToolbarsNotHeld) {
  openIn({300, 200, 500, 400}, 200);
  auto *left = frame->getLeftToolbar(), *right = frame->getRightToolbar();
  showToolbar(left, false);
  showToolbar(right, false);
  left->setRevealed(true);
  right->setRevealed(true);
  // The hold count is the only difference between the two toolbars, so it alone decides which one
  // stays.
  right->setHoldCount(1);
  press();
  EXPECT_FALSE(left->isRevealed());
  // The toolbar slides away, so its target is checked and not its present bounds.
  EXPECT_EQ(animator().getComponentDestination(left), left->getBoundsForDynamicLayout());
  EXPECT_EQ(left->getBoundsForDynamicLayout().getRight(), canvas->getX()) << "outside the canvas";
  EXPECT_TRUE(right->isRevealed()) << "held";
  releaseAt(0);
}

TEST_F(FrameDivider, ResizingWithCtrlHeldSizesTheDrawer) {
  openIn({300, 200, 500, 400}, 200);
  // Stays set through all the resizes below and is put back at the end.
  frame->userSizing = true;
  // Ctrl as a key event leaves it in JUCE's modifier state.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withFlags(juce::ModifierKeys::ctrlModifier);
  // Outside macOS JUCE's command modifier is the Ctrl flag, so this confirms that the flag set
  // above is read back.
  ASSERT_TRUE(juce::ModifierKeys::getCurrentModifiersRealtime().isCommandDown());
  juce::Rectangle<int> b = window().getBounds();
  window().setBounds(b.withWidth(b.getWidth() + 100));
  EXPECT_EQ(canvas->getWidth(), 500) << "the canvas keeps its width";
  // 803 - 3 - 500 = 300: the drawer gets whatever the canvas and the divider leave.
  EXPECT_EQ(frame->getDrawer()->getWidth(), 300);
  EXPECT_EQ(controller->drawerwidth, 300);
  // 543 - 3 - 500 would leave the drawer 40, below the limit, so this time the canvas shrinks, to
  // 240.
  window().setBounds(b.withWidth(b.getWidth() - 160));
  EXPECT_EQ(frame->getDrawer()->getWidth(), 300) << "49 or narrower: the drawer keeps its width";
  EXPECT_EQ(canvas->getWidth(), b.getWidth() - 160 - 303);
  // The canvas's new width of 240 is now the one kept: 763 - 3 - 240 = 520.
  window().setBounds(b.withWidth(b.getWidth() + 60));
  EXPECT_EQ(canvas->getWidth(), 240) << "again the drawer takes the change";
  EXPECT_EQ(frame->getDrawer()->getWidth(), 520);
  EXPECT_EQ(controller->drawerwidth, 520);
  // The modifier state is static in JUCE and would carry over into later tests.
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutFlags(juce::ModifierKeys::ctrlModifier);
  window().setBounds(b);
  EXPECT_EQ(frame->getDrawer()->getWidth(), 520);
  EXPECT_EQ(canvas->getWidth(), 703 - 523) << "without Ctrl the canvas takes the change";
  frame->userSizing = false;
}

}  // namespace
}  // namespace zel::test::frame
