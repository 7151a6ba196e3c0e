// What the window's bounds constrainer needs of a patcher window frame: the
// canvas rectangle inside a frame rectangle and back. The frame class of the
// patcher window derives from it, so the toolkit finds a frame without
// knowing its class.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::uikit {

class FrameConversions {
 public:
  virtual ~FrameConversions() = default;
  /** The canvas rectangle inside a frame of these bounds. */
  virtual juce::Rectangle<int> getPatcherComponentBoundsForPatcherFrameComponentBounds(
      juce::Rectangle<int> frame) const = 0;
  /** The frame rectangle needed around a canvas rectangle. */
  virtual juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> canvas) const = 0;
};

}  // namespace zel::uikit
