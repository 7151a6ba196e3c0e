// The state a canvas keeps between the press, drags and release of one
// mouse gesture, and the hover state of inlets, outlets and cords. Message
// thread only.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/geometry.h"
#include "zel/zel_types.h"

class BoxComponent;
class PatchlineComponent;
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

struct PatcherGesture {
  int pressSourceType = 0;
  bool lockedAtPress = false;
  juce::Point<int> lastMousePosition;
  long pressHit = HIT_NOTHING, previousPressHit = HIT_NOTHING, pressHitDetail = 0;
  bool editOnMouseUp = false;
  bool selectionExtendedAtPress = false;
  bool marqueeActive = false;
  juce::Rectangle<int> marqueeRect;
  // The last rectangle drawn, repainted away at the release.
  juce::Rectangle<int> lastMarqueeRect;
  bool handScrolling = false;
  juce::Point<int> handScrollOffset;
  bool transactionOpen = false;
  bool openRectWidth = false, openRectHeight = false, openRectDevice = false;
  t_rect openRectAtPress{0, 0, 0, 0};
  bool movingBoxes = false, sizingBoxes = false, duplicatedByDrag = false;
  bool contextClickPending = false;
  juce::Component::SafePointer<BoxComponent> hoverBox;
  std::unique_ptr<InspectorButtonComponent> inspectorButton;

  // Connecting cords.
  bool segmentedConnection = false;
  bool connectionRestarted = false;
  juce::Component::SafePointer<PatchlineComponent> draggedSegmentLine;
  int draggedSegment = 0;
  bool segmentFirstMove = false;
  struct Pending {
    t_object *cord;
    // The cord's own inlet or outlet number at its free end (fan out).
    long index;
  };
  std::vector<Pending> pendingLines;
  bool fanOut = false;
  bool movingConnections = false;
  juce::Component::SafePointer<PatchlineHandleComponent> draggedHandle;
  bool connectingFromOutlet = false;
  t_object *handleEndBox = nullptr;
  long handleEndIndex = -1;
  double fanOutSpacing = 0;
  juce::Component::SafePointer<juce::Component> hoverComponent;
  long hoverHit = HIT_NOTHING, hoverDetail = -1;
  // Newest first, at most 10.
  std::vector<juce::Point<float>> mouseHistory;
  bool lineSelectedAtPress = false;
  // Whether the press finished or abandoned cords being drawn.
  bool pressEndedCords = false;
  // Whether this press told the view's clients "startdrag".
  bool startdragSent = false;

  // Ends the gesture when the canvas's window loses the keyboard focus
  // (deactivated) while cords are pending or a transaction is open.
  std::unique_ptr<juce::Timer> deactivationWatch;

  // The deleter of a cord hovered in a locked view with locked editing.
  std::unique_ptr<PatchlineDeleterComponent> deleter;

  // Pinching keeps a running zoom value that nothing applies.
  double pinchZoom = 0;
  juce::uint32 pinchTime = 0;
};
