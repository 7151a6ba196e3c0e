// The area one step of a group move repaints, gathered before the views
// move: each moved view's place before and after the step as one
// rectangle, neighbours merged where the merged rectangle paints no more
// pixels than the two apart. Handed to JUCE before the views move, it
// holds the views' own repaints that follow, so the peer's dirty list
// (whose add compares each new rectangle with every one held) stays a few
// rectangles long instead of several per view, and each child painted
// clips against those few. It only adds to what JUCE repaints: a view that
// lands elsewhere than foreseen still repaints its own bounds.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

class MoveRepaintArea {
 public:
  /** A view about to move by step pixels; its bounds are read now, in the
      coordinates of the component later given to repaint. */
  void add(juce::Component &view, juce::Component &on, juce::Point<int> step);
  /** The rectangles gathered so far, merged. */
  const std::vector<juce::Rectangle<int>> &merged();
  /** Repaints the merged area on the component and starts afresh. */
  void repaint(juce::Component &on);

 private:
  std::vector<juce::Rectangle<int>> rects_;
};
