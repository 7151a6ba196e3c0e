// See TingeComponent.h.
#include "patcherview/TingeComponent.h"

#include "patcherview/PatcherComponent.h"

namespace {

// The fade's step and period.
constexpr double kStep = 0.05;
constexpr int kFadeMs = 100;

}  // namespace

TingeComponent::TingeComponent(const t_rect &rect, PatcherComponent *canvas)
    : ZoomableComponent(canvas->getZoomController()),
      canvas_(canvas),
      rect_{rect.x - 4, rect.y - 4, rect.width + 8, rect.height + 8} {
  // The tinge lies over boxes, so the mouse has to pass through it and its children to reach them.
  setInterceptsMouseClicks(false, false);
}

TingeComponent::~TingeComponent() { stopTimer(); }

void TingeComponent::startFading(int ms) { startTimer(ms); }

void TingeComponent::beginFade() {
  started_ = true;
  startTimer(kFadeMs);
}

void TingeComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  x = rect_.x;
  y = rect_.y;
  w = rect_.width;
  h = rect_.height;
}

void TingeComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  g.setColour(colour_.withMultipliedAlpha((float)alpha_));
  g.fillRoundedRectangle(getLocalBounds().toFloat(), 9.0f * (float)getZoomController().getZoomFactor());
}

// The first tick ends the opening period and restarts the timer at the fade's period, but it also
// lowers the alpha. An alpha of 0.5 falls to about 0.05 in nine ticks, and the tenth stops the
// timer and has the canvas delete the tinge.
void TingeComponent::timerCallback() {
  if (!started_) {
    started_ = true;
    startTimer(kFadeMs);
  }
  repaint();
  // The small tolerance absorbs the rounding left by repeated subtraction, which could otherwise
  // cost one extra tick.
  if (alpha_ <= kStep + 1e-9) {
    stopTimer();
    canvas_->deleteTinge(this);  // deletes this
    return;
  }
  alpha_ -= kStep;
}
