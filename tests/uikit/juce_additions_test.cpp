// The framework additions that hook components: full-screen notification,
// replaceable window recreation, drag-position snapping, tooltip hooks and
// the synchronous text setter; and that plain components behave as before.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui_support.h"

namespace {

namespace ui = zel::test::ui;

class JuceAdditions : public ::testing::Test {
 protected:
  void SetUp() override { ui::startGui(); }
};

struct FullScreenWatcher : juce::Component {
  void fullScreenChanged(bool now) override { calls.push_back(now); }
  std::vector<bool> calls;
};

TEST_F(JuceAdditions, FullScreenChangedRunsAroundSetFullScreen) {
  FullScreenWatcher w;
  ui::showOnDesktop(w, {100, 100, 300, 200});
  w.getPeer()->setFullScreen(true);
  EXPECT_TRUE(w.getPeer()->isFullScreen());
  w.getPeer()->setFullScreen(true);  // no change, no call
  w.getPeer()->setFullScreen(false);
  EXPECT_EQ(w.calls, (std::vector<bool>{true, false}));
}

TEST_F(JuceAdditions, FullScreenChangedFollowsTheWindowManagersState) {
  FullScreenWatcher w;
  ui::showOnDesktop(w, {100, 100, 300, 200});
  const auto window = ui::xWindowOf(w);
  // A window manager adds and removes the full-screen state.
  ui::setAtomListProperty(window, "_NET_WM_STATE", {"_NET_WM_STATE_FULLSCREEN"});
  ASSERT_TRUE(ui::pumpUntil([&] { return w.calls.size() == 1; }));
  EXPECT_TRUE(w.getPeer()->isFullScreen());
  ui::setAtomListProperty(window, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"});
  ui::pump(100);
  ui::setAtomListProperty(window, "_NET_WM_STATE", {});
  ASSERT_TRUE(ui::pumpUntil([&] { return w.calls.size() == 2; }));
  EXPECT_FALSE(w.getPeer()->isFullScreen());
  EXPECT_EQ(w.calls, (std::vector<bool>{true, false}));
}

TEST_F(JuceAdditions, OtherWindowStatesLeaveTheProgramsFullScreen) {
  FullScreenWatcher w;
  ui::showOnDesktop(w, {100, 100, 300, 200});
  w.getPeer()->setFullScreen(true);
  // Without a window manager the program's full screen sets no state; a
  // later change of another state must not undo it.
  ui::setAtomListProperty(ui::xWindowOf(w), "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE"});
  ui::pump(150);
  EXPECT_TRUE(w.getPeer()->isFullScreen());
  EXPECT_EQ(w.calls, (std::vector<bool>{true}));
}

TEST_F(JuceAdditions, PlainComponentGoesFullScreenAsBefore) {
  juce::Component w;
  ui::showOnDesktop(w, {100, 100, 300, 200});
  w.getPeer()->setFullScreen(true);
  EXPECT_TRUE(w.getPeer()->isFullScreen());
  EXPECT_EQ(w.getBounds(), juce::Rectangle<int>(0, 0, 1920, 1080));
}

struct Recreating : juce::TopLevelWindow {
  Recreating() : juce::TopLevelWindow("recreating", true) {}
  void recreateDesktopWindow() override {
    ++recreations;
    juce::TopLevelWindow::recreateDesktopWindow();
  }
  int recreations = 0;
};

TEST_F(JuceAdditions, SubclassReplacesWindowRecreation) {
  Recreating w;
  w.setBounds(100, 100, 200, 100);
  w.setVisible(true);
  auto *before = w.getPeer();
  w.setUsingNativeTitleBar(!w.isUsingNativeTitleBar());
  EXPECT_EQ(w.recreations, 1);
  EXPECT_NE(w.getPeer(), nullptr);
  (void)before;
}

// A drag from a source inside a container onto a target that snaps the
// image's x to multiples of 10.
struct Snapper : juce::Component, juce::DragAndDropTarget {
  bool isInterestedInDragSource(const SourceDetails &) override { return true; }
  void itemDragMove(const SourceDetails &) override { ++moves; }
  void itemSnapDragPosition(const SourceDetails &, juce::Point<int> &p) override {
    proposed = p;
    p.x = (p.x / 10) * 10;
  }
  void itemDropped(const SourceDetails &) override {}
  int moves = 0;
  juce::Point<int> proposed;
};

struct Source : juce::Component {
  void mouseDrag(const juce::MouseEvent &) override {
    if (auto *c = juce::DragAndDropContainer::findParentDragContainerFor(this); c && !c->isDragAndDropActive()) {
      juce::Image img(juce::Image::ARGB, 20, 20, true);
      const juce::Point<int> offset(-5, -5);
      c->startDragging("item", this, juce::ScaledImage(img), false, &offset);
    }
  }
};

struct Container : juce::Component, juce::DragAndDropContainer {
  Container() {
    addAndMakeVisible(source);
    addAndMakeVisible(target);
    source.setBounds(0, 0, 50, 50);
    target.setBounds(100, 0, 200, 200);
  }
  juce::Component *dragImage() {
    for (auto *c : getChildren())
      if (c != &source && c != &target) return c;
    return nullptr;
  }
  Source source;
  Snapper target;
};

TEST_F(JuceAdditions, DropTargetSnapsTheDragImage) {
  Container w;
  ui::showOnDesktop(w, {0, 0, 400, 300});
  const auto left = juce::ModifierKeys::leftButtonModifier;
  ui::mouseMove(w, {10, 10});
  ui::mouseDown(w, {10, 10}, left);
  ui::mouseMove(w, {30, 30}, left);
  ui::pump(30);
  // Over the target: the mouse at (157, 40) puts the image's top-left at
  // (152, 35) in the window, (52, 35) in the target; snapped to (50, 35).
  ui::mouseMove(w, {157, 40}, left);
  ui::pump(30);
  ASSERT_GT(w.target.moves, 0);
  EXPECT_EQ(w.target.proposed, juce::Point<int>(52, 35));
  auto *image = w.dragImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getPosition(), juce::Point<int>(150, 35));
  ui::mouseUp(w, {157, 40});
  ui::pump(30);
}

struct Tipped : juce::Component, juce::TooltipClient {
  juce::String getTooltip() override { return "tip"; }
  int getDelayBeforeTipAppears() override { return delay; }
  void updateTooltipBounds(const juce::String &, juce::Point<int>, juce::Rectangle<int>,
                           juce::Rectangle<int> &bounds) override {
    if (moveTo) bounds.setPosition(*moveTo);
  }
  int delay = 0;
  const juce::Point<int> *moveTo = nullptr;
};

juce::TooltipWindow *tipWindow() {
  for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    if (auto *t = dynamic_cast<juce::TooltipWindow *>(juce::Desktop::getInstance().getComponent(i))) return t;
  return nullptr;
}

// Hovers the component and gives the milliseconds until a tip shows (-1
// when none within the limit).
int hoverUntilTip(juce::Component &c, int limitMs) {
  // Tips show only while the program is the active one.
  c.toFront(true);
  ui::pump(50);
  juce::Desktop::setMousePosition(c.localPointToGlobal(juce::Point<int>(40, 40)));
  ui::mouseMove(c, {40, 40});
  const auto start = juce::Time::getMillisecondCounter();
  if (!ui::pumpUntil([] { return tipWindow() && tipWindow()->isVisible(); }, limitMs)) return -1;
  return (int)(juce::Time::getMillisecondCounter() - start);
}

TEST_F(JuceAdditions, TooltipClientDelayAndBounds) {
  // The window's delay is far longer than the client's, so a loaded machine
  // cannot blur which of the two was used.
  juce::TooltipWindow tips(nullptr, 20000);
  const juce::Point<int> where(600, 500);
  Tipped quick;
  quick.delay = 200;
  quick.moveTo = &where;
  ui::showOnDesktop(quick, {100, 100, 200, 100});
  const int ms = hoverUntilTip(quick, 15000);
  ASSERT_GE(ms, 100) << "-1: no tip within the limit, well before the window's own delay";
  EXPECT_EQ(tipWindow()->getScreenPosition(), where);
}

TEST_F(JuceAdditions, TooltipClientAnsweringZeroUsesTheWindowsDelay) {
  juce::TooltipWindow tips(nullptr, 1500);
  Tipped plain;
  ui::showOnDesktop(plain, {100, 100, 200, 100});
  const int ms = hoverUntilTip(plain, 4000);
  EXPECT_GE(ms, 1300);
}

TEST_F(JuceAdditions, SetTextSynchronousReplacesEverythingWithoutUndo) {
  juce::TextEditor editor;
  ui::showOnDesktop(editor, {100, 100, 300, 40});
  editor.setText("old text");
  editor.moveCaretToEnd();
  editor.insertTextAtCaret(" more");
  ASSERT_EQ(editor.getText(), "old text more");
  editor.setTextSynchronous("brand new");
  EXPECT_EQ(editor.getText(), "brand new");
  EXPECT_EQ(editor.getCaretPosition(), 9);
  editor.undo();
  EXPECT_EQ(editor.getText(), "brand new");
}

}  // namespace
