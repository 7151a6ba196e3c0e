// One of the two round handles of a selected patch cord: just after its
// start (index 0) and just before its end (the index of its last point).
// It places and draws itself on the cord's path and hands every mouse event
// to the canvas, which reconnects or duplicates the cord.
#pragma once

#include <memory>

#include "patcherview/ZoomableComponent.h"

class PatchlineComponent;

class PatchlineHandleComponent : public ZoomableComponent {
 public:
  PatchlineHandleComponent(PatcherComponent *canvas, PatchlineComponent *cord, int index);
  ~PatchlineHandleComponent() override;

  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  bool hitTest(int x, int y) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void visibilityChanged() override;

  void updateMouseCursor();
  void updatePath();

  PatcherComponent *getCanvas() const { return canvas_; }
  PatchlineComponent *getPatchlineComponent() const { return cord_; }
  // The canvas moves a dragged handle to the pending cord that replaces it.
  void setPatchlineComponent(PatchlineComponent *cord) { cord_ = cord; }
  int getIndex() const { return index_; }
  bool isStartHandle() const { return index_ == 0; }
  // Canvas coordinates, as last placed.
  juce::Point<float> getCentre() const { return centre_; }
  juce::Line<float> getSegment() const { return segment_; }
  juce::Colour getFillColour() const { return fill_; }
  juce::Colour getStrokeColour() const { return stroke_; }
  bool isMouseOverHandle() const { return mouseOver_; }
  bool isPressed() const { return pressed_; }

 private:
  PatcherComponent *canvas_;
  PatchlineComponent *cord_;
  int index_;
  juce::Point<float> centre_;
  juce::Line<float> segment_;
  std::unique_ptr<juce::Path> outline_;
  juce::Colour stroke_, fill_;
  bool mouseOver_ = false;
  bool pressed_ = false;
  juce::Time pressTime_;
};
