// A guide line drawn while boxes snap to each other: the rectangle spanned
// by two canvas points, at least 1 unit across either way, filled with the
// theme colour "alignmentguide". It adds itself to the canvas's tools layer
// and takes no clicks; the canvas owns it.
#pragma once

#include "patcherview/ZoomableComponent.h"
#include "zel/geometry.h"

class PatcherComponent;

class AlignmentGuideComponent : public ZoomableComponent {
 public:
  AlignmentGuideComponent(PatcherComponent *canvas, t_pt a, t_pt b);

  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &) override;

 private:
  t_pt a_, b_;
};
