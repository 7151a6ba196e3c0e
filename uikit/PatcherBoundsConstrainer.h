// The constrainer of a top-level window: while the user resizes a patcher
// window it limits the canvas, not the window, and only along the edges
// being dragged. For any other content JUCE's own checks apply.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PatcherBoundsConstrainer : public juce::ComponentBoundsConstrainer {
 public:
  /** Asks the owner "getframecomponent" and keeps a weak reference. */
  explicit PatcherBoundsConstrainer(t_object *owner);

  void checkBounds(juce::Rectangle<int> &bounds, const juce::Rectangle<int> &previousBounds,
                   const juce::Rectangle<int> &limits, bool isStretchingTop, bool isStretchingLeft,
                   bool isStretchingBottom, bool isStretchingRight) override;

  /** Asks the owner for its frame again. */
  void updateFrame(t_object *owner);

 private:
  juce::Component::SafePointer<juce::Component> frame_;
};
