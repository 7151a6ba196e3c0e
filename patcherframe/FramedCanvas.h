// What the frame needs of the canvas it surrounds, so that the frame never
// knows the canvas's class: the scrolled content component, the viewport's
// view position, and two operations. The canvas class derives from it, with
// juce::Component as its first base.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FramedCanvas {
 public:
  virtual ~FramedCanvas() = default;
  /** The component the canvas's viewport scrolls; null when there is none. */
  virtual juce::Component *getFramedContentComponent() const = 0;
  virtual juce::Point<int> getFramedViewPosition() const = 0;
  virtual void setFramedViewPosition(juce::Point<int> position) = 0;
  /** Recomputes the scrollable area (force: even when nothing changed). */
  virtual void doUpdateBounds(bool force) = 0;
  /** Scrolls the selected boxes into view. */
  virtual void scrollSelectedObjectsIntoView(bool animate) = 0;
};
