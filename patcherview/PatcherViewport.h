// The scrolling viewport of a canvas: it animates the scrolls the canvas
// asks for (33 ms ticks toward a target), paints the gutters beside the
// content in the patcher's background, lets arrow keys scroll only when the
// preference "arrowkeysscrollpatcher" asks for it, holds the mapping
// overlay over its whole area and tells the view when the visible area
// changes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/patcherview_neighbours_internal.h"

class PatcherComponent;

class PatcherViewport : public juce::Viewport, private juce::Timer {
 public:
  static constexpr int kTickMs = 33;

  explicit PatcherViewport(PatcherComponent &canvas);
  ~PatcherViewport() override;

  void setConstrain(bool on) { constrain_ = on; }
  bool getConstrain() const { return constrain_; }
  // Clamps the view position (or the pending target) per axis to
  // [0, max(0, content size - maximum visible size)].
  void constrainVisibleArea();

  bool isSmoothScrolling() const { return smoothEnd_ != 0; }
  juce::Point<int> getSmoothScrollTarget() const { return target_; }
  void setSmoothScrollTarget(juce::Point<int> p) { target_ = p; }
  // Starts an animation ending at endTime (millisecond counter).
  void startSmoothScroll(juce::uint32 endTime, juce::Point<int> target);
  void stopSmoothScroll();
  // One animation step as if the millisecond counter read now.
  void stepSmoothScroll(juce::uint32 now);

  ParameterMappingOverlay &getMappingOverlay() { return overlay_; }

  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
  void paint(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &key) override;
  void visibleAreaChanged(const juce::Rectangle<int> &newVisibleArea) override;
  void resized() override;

 private:
  void timerCallback() override;
  juce::Point<int> clamp(juce::Point<int> p);

  PatcherComponent &canvas_;
  juce::uint32 smoothEnd_ = 0;
  juce::Point<int> target_;
  bool constrain_ = true;
  int spare_ = 0;
  ParameterMappingOverlay overlay_;
};
