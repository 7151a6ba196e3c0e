#include "uikit/CloseButton.h"

#include "uikit/theme.h"

CloseButton::CloseButton(const juce::String &name) : juce::Button(name) {}

void CloseButton::setColours(juce::Colour fill, juce::Colour cross) {
  colours_ = std::make_pair(fill, cross);
  repaint();
}

void CloseButton::paintButton(juce::Graphics &g, bool, bool) {
  const float w = (float)getWidth(), h = (float)getHeight();
  const juce::Colour fill = colours_ ? colours_->first : zel::uikit::themeColour("toolbar_enabled_off");
  const juce::Colour cross = colours_ ? colours_->second : zel::uikit::themeColour("toolbar_background_active");
  juce::Path circle;
  circle.addEllipse(0, 0, w, h);
  circle.setUsingNonZeroWinding(false);
  g.setColour(fill);
  g.fillPath(circle);
  const float d = 0.3f * w;
  g.setColour(cross);
  g.drawLine(d, d, w - d, h - d, 1.0f);
  g.drawLine(w - d, d, d, h - d, 1.0f);
}
