// Covers the frame (less the parts its border leaves free) and tells its
// owner of every mouse-down on it with "clickinscreen".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PatcherFrameComponent;

class PatcherFrameClickScreenComponent : public juce::Component {
 public:
  PatcherFrameClickScreenComponent(PatcherFrameComponent &frame, t_object *owner);
  void mouseDown(const juce::MouseEvent &) override;
  t_object *getOwner() const { return owner_; }

 private:
  PatcherFrameComponent &frame_;
  t_object *owner_;
};
