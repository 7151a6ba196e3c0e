// What a canvas keeps while boxes are moved or resized: the box views of
// the gesture (their start rectangles are properties of the views), the
// handle being dragged, the cords' first move and the cord a dragged box
// would drop into. Message thread only.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/SizingCode.h"

class BoxComponent;
class PatchlineComponent;

struct MoveGestureState {
  // The views taking part, in the order they were appended.
  std::vector<juce::Component::SafePointer<BoxComponent>> boxes;
  // The handle or edge being dragged (0 top-left .. 7 left, 8 inside a
  // scaling frame), 9 while no resize runs.
  int sizingMode = SIZE_NONE;
  // Until the first step has moved the mid points of the cords between the
  // moved boxes.
  bool firstCordMove = true;
  // The cord a single dragged box would be inserted into, and the segment
  // under the box.
  juce::Component::SafePointer<PatchlineComponent> dragoverCord;
  int dragoverSegment = -1;
  // Pointer travel of the press in pixels, summed over its steps.
  double dragDistance = 0;
  juce::Point<int> lastDragPoint;
  bool dragStarted = false;
};
