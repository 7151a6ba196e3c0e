// A translucent coloured highlight over a canvas rectangle. It stays at
// alpha 0.5 for its first timer period, then fades by 0.05 every 100 ms and
// asks its canvas to delete it. It takes no clicks. The canvas owns it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/ZoomableComponent.h"
#include "zel/geometry.h"

class PatcherComponent;

class TingeComponent : public ZoomableComponent, private juce::Timer {
 public:
  // rect in canvas coordinates; the tinge covers it grown by 4 on each side.
  TingeComponent(const t_rect &rect, PatcherComponent *canvas);
  ~TingeComponent() override;

  void setColour(juce::Colour c) { colour_ = c; }
  juce::Colour getColour() const { return colour_; }
  double getAlpha() const { return alpha_; }
  bool isFading() const { return started_; }
  /** Starts the first period (the fade follows it). */
  void startFading(int ms);
  /** Skips the first period: fades from now on. */
  void beginFade();
  int getPeriod() const { return getTimerInterval(); }

  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

 private:
  void timerCallback() override;

  PatcherComponent *canvas_;
  t_rect rect_;
  juce::Colour colour_;
  double alpha_ = 0.5;
  bool started_ = false;
};
