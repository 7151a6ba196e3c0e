#include "uikit/MyBubbleMessageComponent.h"

#include <cmath>

#include "uikit/theme.h"

namespace {

// Where the text starts in the content, with and without the light.
constexpr int kTextStartWithLight = 19;
constexpr int kTextStart = 8;
constexpr float kMaxLineWidth = 250.f;

// Balanced lines: the narrowest width that needs no more lines than the
// widest does. (JUCE's own balancing keeps the least balanced width it
// tries.)
void layoutBalanced(juce::TextLayout &layout, const juce::AttributedString &s, float maxWidth) {
  layout.createLayout(s, maxWidth);
  const int lines = layout.getNumLines();
  if (lines < 2) return;
  float lo = 1.f, hi = maxWidth;
  while (hi - lo > 0.5f) {
    const float mid = (lo + hi) / 2;
    layout.createLayout(s, mid);
    if (layout.getNumLines() > lines)
      lo = mid;
    else
      hi = mid;
  }
  layout.createLayout(s, hi);
}

}  // namespace

MyBubbleMessageComponent::MyBubbleMessageComponent()
    : textColour(zel::uikit::themeColour("zelwindow_posttext")),
      font(zel::uikit::interfaceFont(13.f, juce::Font::bold)) {}

MyBubbleMessageComponent::~MyBubbleMessageComponent() = default;

void MyBubbleMessageComponent::getContentSize(int &width, int &height) {
  if (!isLongText()) {
    width = (int)std::ceil(oneLineWidth);
    height = (int)std::ceil(font.getHeight());
  } else {
    width = (int)std::ceil(layout.getWidth());
    height = (int)std::ceil(layout.getHeight());
  }
  width += indicator ? kTextStartWithLight : kTextStart;
}

void MyBubbleMessageComponent::updateTextLayout(const juce::String &text) {
  oneLineText = text.replaceCharacter('\n', ' ');
  oneLineWidth = font.getStringWidthFloat(oneLineText);
  if (!isLongText()) return;
  juce::AttributedString s;
  s.setJustification(juce::Justification::centredLeft);
  s.append(text, font, textColour);
  layoutBalanced(layout, s, kMaxLineWidth);
}

void MyBubbleMessageComponent::paintContent(juce::Graphics &g, int width, int height) {
  int x = kTextStart;
  if (indicator) {
    indicator->paint(g, width, height);
    x = kTextStartWithLight;
  }
  const int textWidth = width - x;
  if (!isLongText()) {
    g.setColour(textColour);
    g.setFont(font);
    g.drawText(oneLineText, x, 0, textWidth, height, juce::Justification::centredLeft, true);
  } else {
    layout.draw(g, juce::Rectangle<float>((float)x, 0.f, (float)textWidth, (float)height));
  }
  paintAfterContent(g);
}

void MyBubbleMessageComponent::lightIndicator() {
  if (indicator) indicator->light();
}

void MyBubbleMessageComponent::showAt(int x, int y, juce::Rectangle<int> target, const juce::String &text) {
  updateTextLayout(text);
  setPosition(x, y, target);
  appear();
  lightIndicator();
}

void MyBubbleMessageComponent::showAt(juce::Rectangle<int> target, const juce::String &text) {
  updateTextLayout(text);
  setPosition(target);
  appear();
  lightIndicator();
}

void MyBubbleMessageComponent::showAt(juce::Component *target, const juce::String &text) {
  updateTextLayout(text);
  toFront(false);
  repaint();
  lightIndicator();
  if (showContentAt(target)) lightIndicator();
}
