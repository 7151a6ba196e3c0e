// The pulsing red square where the object palette will put a box: 20 units
// at a canvas point, its alpha running between 0.3 and 0.7 in steps of 0.1
// every 200 ms. It takes no clicks. The canvas owns it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/ZoomableComponent.h"

class PatcherComponent;

class PaletteTargetComponent : public ZoomableComponent, private juce::Timer {
 public:
  // left and top in canvas coordinates.
  PaletteTargetComponent(PatcherComponent *canvas, int left, int top);
  ~PaletteTargetComponent() override;

  double getAlpha() const { return alpha_; }
  /** One pulse step, as the timer takes it. */
  void step();

  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

 private:
  void timerCallback() override { step(); }

  int size_ = 20, left_, top_;
  double alpha_ = 0.2, step_ = 0.1;
};
