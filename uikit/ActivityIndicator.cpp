/*
 * Draws the light as a circle and uses a timer to put it out, repainting the owner at each change.
 */
#include "uikit/ActivityIndicator.h"

namespace {

// How long a show keeps the light on.
constexpr int kLitMs = 175;

}  // namespace

void ActivityIndicator::paint(juce::Graphics &g, int, int height) {
  const juce::Rectangle<float> circle(4.f, (float)(height / 2) - 3.5f, 9.f, 9.f);
  if (ring) {
    g.setColour(litColour);
    g.fillEllipse(circle);
    g.setColour(unlitColour);
    g.drawEllipse(circle, 2.5f);
    return;
  }
  g.setColour(lit ? litColour : unlitColour);
  g.fillEllipse(circle);
}

void ActivityIndicator::light() {
  lit = true;
  owner_.repaint();
  // Starting again restarts the wait: shows 100 ms apart keep it lit for 275 ms.
  startTimer(kLitMs);
}

void ActivityIndicator::timerCallback() {
  stopTimer();
  lit = false;
  owner_.repaint();
}
