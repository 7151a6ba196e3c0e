// The round button at the left edge of the box under the pointer that opens
// the box's circular menu. It stays 18 pixels across at any zoom, centred
// on the box's left edge, mostly outside it. It listens to its box view and
// forgets it when the view is deleted first. The canvas owns it, in its
// tools layer.
#pragma once

#include "patcherview/ZoomableComponent.h"

class BoxComponent;

class InspectorButtonComponent : public ZoomableComponent, private juce::ComponentListener {
 public:
  explicit InspectorButtonComponent(BoxComponent *box);
  ~InspectorButtonComponent() override;

  BoxComponent *getBox() const { return box_; }
  bool isPressed() const { return pressed_; }

  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &) override;
  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &) override;

 private:
  void componentBeingDeleted(juce::Component &c) override;

  bool pressed_ = false;
  BoxComponent *box_;
  juce::DropShadowEffect shadow_;
};
