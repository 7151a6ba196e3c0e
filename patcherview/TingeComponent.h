// A translucent highlight over boxes on the canvas's tools layer: it shows
// at alpha 0.5 for its first period, then fades by 0.05 every 100 ms and
// asks the canvas, which owns it, to delete it. A kept tinge has no timer
// until the canvas starts its fade.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/ZoomableComponent.h"
#include "zel/geometry.h"

class TingeComponent : public ZoomableComponent, private juce::Timer {
 public:
  // The rectangle is in canvas coordinates; the tinge covers it grown by 4.
  TingeComponent(const t_rect &rect, PatcherComponent &canvas, juce::Colour colour);
  ~TingeComponent() override;

  double getAlpha() const { return alpha_; }
  bool hasStartedFading() const { return started_; }
  // Shows for the period, then fades; 0 keeps it until fadeNow.
  void startTimerPeriod(int ms);
  // Begins the fade at once.
  void fadeNow();

  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

 private:
  void timerCallback() override;

  PatcherComponent &canvas_;
  juce::Colour colour_;
  t_rect rect_;
  double alpha_ = 0.5;
  bool started_ = false;
};
