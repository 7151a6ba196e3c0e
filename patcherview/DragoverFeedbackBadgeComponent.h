// The badge on a box that would accept what is dragged over it: the top-right
// square of the box view, a white ring around the picture its source names
// ("drawdragoverfeedback"), with a soft shadow. Nothing is drawn when the
// source names none. It takes no clicks; the canvas owns it, in its patching
// tools layer.
#pragma once

#include <memory>

#include "patcherview/ZoomableComponent.h"
#include "zel/zel_types.h"

class BoxComponent;

class DragoverFeedbackBadgeComponent : public ZoomableComponent {
 public:
  DragoverFeedbackBadgeComponent(BoxComponent *box, t_object *other, int size);
  ~DragoverFeedbackBadgeComponent() override;

  t_object *getOther() const { return other_; }
  const juce::Drawable *getPicture() const { return picture_.get(); }
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &) override;

 private:
  juce::Component::SafePointer<BoxComponent> box_;
  t_object *other_;
  float size_;
  juce::DropShadowEffect shadow_;
  std::unique_ptr<juce::Drawable> picture_;
};
