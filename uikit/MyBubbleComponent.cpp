/*
 * Measures the content, chooses where body and arrow tip go on the display, and builds the outline
 * path that paint fills and strokes. Both setPosition overloads compute a placement in screen
 * coordinates and hand it to updatePathAndBounds, which turns it into the component's bounds and a
 * path in local coordinates. Sizes, insets, radius and arrow settings are read during placement,
 * so a change to them shows only after the bubble is placed again. Colours are read when painting.
 */
#include "uikit/MyBubbleComponent.h"

#include "uikit/theme.h"

namespace {

// The body keeps this far from its arrow's tip beside the target.
constexpr int kBodyGap = 6;
// Outline width of the bubble.
constexpr float kOutline = 1.33f;

juce::Rectangle<int> userAreaAt(juce::Point<int> p) {
  const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(p);
  return display ? display->userArea : juce::Rectangle<int>();
}

}  // namespace

MyBubbleComponent::MyBubbleComponent() {
  outlineColour = findColour(juce::TooltipWindow::textColourId).withAlpha(0.4f);
  setAlwaysOnTop(true);
  // Neither the bubble nor its children take clicks, so the mouse reaches what lies beneath.
  setInterceptsMouseClicks(false, false);
}

MyBubbleComponent::~MyBubbleComponent() = default;

void MyBubbleComponent::setColours(juce::Colour top, juce::Colour bottom, juce::Colour outline) {
  topColour = top;
  bottomColour = bottom;
  outlineColour = outline;
  customColours = true;
}

// The minimum applies to the width with the inset included. Content of 50 by 20 with insets of 16
// gives 66 by 36, and a minimumWidth of 100 makes that 100 by 36. extraHeight is left out; the
// callers and the path add it where needed.
juce::Point<int> MyBubbleComponent::bodySize() {
  int w = 0, h = 0;
  getContentSize(w, h);
  w += horizontalInset;
  if (minimumWidth != 0 && minimumWidth > w) w = minimumWidth;
  return {w, h + verticalInset};
}

// Compares the free space on the four sides. Left must beat all others strictly, so a tie with
// right goes to right, and a tie between above and below goes below. For a target at (100, 100) of
// 50 by 20 in an area of 1000 by 600, right wins with 850. The tip lands at (160, 110), and a body
// of 66 by 36 at (166, 92).
MyBubbleComponent::Placement MyBubbleComponent::placeBeside(juce::Rectangle<int> target, juce::Rectangle<int> area) {
  const auto size = bodySize();
  const int w = size.x, h = size.y, fullHeight = h + extraHeight;
  const int left = target.getX() - area.getX(), right = area.getRight() - target.getRight();
  const int above = target.getY() - area.getY(), below = area.getBottom() - target.getBottom();
  Placement p;
  if (left > right && left > above && left > below) {
    p.tip = {target.getX() - arrowDistance, target.getCentreY()};
    p.body = {p.tip.x - w - kBodyGap, p.tip.y - fullHeight / 2, w, h};
  } else if (right > above && right > below) {
    p.tip = {target.getRight() + arrowDistance, target.getCentreY()};
    p.body = {p.tip.x + kBodyGap, p.tip.y - fullHeight / 2, w, h};
  } else if (above > below) {
    p.tip = {target.getCentreX(), target.getY() - arrowDistance};
    // The full height is taken off here so that the extra strip under the body also stays clear of
    // the tip.
    p.body = {p.tip.x - w / 2, p.tip.y - fullHeight - kBodyGap, w, h};
  } else {
    p.tip = {target.getCentreX(), target.getBottom() + arrowDistance};
    p.body = {p.tip.x - w / 2, p.tip.y + kBodyGap, w, h};
  }
  return p;
}

MyBubbleComponent::Placement MyBubbleComponent::placeAtPoint(int x, int y, juce::Rectangle<int> target,
                                                             juce::Rectangle<int> area) {
  const auto size = bodySize();
  const int w = size.x, h = size.y;
  Placement p;
  // Centred bubbles ignore preferredSide: the body sits 8 pixels under the target, or above it
  // when that would pass the area's bottom. With the target's bottom at 500, a height of 36 and an
  // area ending at 540, 544 is too far, so it goes above.
  if (centred) {
    const int bx = target.getX() + target.getWidth() / 2 - w / 2;
    if (target.getBottom() + h + 8 <= area.getBottom()) {
      p.body = {bx, target.getBottom() + 8, w, h};
      p.tip = {x, y};
    } else {
      p.body = {bx, target.getY() - h - 8, w, h};
      p.tip = {x, target.getY()};
    }
    return p;
  }
  const bool upperHalf = target.getCentreY() > y;
  const bool fitsAbove = target.getY() - h - 8 > area.getY();
  // A point in the target's upper half prefers above if the body fits there. Otherwise below is
  // tried, and above is also the fallback when below has no room.
  if (!(upperHalf && fitsAbove) && y + h + 8 <= area.getBottom()) {
    p.body.setY(target.getBottom() + 8);
    p.tip.y = y + 5;
  } else {
    p.body.setY(target.getY() - h - 8);
    p.tip.y = y - 5;
  }
  const bool leftHalf = x < target.getCentreX();
  const bool roomLeft = area.getX() + w + 15 < x;
  const bool noRoomRight = x + w + 15 > area.getRight();
  // A preferredSide of 1 only switches off the left-half rule; lack of room on the right still
  // sends the body left. A value of -1 forces left. For x 950, width 66 and an area ending at
  // 1000, 1031 is too far, so the body starts at 869 and the tip at 945.
  if ((leftHalf && roomLeft && preferredSide != 1) || noRoomRight || preferredSide == -1) {
    p.body.setX(x - w - 15);
    p.tip.x = x - 5;
  } else {
    p.body.setX(x + 15);
    p.tip.x = x + 5;
  }
  p.body.setSize(w, h);
  return p;
}

void MyBubbleComponent::setPosition(juce::Rectangle<int> target) {
  // This form never shows the dot; the form taking a point leaves tipDot as the user set it.
  tipDot = false;
  // The display is chosen by the target's centre here, and by the given point in the other
  // overload.
  const auto p = placeBeside(target, userAreaAt(target.getCentre()));
  updatePathAndBounds(p.tip.x, p.tip.y, p.body);
}

void MyBubbleComponent::setPosition(int x, int y, juce::Rectangle<int> target) {
  const auto p = placeAtPoint(x, y, target, userAreaAt({x, y}));
  updatePathAndBounds(p.tip.x, p.tip.y, p.body);
}

void MyBubbleComponent::updatePathAndBounds(int tipX, int tipY, juce::Rectangle<int> body) {
  content = body;
  const juce::Point<float> tip((float)tipX, (float)tipY);
  tipDotPath.clear();
  const bool dot = tipDot && tipDotRadius != 0.f;
  if (dot) tipDotPath.addEllipse(tip.x - tipDotRadius, tip.y - tipDotRadius, 2 * tipDotRadius, 2 * tipDotRadius);
  bubblePath.clear();
  if (arrow) {
    // extraHeight may be negative, so the height is held at zero or more.
    const auto bodyArea = body.withHeight(juce::jmax(0, body.getHeight() + extraHeight)).toFloat();
    // The one-pixel square stretches the maximum area given to addBubble so that it takes in the
    // tip.
    const juce::Rectangle<float> tipSquare(tip.x, tip.y, 1.f, 1.f);
    const auto maximum = body.isEmpty() ? tipSquare : body.toFloat().getUnion(tipSquare);
    bubblePath.addBubble(bodyArea, maximum, tip, cornerRadius, 6.f);
  } else {
    bubblePath.addRoundedRectangle(body.toFloat(), cornerRadius);
  }
  auto bounds = bubblePath.getBounds().getSmallestIntegerContainer();
  if (dot) bounds = bounds.getUnion(tipDotPath.getBounds().getSmallestIntegerContainer());
  // The outline lies half outside the path, so without this margin its outer part would be cut off
  // at the component's edge.
  const int grow = juce::roundToInt(margin);
  bounds = bounds.expanded(grow);
  bounds.setSize(juce::jmax(0, bounds.getWidth()), juce::jmax(0, bounds.getHeight()));
  // Up to here everything is in screen coordinates. Both paths and content move by the same shift,
  // or the content would part from its outline. Without arrow or dot, a body at (166, 92) and a
  // margin of 3 give bounds at (163, 89) and content at (3, 3).
  const auto shift = juce::AffineTransform::translation((float)-bounds.getX(), (float)-bounds.getY());
  bubblePath.applyTransform(shift);
  tipDotPath.applyTransform(shift);
  content.translate(-bounds.getX(), -bounds.getY());
  setBounds(bounds);
  repaint();
}

void MyBubbleComponent::paint(juce::Graphics &g) {
  if (!painted) return;
  if (customColours) {
    const auto r = bubblePath.getBounds();
    // The gradient runs from top to bottom of the whole path, arrow included.
    g.setGradientFill(juce::ColourGradient(topColour, 0.f, r.getY(), bottomColour, 0.f, r.getBottom(), false));
  } else {
    g.setColour(zel::uikit::themeColour("toolbar_background_active"));
  }
  g.fillPath(bubblePath);
  g.setColour(outlineColour);
  g.strokePath(bubblePath, juce::PathStrokeType(kOutline));
  // Restores origin and clip once paintContent is done.
  juce::Graphics::ScopedSaveState state(g);
  g.setOrigin(content.getPosition());
  // The clip includes the extra strip, while paintContent is told only the plain body height. The
  // size it gets contains the insets.
  g.reduceClipRegion(0, 0, content.getWidth(), content.getHeight() + extraHeight);
  paintContent(g, content.getWidth(), content.getHeight());
}
