// The frame around a patcher canvas. Until its toolbars, bars and drawer
// exist it adds nothing around the canvas, so both conversions give back
// the rectangle they are handed.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/FrameConversions.h"

class PatcherFrameComponent : public juce::Component, public zel::uikit::FrameConversions {
 public:
  PatcherFrameComponent() = default;

  /** The canvas rectangle inside a frame of these bounds. */
  juce::Rectangle<int> getPatcherComponentBoundsForPatcherFrameComponentBounds(
      juce::Rectangle<int> frame) const override;
  /** The frame rectangle needed around a canvas rectangle. */
  juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> canvas) const override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherFrameComponent)
};
