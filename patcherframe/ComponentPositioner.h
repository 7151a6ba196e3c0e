// Glues one edge of a target component to an edge of a reference component
// and follows the reference's moves and resizes for its whole life.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ComponentPositioner : public juce::ComponentListener {
 public:
  /** Kinds: 0 the target's right edge to the reference's left edge, 1 left
      to right, 2 bottom to top, 3 top to bottom; any other leaves it. With
      fixed size the target only moves; else the followed edge moves and the
      opposite one stays. Places the target at once. */
  ComponentPositioner(juce::Component &reference, juce::Component &target, int kind, bool fixedSize);
  ~ComponentPositioner() override;

  void setOffset(int o) { offset = o; }
  int getOffset() const { return offset; }
  void updateBounds();
  void componentMovedOrResized(juce::Component &, bool, bool) override { updateBounds(); }

 private:
  juce::Component::SafePointer<juce::Component> reference;
  juce::Component &target;
  int kind;
  bool fixedSize;
  int offset = 0;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComponentPositioner)
};
