#include "patcherview/TingeComponent.h"

#include "patcherview/PatcherComponent.h"

namespace {

// The grown margin, the fade step and its period.
constexpr double kGrow = 4, kFadeStep = 0.05;
constexpr int kFadePeriodMs = 100;
constexpr float kCornerRadius = 9;

}  // namespace

TingeComponent::TingeComponent(const t_rect &rect, PatcherComponent &canvas, juce::Colour colour)
    : ZoomableComponent(canvas.getZoomController()),
      canvas_(canvas),
      colour_(colour),
      rect_{rect.x - kGrow, rect.y - kGrow, rect.width + 2 * kGrow, rect.height + 2 * kGrow} {
  setInterceptsMouseClicks(false, false);
}

TingeComponent::~TingeComponent() { stopTimer(); }

void TingeComponent::startTimerPeriod(int ms) {
  if (ms > 0) startTimer(ms);
}

void TingeComponent::fadeNow() {
  started_ = true;
  startTimer(kFadePeriodMs);
}

void TingeComponent::timerCallback() {
  if (!started_) {
    fadeNow();
    return;
  }
  repaint();
  if (alpha_ <= kFadeStep + 1e-9) {
    stopTimer();
    // Deletes this tinge.
    canvas_.forgetTinge(this);
    return;
  }
  alpha_ -= kFadeStep;
}

void TingeComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  g.setColour(colour_.withAlpha((float)alpha_));
  g.fillRoundedRectangle(getLocalBounds().toFloat(), kCornerRadius * (float)getZoomController().getZoomFactor());
}

void TingeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  x = rect_.x;
  y = rect_.y;
  width = rect_.width;
  height = rect_.height;
}
