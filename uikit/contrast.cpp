/*
 * Finds the background a component sits on and scores colour pairs by relative luminance;
 * readableOn keeps a wanted colour that scores high enough and otherwise falls back to black or
 * white. No state is kept between calls.
 */
#include "uikit/contrast.h"

#include <algorithm>
#include <cmath>

namespace zel::uikit {
namespace {

// The least contrast of normal-sized text against its background.
constexpr double kTextContrast = 4.5;

double linear(float channel) {
  return channel <= 0.03928f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(juce::Colour c) {
  return 0.2126 * linear(c.getFloatRed()) + 0.7152 * linear(c.getFloatGreen()) + 0.0722 * linear(c.getFloatBlue());
}

}  // namespace

juce::Colour backdropOf(const juce::Component &c) {
  for (const juce::Component *p = c.getParentComponent(); p; p = p->getParentComponent()) {
    if (dynamic_cast<const juce::AlertWindow *>(p)) return p->findColour(juce::AlertWindow::backgroundColourId);
    if (auto *w = dynamic_cast<const juce::ResizableWindow *>(p)) return w->getBackgroundColour();
  }
  return c.findColour(juce::ResizableWindow::backgroundColourId);
}

double contrastRatio(juce::Colour a, juce::Colour b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Alpha is ignored for the comparison, yet a passing colour comes back with its own alpha. On mid
// grey 0x808080 the luminance is about 0.216, so black scores 0.266 / 0.05 = 5.3 and white 1.05 /
// 0.266 = 3.9: black wins.
juce::Colour readableOn(juce::Colour wanted, juce::Colour background) {
  const juce::Colour opaque = wanted.withAlpha(1.f), back = background.withAlpha(1.f);
  if (contrastRatio(opaque, back) >= kTextContrast) return wanted;
  const juce::Colour black = juce::Colours::black, white = juce::Colours::white;
  return contrastRatio(black, back) >= contrastRatio(white, back) ? black : white;
}

}  // namespace zel::uikit
