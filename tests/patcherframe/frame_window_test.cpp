// The window grows and shrinks around a canvas that stays still on the
// screen; full screen, the usable area and the animator's messages.
#include "tests/patcherframe/frame_testing.h"

namespace zel::test::frame {
namespace {

juce::ComponentAnimator &animator() { return juce::Desktop::getInstance().getAnimator(); }

class FrameWindow : public FrameTest {
 protected:
  void fourToolbars() {
    for (auto *t : {frame->getBottomToolbar(), frame->getTopToolbar(), frame->getLeftToolbar(),
                    frame->getRightToolbar()})
      showToolbar(t);
  }
};

TEST_F(FrameWindow, ShowingTheToolbarsGrowsTheWindowAroundAStillCanvas) {
  makeFrame("other", false);
  fourToolbars();
  showWindow({400, 300, 500, 400});
  ASSERT_EQ(window().getBounds(), juce::Rectangle<int>(400, 300, 500, 400)) << "mode 0: no strips";
  const juce::Rectangle<int> before = canvasOnScreen();

  frame->setToolbarMode(2, true);
  const juce::Rectangle<int> goal(366, 266, 568, 468);
  EXPECT_EQ(animator().getComponentDestination(&window()), goal);
  settle();
  EXPECT_EQ(window().getBounds(), goal);
  EXPECT_EQ(canvasOnScreen(), before);
  EXPECT_FALSE(frame->isAnimatingWindowBounds());
  EXPECT_EQ(frame->getTopToolbar()->getBounds(), juce::Rectangle<int>(0, 0, 568, 34));
  EXPECT_EQ(frame->getLeftToolbar()->getBounds(), juce::Rectangle<int>(0, 0, 34, 468));
  ui::saveSnapshotIfAsked(window(), "frame_toolbars");

  frame->setToolbarMode(0, true);
  settle();
  EXPECT_EQ(window().getBounds(), juce::Rectangle<int>(400, 300, 500, 400)) << "and shrinks back";
  EXPECT_EQ(canvasOnScreen(), before);
}

TEST_F(FrameWindow, InFullScreenTheCanvasGivesTheSpace) {
  makeFrame("other", false);
  fourToolbars();
  showWindow({400, 300, 500, 400});
  object_attr_setlong(wind, gensym("fullscreen"), 1);
  ASSERT_TRUE(ui::pumpUntil([this] { return frame->getPeer() && frame->getPeer()->isFullScreen(); }));
  // Without a window manager a window with a title bar keeps its size.
  settle();
  const juce::Rectangle<int> full = window().getBounds();

  frame->setToolbarMode(2, true);
  settle();
  EXPECT_EQ(window().getBounds(), full);
  EXPECT_EQ(canvas->getBounds(), juce::Rectangle<int>(34, 34, full.getWidth() - 68, full.getHeight() - 68));
}

TEST_F(FrameWindow, TheWindowStaysInsideTheUsableArea) {
  makeFrame("other", false);
  fourToolbars();
  const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
  showWindow({area.getX() + 10, area.getY() + 10, area.getWidth() - 20, area.getHeight() - 20});
  frame->setToolbarMode(2, true);
  EXPECT_EQ(animator().getComponentDestination(&window()), area);
  settle();
  EXPECT_EQ(window().getBounds(), area);

  TearDown();
  SetUp();
  makeFrame("other", false);
  fourToolbars();
  showWindow({area.getRight() - 300, area.getY() + 5, 200, 200});
  frame->setToolbarMode(2, true);
  settle();
  EXPECT_EQ(window().getBounds(), juce::Rectangle<int>(area.getRight() - 300 - 34, area.getY(), 268, 268))
      << "moved down onto the area";
}

TEST_F(FrameWindow, OnlyTheEndOfItsOwnAnimationsClearsTheFlags) {
  makeFrame("other", false);
  fourToolbars();
  showWindow({400, 300, 500, 400});
  frame->setToolbarMode(2, true);
  ASSERT_TRUE(animator().isAnimating(&window()));
  frame->changeListenerCallback(&animator());
  EXPECT_TRUE(frame->isAnimatingWindowBounds()) << "the window still moves";
  settle();
  EXPECT_FALSE(frame->isAnimatingWindowBounds());

  // An animation elsewhere in the program lays nothing out.
  canvas->setTopLeftPosition(5, 5);
  juce::Component other;
  other.setBounds(0, 0, 10, 10);
  animator().animateComponent(&other, {50, 50, 10, 10}, 1.0f, 30, false, 1.0, 1.0);
  settle();
  EXPECT_EQ(other.getPosition(), juce::Point<int>(50, 50));
  EXPECT_EQ(canvas->getPosition(), juce::Point<int>(5, 5));
}

TEST_F(FrameWindow, CancellingJumpsToTheFinalBounds) {
  makeFrame("other", false);
  fourToolbars();
  showWindow({400, 300, 500, 400});
  frame->setToolbarMode(2, true);
  frame->cancelCurrentWindowAnimation();
  EXPECT_EQ(window().getBounds(), juce::Rectangle<int>(366, 266, 568, 468));
  EXPECT_FALSE(frame->isAnimatingWindowBounds());
  EXPECT_EQ(canvas->getBounds(), juce::Rectangle<int>(34, 34, 500, 400));
}

TEST_F(FrameWindow, FreeingTheFrameWhileItsWindowAnimatesStopsTheAnimation) {
  makeFrame("other", false);
  fourToolbars();
  showWindow({400, 300, 500, 400});
  frame->setToolbarMode(2, true);
  ZelTopLevelWindow &w = window();
  ASSERT_TRUE(animator().isAnimating(&w));
  frame.reset();
  view->frame = nullptr;
  EXPECT_FALSE(animator().isAnimating(&w));
  ui::pump(300);
  EXPECT_EQ(w.getBounds(), juce::Rectangle<int>(366, 266, 568, 468)) << "left where it was going";
}

}  // namespace
}  // namespace zel::test::frame
