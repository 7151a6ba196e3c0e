/*
 * Places, shows and finally removes a caption window, using one timer for two jobs. While the
 * window is hidden, a tick ends the show delay; once it is visible, each tick checks whether the
 * mouse is still over the item. The constructor sets the bounds but shows nothing, so show() has
 * to follow. When the mouse has left, the caption has its container delete it.
 */
#include "patcherframe/ToolbarCaptionComponent.h"

#include "zel/jpatcher_document.h"

namespace {

constexpr int kBottom = 0, kTop = 1, kLeft = 2, kRight = 3;

}  // namespace

ToolbarCaptionContainer::~ToolbarCaptionContainer() { caption.reset(); }

// The old caption is destroyed before the new one is stored, so two are never held at once; a null
// argument just clears.
void ToolbarCaptionContainer::setCaption(std::unique_ptr<ToolbarCaptionComponent> c) {
  caption.reset();
  caption = std::move(c);
}

void ToolbarCaptionContainer::hideCaption() { caption.reset(); }

//==============================================================================
juce::Font ToolbarCaptionComponent::captionFont() {
  t_symbol *family = systemfontsym();
  // A missing or empty family name falls back to the default JUCE font at the same size.
  const juce::String name = family && family->s_name[0] ? juce::String(family->s_name) : juce::String();
  juce::Font f = name.isEmpty() ? juce::Font(12.0f) : juce::Font(name, 12.0f, juce::Font::plain);
  return f.boldened();
}

// position names the toolbar's side, and the caption goes on the opposite side of the item. For
// kTop, an item at (100, 0) of 24 x 24 and a width of 80 give x = 100 + 12 - 40 = 72 and y = 24,
// just below it.
juce::Rectangle<int> ToolbarCaptionComponent::placeBeside(juce::Rectangle<int> item, int position, int w) {
  const int x = item.getX(), y = item.getY(), iw = item.getWidth(), ih = item.getHeight();
  switch (position) {
    case kTop:
      return {x + iw / 2 - w / 2, y + ih, w, height};
    case kLeft:
      return {x + iw, y + (ih - height) / 2, w, height};
    case kRight:
      return {x - w, y + (ih - height) / 2, w, height};
    default:
      return {x + iw / 2 - w / 2, y - height, w, height};
  }
}

// Moves the rectangle without resizing it: in a frame from 0 to 800, one at x 760 and 80 wide goes
// to 720.
juce::Rectangle<int> ToolbarCaptionComponent::keepInside(juce::Rectangle<int> r, juce::Rectangle<int> f) {
  if (r.getX() < f.getX())
    r.setX(f.getX());
  else if (r.getRight() > f.getRight())
    r.setX(f.getRight() - r.getWidth());
  if (r.getY() < f.getY())
    r.setY(f.getY());
  else if (r.getBottom() > f.getBottom())
    r.setY(f.getBottom() - r.getHeight());
  return r;
}

ToolbarCaptionComponent::ToolbarCaptionComponent(ToolbarCaptionContainer *c, const juce::String &t,
                                                 juce::Rectangle<int> item, int p, juce::Rectangle<int> frame,
                                                 juce::Colour tc, juce::Colour bg, bool lines)
    : container(c),
      text(t),
      font(captionFont()),
      itemBounds_(item),
      position(p),
      textColour(tc),
      backgroundColour(bg),
      sideLines(lines) {
  setAlwaysOnTop(true);
  setInterceptsMouseClicks(false, false);
  setWantsKeyboardFocus(false);
  setBounds(keepInside(placeBeside(item, position, widthFor(text)), frame));
}

ToolbarCaptionComponent::~ToolbarCaptionComponent() {
  stopTimer();
  setVisible(false);
  if (isOnDesktop()) removeFromDesktop();
}

int ToolbarCaptionComponent::widthFor(const juce::String &t) const {
  return juce::roundToInt(std::ceil(font.getStringWidthFloat(t))) + 2 * textInset;
}

void ToolbarCaptionComponent::appear() {
  if (!isOnDesktop())
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                 juce::ComponentPeer::windowIgnoresKeyPresses);
  setVisible(true);
}

void ToolbarCaptionComponent::show(bool atOnce) {
  if (atOnce) {
    appear();
    startTimer(repeatMs);
  } else {
    // The window stays hidden here; timerCallback uses this time to tell whether the delay has
    // really passed.
    showAskedAt_ = juce::Time::getMillisecondCounterHiRes();
    startTimer(showDelayMs);
  }
}

void ToolbarCaptionComponent::setText(const juce::String &t) {
  if (t == text) return;
  text = t;
  const int w = widthFor(text);
  juce::Rectangle<int> b = getBounds();
  // The edge next to the item must stay put when the width changes: the right edge for kRight, the
  // left for kLeft, otherwise the centre.
  if (position == kRight)
    b = b.withLeft(b.getRight() - w);
  else if (position == kLeft)
    b.setWidth(w);
  else
    b = b.withSizeKeepingCentre(w, height);
  setBounds(b.withHeight(height));
  repaint();
}

void ToolbarCaptionComponent::paint(juce::Graphics &g) {
  g.fillAll(backgroundColour);
  g.setColour(textColour);
  g.setFont(font);
  g.drawText(text, textInset, 0, getWidth() - textInset, getHeight(), juce::Justification::centredLeft, false);
  if (sideLines) {
    g.setColour(juce::Colours::white);
    g.drawVerticalLine(0, 0.0f, (float)getHeight());
    g.drawVerticalLine(getWidth() - 1, 0.0f, (float)getHeight());
  }
}

void ToolbarCaptionComponent::timerCallback() {
  if (!isVisible()) {
    // A busy timer thread can call back early: the delay is timed from the ask.
    const double left = showDelayMs - (juce::Time::getMillisecondCounterHiRes() - showAskedAt_);
    // A tick 480 ms after the ask leaves 20 ms, so the timer is set again for 20; less than 1 ms
    // counts as done.
    if (left >= 1) {
      startTimer((int)std::ceil(left));
      return;
    }
    appear();
    startTimer(repeatMs);
    return;
  }
  const juce::Point<int> mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
  if (itemBounds_.contains(mouse)) return;
  stopTimer();
  if (container) {
    // Nothing may touch a member after this call, so the return must follow directly.
    container->hideCaption();  // deletes this
    return;
  }
  // Without a container the caption owns itself, so it must have been created with new.
  delete this;
}
