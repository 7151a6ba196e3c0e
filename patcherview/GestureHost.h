// What a canvas lends the gesture under way beyond its public face: the
// press it keeps between gestures, the pointer's hover state, its
// listeners, the drag-over feedback of a box move or resize and the scroll
// position. The canvas implements it privately and hands it to each
// gesture it makes, so nothing else reaches these. Message thread only.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/PatcherComponent_gesture.h"

class PatcherComponent;
class PatcherComponentListener;
struct MovingBox;

class GestureHost {
 public:
  // The canvas the gesture runs on, through its public face.
  virtual PatcherComponent &canvas() = 0;
  // The press under way; the canvas records it, the gestures read it.
  virtual const CanvasPress &press() const = 0;
  // Whether this press finished or dropped the cords being drawn.
  virtual void setPressEndedCords(bool ended) = 0;
  virtual const CanvasHover &hover() const = 0;
  // Where the pointer was last seen, in content pixels.
  virtual void setLastMousePosition(juce::Point<int> p) = 0;
  // Each listener's callback in their order.
  virtual void notifyListeners(void (PatcherComponentListener::*fn)(PatcherComponent *)) = 0;
  // The drag-over badge and cord of a move or resize step; final at its
  // release.
  virtual void updateDragoverFeedback(const std::vector<MovingBox> &boxes, bool final) = 0;
  // The viewport's position in content pixels; setting it while a scroll
  // animates moves the animation's target instead.
  virtual juce::Point<int> viewPosition() const = 0;
  virtual void setViewPositionOrTarget(juce::Point<int> p) = 0;

 protected:
  ~GestureHost() = default;
};
