// The bubble of the pop-up service: a message with an activity light, next
// to a box's view, closing 1.5 s after it appeared unless the mouse rests on
// it.
#pragma once

#include "uikit/MyBubbleMessageComponent.h"

class PopupComponent : public MyBubbleMessageComponent {
 public:
  /** boxView: the view of the box the bubble points at (not owned). */
  explicit PopupComponent(juce::Component *boxView);
  juce::Component *getBoxComponent() const { return box_; }

 private:
  juce::Component *box_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PopupComponent)
};
