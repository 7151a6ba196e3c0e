// Speech bubbles: how long texts wrap, where a bubble goes beside a target
// or near a point, that a covered target gets none, and how the mouse holds
// a bubble open past its time-out.

#include "uikit/MyBubbleMessageComponent.h"

#include "uikit/PopupComponent.h"
#include "tests/app/lookandfeel/lookandfeel_testing.h"

namespace {

using namespace zel::test::lookandfeel;
namespace ui = zel::test::ui;

class Bubbles : public LookAndFeelTest {};

// The shortest text of words "ab" whose one-line width reaches the limit.
juce::String firstLongText(const juce::Font &font) {
  juce::String text = "ab";
  while (font.getStringWidthFloat(text + " ab") < MyBubbleMessageComponent::kLongTextWidth) text += " ab";
  return text + " ab";
}

TEST_F(Bubbles, TextsFromTheLimitOnWrapIntoBalancedLines) {
  MyBubbleMessageComponent b;
  const juce::String longText = firstLongText(b.font);
  const juce::String shortText = longText.dropLastCharacters(3);
  ASSERT_LT(b.font.getStringWidthFloat(shortText), 251.f);
  ASSERT_GE(b.font.getStringWidthFloat(longText), 251.f);

  b.updateTextLayout(shortText);
  EXPECT_FALSE(b.isLongText());
  int w = 0, h = 0;
  b.getContentSize(w, h);
  EXPECT_EQ(w, (int)std::ceil(b.font.getStringWidthFloat(shortText)) + 8);
  EXPECT_EQ(h, (int)std::ceil(b.font.getHeight()));

  b.updateTextLayout(longText);
  EXPECT_TRUE(b.isLongText());
  ASSERT_EQ(b.layout.getNumLines(), 2);
  for (int i = 0; i < b.layout.getNumLines(); ++i) EXPECT_LE(b.layout.getLine(i).getLineBoundsX().getLength(), 250.f);
  // Balanced: the lines share the words, not 250 pixels and a remnant.
  const float first = b.layout.getLine(0).getLineBoundsX().getLength();
  const float second = b.layout.getLine(1).getLineBoundsX().getLength();
  EXPECT_LT(std::abs(first - second), 40.f);
  b.getContentSize(w, h);
  EXPECT_EQ(w, (int)std::ceil(b.layout.getWidth()) + 8);
  EXPECT_EQ(h, (int)std::ceil(b.layout.getHeight()));

  // An activity light moves the text right.
  b.indicator = std::make_unique<ActivityIndicator>(b, juce::Colours::yellow, juce::Colours::grey);
  b.updateTextLayout(shortText);
  b.getContentSize(w, h);
  EXPECT_EQ(w, (int)std::ceil(b.font.getStringWidthFloat(shortText)) + 19);
}

TEST_F(Bubbles, ShortTextWithLineFeedsShowsOnOneLine) {
  MyBubbleMessageComponent b;
  b.updateTextLayout("one\ntwo\nthree");
  EXPECT_FALSE(b.isLongText());
  EXPECT_EQ(b.oneLineText, "one two three");
  int w = 0, h = 0;
  b.getContentSize(w, h);
  EXPECT_EQ(h, (int)std::ceil(b.font.getHeight()));
  // A long text keeps its line feeds: at least one line per paragraph.
  juce::String longText = firstLongText(b.font).replaceSection(2, 1, "\n");
  b.updateTextLayout(longText);
  EXPECT_TRUE(b.isLongText());
  EXPECT_GE(b.layout.getNumLines(), 2);
}

TEST_F(Bubbles, BesideATargetOnTheSideWithMostRoom) {
  MyBubbleMessageComponent b;
  b.updateTextLayout("hello");
  int cw = 0, ch = 0;
  b.getContentSize(cw, ch);
  const int w = cw + 16, h = ch + 16;
  const juce::Rectangle<int> area(0, 0, 1920, 1080);
  struct Row {
    const char *what;
    juce::Rectangle<int> target;
    juce::Point<int> tip;
    juce::Rectangle<int> body;
  } rows[] = {
      // Near the right edge: on the left, the arrow pointing right.
      {"left", {1800, 500, 100, 20}, {1790, 510}, {1790 - w - 6, 510 - h / 2, w, h}},
      {"right", {20, 500, 100, 20}, {130, 510}, {136, 510 - h / 2, w, h}},
      // Equal room above and below: below.
      {"below", {100, 490, 1720, 100}, {960, 600}, {960 - w / 2, 606, w, h}},
      {"above", {100, 800, 1720, 100}, {960, 790}, {960 - w / 2, 790 - h - 6, w, h}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    const auto p = b.placeBeside(r.target, area);
    EXPECT_EQ(p.tip, r.tip);
    EXPECT_EQ(p.body, r.body);
  }
  const auto left = b.placeBeside(rows[0].target, area);
  EXPECT_GT(left.tip.x, left.body.getRight());

  // The minimum width widens a narrow body; the extra height lowers the
  // body's place beside the target but not its size.
  b.minimumWidth = w + 40;
  b.extraHeight = 10;
  const auto p = b.placeBeside(rows[1].target, area);
  EXPECT_EQ(p.body, juce::Rectangle<int>(136, 510 - (h + 10) / 2, w + 40, h));
}

TEST_F(Bubbles, NearAPointOfATarget) {
  MyBubbleMessageComponent b;
  b.updateTextLayout("hello");
  const auto size = b.bodySize();
  const int w = size.x, h = size.y;
  const juce::Rectangle<int> area(0, 0, 1920, 1080);
  const juce::Rectangle<int> target(800, 500, 200, 40);
  struct Row {
    const char *what;
    int x, y, side;
    bool centred;
    juce::Point<int> tip;
    juce::Point<int> bodyAt;
  } rows[] = {
      {"upper left", 820, 505, 0, false, {815, 500}, {820 - w - 15, 500 - h - 8}},
      {"lower right", 980, 535, 0, false, {985, 540}, {995, 548}},
      {"left half, prefers right", 820, 535, 1, false, {825, 540}, {835, 548}},
      {"right half, forced left", 980, 535, -1, false, {975, 540}, {980 - w - 15, 548}},
      {"centred", 900, 540, 0, true, {900, 540}, {900 - w / 2, 548}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    b.preferredSide = r.side;
    b.centred = r.centred;
    const auto p = b.placeAtPoint(r.x, r.y, target, area);
    EXPECT_EQ(p.tip, r.tip);
    EXPECT_EQ(p.body.getPosition(), r.bodyAt);
    EXPECT_EQ(p.body.getWidth(), w);
  }
  // No room on the right of a point near the area's edge: on the left.
  b.preferredSide = 1;
  b.centred = false;
  const auto p = b.placeAtPoint(1910, 505, {1850, 500, 65, 40}, area);
  EXPECT_EQ(p.body.getX(), 1910 - w - 15);
  // No room below a low target: above, the tip at the target's top.
  b.centred = true;
  const auto low = b.placeAtPoint(900, 1070, {800, 1060, 200, 15}, area);
  EXPECT_EQ(low.body.getY(), 1060 - h - 8);
  EXPECT_EQ(low.tip, juce::Point<int>(900, 1060));
}

TEST_F(Bubbles, BoundsHoldTheShapeInsideTheMargin) {
  MyBubbleMessageComponent b;
  b.setShowArrow(true);
  b.updateTextLayout("hello");
  b.setPosition(juce::Rectangle<int>(20, 500, 100, 20));
  const auto bounds = b.getBounds();
  const auto shape = b.bubblePath.getBounds();
  EXPECT_NEAR(shape.getX(), 3.f, 1.f);
  EXPECT_NEAR(shape.getY(), 3.f, 1.f);
  EXPECT_NEAR(bounds.getWidth() - shape.getRight(), 3.f, 1.f);
  // The arrow reaches back to the tip beside the target: 10 from its right edge.
  EXPECT_NEAR(bounds.getX() + shape.getX(), 130.f, 1.f);
  EXPECT_EQ(b.content.getX() + bounds.getX(), 136);
}

TEST_F(Bubbles, PaintsTheBodyInTheToolbarColourAndTheTextOverIt) {
  setThemeColour("toolbar_background_active", juce::Colour(250, 240, 200));
  setThemeColour("zelwindow_posttext", juce::Colour(200, 0, 0));
  MyBubbleMessageComponent b;
  b.updateTextLayout("HHHH");
  b.setPosition(juce::Rectangle<int>(20, 500, 100, 20));
  const juce::Image img = ui::snapshot(b);
  const auto c = b.content;
  EXPECT_PRED3(near, img.getPixelAt(c.getX() + 3, c.getY() + 3), juce::Colour(250, 240, 200), 2);
  bool red = false;
  for (int x = c.getX() + 8; x < c.getRight(); ++x)
    red = red || (img.getPixelAt(x, c.getCentreY()).getRed() > 180 && img.getPixelAt(x, c.getCentreY()).getGreen() < 90);
  EXPECT_TRUE(red);
  b.painted = false;
  const juce::Image none = ui::snapshot(b);
  EXPECT_EQ(none.getPixelAt(c.getX() + 3, c.getY() + 3).getAlpha(), 0);
}

//==============================================================================
// A window holding a target, and the bubble that is shown for it.
struct TargetWindow : public juce::Component {
  TargetWindow() {
    target.setBounds(100, 60, 80, 30);
    addAndMakeVisible(target);
  }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
  juce::Component target;
};

std::unique_ptr<juce::Component> coverOver(juce::Rectangle<int> screen) {
  auto cover = std::make_unique<juce::Component>();
  ui::showOnDesktop(*cover, screen);
  return cover;
}

juce::Component::SafePointer<MyBubbleMessageComponent> newBubble(int timeOutMs) {
  auto *b = new MyBubbleMessageComponent();
  b->timeOut = timeOutMs;
  b->setInterceptsMouseClicks(true, false);
  b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
  return b;
}

TEST_F(Bubbles, CoveredTargetGetsNoBubble) {
  TargetWindow w;
  ui::showOnDesktop(w, {200, 200, 400, 200});
  ui::setInputFocus(ui::xWindowOf(w));
  ASSERT_TRUE(ui::pumpUntil([] { return juce::Process::isForegroundProcess(); }));
  const auto target = w.target.getScreenBounds();

  auto none = newBubble(0);
  EXPECT_FALSE(none->showContentAt(nullptr));
  delete none.getComponent();

  auto covered = newBubble(0);
  auto cover = coverOver(target.withWidth(40));
  covered->updateTextLayout("hidden");
  EXPECT_FALSE(covered->showContentAt(&w.target));
  EXPECT_FALSE(covered->isVisible());
  EXPECT_EQ(covered->getTarget(), &w.target);  // attached, not shown
  delete covered.getComponent();
  cover.reset();
  ui::pump(50);

  auto shown = newBubble(0);
  EXPECT_TRUE(shown->showContentAt(&w.target));
  EXPECT_TRUE(shown->isVisible());
  EXPECT_FALSE(shown->showContentAt(&w.target));  // the same target again
  // The target going away takes the bubble with it.
  w.target.setVisible(false);
  EXPECT_EQ(shown.getComponent(), nullptr);
}

TEST_F(Bubbles, MouseRestingOnABubbleHoldsItOpen) {
  TargetWindow w;
  ui::showOnDesktop(w, {200, 200, 400, 200});
  ui::setInputFocus(ui::xWindowOf(w));
  ASSERT_TRUE(ui::pumpUntil([] { return juce::Process::isForegroundProcess(); }));
  auto b = newBubble(400);
  b->showAt(&w.target, "held");
  ASSERT_TRUE(b->isVisible());
  ui::mouseMove(*b, b->getLocalBounds().getCentre());
  EXPECT_TRUE(b->mouseOver);
  ui::pump(700);
  ASSERT_NE(b.getComponent(), nullptr);
  // Leaving starts the whole time-out again.
  ui::mouseMove(w, {10, 10});
  EXPECT_FALSE(b->mouseOver);
  ui::pump(250);
  EXPECT_NE(b.getComponent(), nullptr);
  EXPECT_TRUE(ui::pumpUntil([&] { return b.getComponent() == nullptr; }, 1000));
}

TEST_F(Bubbles, DeletedWhileItsLightIsOn) {
  TargetWindow w;
  ui::showOnDesktop(w, {200, 200, 400, 200});
  ui::setInputFocus(ui::xWindowOf(w));
  ASSERT_TRUE(ui::pumpUntil([] { return juce::Process::isForegroundProcess(); }));
  juce::Component::SafePointer<PopupComponent> popup = new PopupComponent(nullptr);
  popup->addToDesktop(juce::ComponentPeer::windowIsTemporary);
  popup->showAt(&w.target, "lit");
  ASSERT_TRUE(popup->indicator->lit);
  ASSERT_TRUE(popup->indicator->isTimerRunning());
  popup->fadeOutAndDelete();
  EXPECT_EQ(popup.getComponent(), nullptr);
  ui::pump(400);  // the light's time and the fade pass with nothing left to repaint
  EXPECT_EQ(popup.getComponent(), nullptr);
}

}  // namespace
