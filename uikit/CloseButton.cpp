/*
 * Draws a filled disc with a diagonal cross and asks for its colours at each paint, so without own
 * colours a theme change shows at the next repaint.
 */
#include "uikit/CloseButton.h"

#include "uikit/theme.h"

CloseButton::CloseButton(const juce::String &name) : juce::Button(name) {}

void CloseButton::setColours(juce::Colour fill, juce::Colour cross) {
  colours_ = std::make_pair(fill, cross);
  repaint();
}

std::pair<juce::Colour, juce::Colour> CloseButton::fillAndCross() const {
  if (colours_) return *colours_;
  return {zel::uikit::themeColour("toolbar_enabled_off"), zel::uikit::themeColour("toolbar_background_active")};
}

void CloseButton::paintButton(juce::Graphics &g, bool, bool) {
  const float w = (float)getWidth(), h = (float)getHeight();
  const auto [fill, cross] = fillAndCross();
  juce::Path circle;
  circle.addEllipse(0, 0, w, h);
  circle.setUsingNonZeroWinding(false);
  g.setColour(fill);
  g.fillPath(circle);
  // For a 20 by 20 button the cross runs from 6 to 14 both ways.
  const float d = 0.3f * w;
  g.setColour(cross);
  g.drawLine(d, d, w - d, h - d, 1.0f);
  g.drawLine(w - d, d, d, h - d, 1.0f);
}
