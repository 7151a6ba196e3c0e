// A component shown inside a path: what it paints and where, which clicks
// it takes and where they arrive, where the wheel goes, and the content's
// replacement.
#include "uikit/ClippedToPathComponent.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;

// A content that fills itself and notes every mouse event in its own
// coordinates.
struct Content : juce::Component {
  // Opaque, so snapshot pixels can be compared with it exactly. Its red of 32 and green of 192
  // both fail the limits of the outline check, so fill and outline can't be mistaken for each
  // other.
  juce::Colour fill{0xff20c040};
  std::vector<std::pair<std::string, juce::Point<int>>> events;
  void paint(juce::Graphics &g) override { g.fillAll(fill); }
  // Events are kept in order of arrival, so front() is the earliest one since the last clear. The
  // position is relative to the component that received the event, which shows whether the
  // coordinates were translated on the way.
  void note(const char *what, const juce::MouseEvent &e) { events.push_back({what, e.getPosition()}); }
  void mouseDown(const juce::MouseEvent &e) override { note("down", e); }
  void mouseUp(const juce::MouseEvent &e) override { note("up", e); }
  void mouseDrag(const juce::MouseEvent &e) override { note("drag", e); }
  bool has(const std::string &what) const {
    for (auto &e : events)
      if (e.first == what) return true;
    return false;
  }
};

// What lies below: notes presses and wheel turns.
struct Below : juce::Component {
  // The clipped component is a child of this one, so a press that it refuses lands here and is
  // counted, while a press taken by the content is not.
  int presses = 0, wheels = 0;
  juce::Point<int> wheelAt;
  void mouseDown(const juce::MouseEvent &) override { ++presses; }
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &) override {
    ++wheels;
    wheelAt = e.getPosition();
  }
};

// Builds the chain window, below, clipped, content. The content is lent by pointer and stays a
// plain member here, so the component under test must never delete it. TearDown drops the
// component first, while the content and the parents still exist, and then runs the message loop
// for a moment.
class ClippedToPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kernel has to run before gensym and jcolor_new are used below.
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
    t_jrgba ring{1, 0, 0, 1};
    jcolor_new(gensym("formatpalette_background"), &ring, nullptr, 0, nullptr, nullptr, nullptr);
    clipped = std::make_unique<ClippedToPathComponent>();
    // The window: what lies below fills it, the circle's square sits over
    // it at (50, 40).
    window.addAndMakeVisible(below);
    below.setBounds(0, 0, 300, 240);
    below.addAndMakeVisible(*clipped);
    clipped->setBounds(50, 40, 160, 160);
    // The path is in the component's own coordinates: a circle of radius 80 round (80, 80). A
    // point such as (80, 70) is 10 from the centre and so inside, while (4, 4) is about 107 away
    // and so outside.
    juce::Path circle;
    circle.addEllipse(0, 0, 160, 160);
    clipped->setClippingPath(circle);
    // Too small on purpose: the 160 by 160 found in the first test can then only come from handing
    // the content over.
    content.setBounds(0, 0, 10, 10);
    clipped->setContentComponent(&content);
  }
  void TearDown() override {
    clipped.reset();
    ui::pump(20);
  }
  void showWindow() { ui::showOnDesktop(window, {100, 100, 300, 240}); }

  juce::Component window;
  Below below;
  Content content;
  std::unique_ptr<ClippedToPathComponent> clipped;
};

TEST_F(ClippedToPath, TheContentFillsTheHolderAndThePathShowsIt) {
  EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 160, 160));
  EXPECT_EQ(clipped->getHolder().getBounds().getWidth(), 160);
  EXPECT_TRUE(clipped->isComponentContentComponentOrHolderComponent(&content));
  EXPECT_TRUE(clipped->isComponentContentComponentOrHolderComponent(&clipped->getHolder()));
  EXPECT_FALSE(clipped->isComponentContentComponentOrHolderComponent(&below));
  showWindow();
  const juce::Image img = ui::snapshot(*clipped);
  EXPECT_EQ(img.getPixelAt(80, 80), content.fill) << "inside the circle: the content";
  EXPECT_EQ(img.getPixelAt(3, 3).getAlpha(), 0) << "outside it: nothing";
  // (80, 1) is about 79 from the centre, just within the radius of 80, so it falls on the outline.
  const juce::Colour edge = img.getPixelAt(80, 1);
  EXPECT_GT(edge.getRed(), 200);
  EXPECT_LT(edge.getGreen(), 80) << "the outline in the palette's colour";
  ui::saveSnapshotIfAsked(window, "clippedtopath");
}

TEST_F(ClippedToPath, AComponentOfNoSizePaintsNothing) {
  clipped->setSize(0, 0);
  juce::Image img(juce::Image::ARGB, 20, 20, true);
  juce::Graphics g(img);
  // paint is called directly, as JUCE would not paint a component without an area. The image
  // starts fully transparent, so any drawing would leave some alpha behind.
  clipped->paint(g);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(img.getPixelAt(x, y).getAlpha(), 0);
}

TEST_F(ClippedToPath, ClicksInsideThePathReachTheContentInItsCoordinates) {
  showWindow();
  ui::click(*clipped, {80, 70});
  ASSERT_TRUE(content.has("down"));
  EXPECT_EQ(content.events.front().second, juce::Point<int>(80, 70));
  EXPECT_TRUE(content.has("up"));
  EXPECT_EQ(below.presses, 0);
  // Without this the press recorded by the first click would make the next check fail.
  content.events.clear();
  // The corner of the square lies outside the circle.
  ui::click(*clipped, {4, 4});
  EXPECT_FALSE(content.has("down"));
  EXPECT_EQ(below.presses, 1) << "it reaches what lies below";
}

TEST_F(ClippedToPath, TheWheelOverTheHolderReachesTheParent) {
  showWindow();
  juce::MouseWheelDetails wheel{0.0f, 0.5f, false, false, false};
  auto *peer = window.getPeer();
  ASSERT_NE(peer, nullptr);
  // The wheel goes in through the window's peer, so JUCE finds the target itself. With the
  // component at (50, 40), its point (80, 80) becomes (130, 120), and as the parent starts at the
  // window's origin, it expects the same numbers.
  const auto at = window.getLocalPoint(clipped.get(), juce::Point<float>(80, 80));
  peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(), wheel);
  ui::pump(20);
  EXPECT_EQ(below.wheels, 1);
  EXPECT_EQ(below.wheelAt, juce::Point<int>(130, 120)) << "in the parent's coordinates";
}

TEST_F(ClippedToPath, ReplacingTheContentKeepsTheOldOne) {
  Content other;
  clipped->setContentComponent(&other);
  EXPECT_EQ(content.getParentComponent(), nullptr) << "taken out, not deleted";
  EXPECT_EQ(other.getParentComponent(), &clipped->getHolder());
  EXPECT_EQ(other.getBounds(), juce::Rectangle<int>(0, 0, 160, 160));
  // Besides testing null, this detaches the local content before it goes out of scope; the
  // component lives on until TearDown.
  clipped->setContentComponent(nullptr);
  EXPECT_EQ(other.getParentComponent(), nullptr);
  EXPECT_EQ(clipped->getContentComponent(), nullptr);
}

TEST_F(ClippedToPath, TheHoldersPeerStandsForTheVisibleComponent) {
  showWindow();
  juce::ComponentPeer *peer = clipped->getHolder().getPeer();
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->getNativeHandle(), nullptr) << "no native window";
  EXPECT_EQ(peer->getBounds(), clipped->getScreenBounds());
  // The peer is asked in the visible component's coordinates and follows the circle, not the
  // square: the same centre and corner decide here as in the paint and click tests.
  EXPECT_TRUE(peer->contains({80, 80}, true));
  EXPECT_FALSE(peer->contains({4, 4}, true));
  EXPECT_EQ(peer->localToGlobal(juce::Point<float>(0, 0)), clipped->getScreenPosition().toFloat());
  EXPECT_EQ(peer->getFrameSize(), juce::BorderSize<int>());
  EXPECT_FALSE((bool)peer->getFrameSizeIfPresent());
  EXPECT_EQ(peer->getPlatformScaleFactor(), 1.0);
}

}  // namespace
