// What a canvas keeps of the pointer between gestures: the press under way
// (where it hit, what its release does) and the hover state of boxes,
// inlets, outlets and cords. What one gesture keeps from its press to its
// release is the gesture object's own (CanvasGesture). Message thread only.
#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/geometry.h"
#include "zel/zel_types.h"

class BoxComponent;
class PatchlineHandleComponent;
class PatchlineDeleterComponent;
class InspectorButtonComponent;

// What a point on the canvas hits.
enum _HitTestResult {
  HIT_NOTHING = 0,
  HIT_BOX = 1,
  HIT_INLET = 2,
  HIT_OUTLET = 3,
  HIT_SIZE = 4,
  HIT_LINE = 5,
  HIT_LINE_LOCKED = 6,
  HIT_FRAME = 7,
};

// The press under way and what its release looks back at.
struct CanvasPress {
  // Whether a press is going on (from the press to its release or end).
  bool active = false;
  // The component pressed: the canvas, a box view or a cord.
  juce::Component::SafePointer<juce::Component> component;
  // Where, in content coordinates, and with which keys.
  juce::Point<int> position;
  juce::ModifierKeys mods;
  int sourceIndex = 0;
  int sourceType = 0;
  bool lockedAtPress = false;
  long hit = HIT_NOTHING, previousHit = HIT_NOTHING, hitDetail = 0;
  bool editOnMouseUp = false;
  bool selectionExtendedAtPress = false;
  bool contextClickPending = false;
  bool lineSelectedAtPress = false;
  // Whether this press finished or abandoned cords being drawn.
  bool endedCords = false;
  // Whether this press told the view's clients "startdrag".
  bool startdragSent = false;
  // The cord handle pressed (it names itself before the canvas's press).
  juce::Component::SafePointer<PatchlineHandleComponent> draggedHandle;
};

// Where the pointer is and what it is over.
struct CanvasHover {
  juce::Point<int> lastMousePosition;
  // Newest first, at most 10, in patcher coordinates.
  std::vector<juce::Point<float>> mouseHistory;
  juce::Component::SafePointer<BoxComponent> hoverBox;
  juce::Component::SafePointer<juce::Component> hoverComponent;
  long hoverHit = HIT_NOTHING, hoverDetail = -1;
  std::unique_ptr<InspectorButtonComponent> inspectorButton;
  // The deleter of a cord hovered in a locked view with locked editing.
  std::unique_ptr<PatchlineDeleterComponent> deleter;
};
