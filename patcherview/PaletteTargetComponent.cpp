// See PaletteTargetComponent.h.
#include "patcherview/PaletteTargetComponent.h"

#include "patcherview/PatcherComponent.h"

namespace {

constexpr int kPulseMs = 200;
// The step turns once the alpha has passed these.
constexpr double kHighest = 0.7, kLowest = 0.3;
const juce::Colour kRed(0xffff0000);

}  // namespace

PaletteTargetComponent::PaletteTargetComponent(PatcherComponent *canvas, int left, int top)
    : ZoomableComponent(canvas->getZoomController()), left_(left), top_(top) {
  setInterceptsMouseClicks(false, false);
  startTimer(kPulseMs);
}

PaletteTargetComponent::~PaletteTargetComponent() { stopTimer(); }

void PaletteTargetComponent::step() {
  // From its start of 0.2 the alpha climbs in tenths to 0.8, the first value past kHighest, and
  // only then turns; going down it passes 0.3 and turns at 0.2. The limits are thus overstepped by
  // one step each way.
  alpha_ += step_;
  // Small margins: the sums of tenths are not exact.
  if (alpha_ > kHighest + 1e-9) step_ = -0.1;
  if (alpha_ < kLowest - 1e-9) step_ = 0.1;
  repaint();
}

void PaletteTargetComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  x = left_;
  y = top_;
  w = h = size_;
}

void PaletteTargetComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  const int w = getWidth(), h = getHeight();
  g.setColour(kRed.withAlpha((float)alpha_));
  // The 2 pixel inset is half the 4 pixel stroke, so the outline stays inside the bounds. These
  // sizes are in pixels and don't grow with the zoom.
  g.drawRoundedRectangle(2.0f, 2.0f, (float)(w - 4), (float)(h - 4), 6.0f, 4.0f);
  g.fillRoundedRectangle((float)(w / 2 - 3), (float)(h / 2 - 3), 6.0f, 6.0f, 2.0f);
}
