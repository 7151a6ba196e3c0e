// What moving boxes and sizing them share: the box views taking part, each
// with its rectangle (in the view's mode) and font size at the start, the
// controller transaction that makes the whole gesture one undoable step,
// and the hand-over of the start rectangles to the controller at the end.
// A press on a box or on one of its handles makes a MoveBoxesGesture or a
// SizeBoxesGesture; so do the canvas's named entries (beginMoveBoxes,
// beginSizeBoxes) for the arrow keys, the scaling tool and scripts. The
// same object may run several times within one press. Message thread only.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "patcherview/CanvasGesture.h"
#include "patcherview/ControllerTransaction.h"
#include "patcherview/GestureHost.h"
#include "zel/geometry.h"

class BoxComponent;
class PatcherComponent;

// A box view of the gesture and where it started.
struct MovingBox {
  juce::Component::SafePointer<BoxComponent> view;
  t_rect start{0, 0, 0, 0};
  // Recorded at the first step that scales the box's font.
  double startFontSize = 0;
  bool fontSizeRecorded = false;
  void recordStartFontSize(double size) {
    startFontSize = size;
    fontSizeRecorded = true;
  }
};

class BoxesGesture : public CanvasGesture {
 public:
  ~BoxesGesture() override;

  /** Between a begin and its end. */
  bool isRunning() const { return running_; }
  /** The views taking part, in the order they were appended. */
  const std::vector<MovingBox> &getBoxes() const { return boxes_; }
  /** The entry of a live view of the gesture, or null. */
  MovingBox *findBox(const BoxComponent *view);
  /** Made by a press on a box (it lasts until the release). */
  bool isByPress() const { return byPress_; }
  bool holdsTransaction() const override { return transaction_ && transaction_->isOpen(); }
  BoxesGesture *asBoxesGesture() override { return this; }
  /** A move (MoveBoxesGesture) rather than a resize. */
  virtual bool movesBoxes() const = 0;

 protected:
  BoxesGesture(GestureHost &host, bool byPress) : canvas_(host.canvas()), host_(host), byPress_(byPress) {}

  /** The views of the boxes, the last given first, with their start
      rectangles; boxes without a view or rectangle are skipped. */
  void record(long count, t_atom *boxes);
  /** Hands the start rectangles to the controller, closes the transaction
      (cancel takes it back) and shows the moved boxes. */
  void finishBoxes(bool cancel);
  /** The boxes of the views still alive, as atoms, in the gesture's order. */
  std::vector<t_atom> liveBoxAtoms() const;
  /** A coordinate through the canvas's zoom to whole pixels and back, then
      to whole units when the patcher keeps integer coordinates. */
  static double toWholePixels(double v, double zoom, bool wholeUnits);
  /** The selected boxes as atoms; false (and nothing to free) when none is. */
  bool selectedBoxes(long &count, t_atom *&atoms);
  /** The pointer's travel from the press, in patcher units, tracking the
      distance it went. */
  juce::Point<double> trackPointer(const juce::MouseEvent &e);
  static void showHideWhenDragging(juce::Component *layer, bool show);

  PatcherComponent &canvas_;
  GestureHost &host_;
  std::vector<MovingBox> boxes_;
  std::unordered_map<const BoxComponent *, size_t> index_;
  // The entry found last: walks in the order the boxes were given (the
  // entries' reverse) take the one before it without a search.
  size_t lastFound_ = 0;
  std::optional<ControllerTransaction> transaction_;
  bool running_ = false;
  const bool byPress_;
  // Pointer travel of the press in pixels, summed over its steps.
  double dragDistance_ = 0;
  juce::Point<int> lastDragPoint_;
  bool dragStarted_ = false;

  JUCE_DECLARE_NON_COPYABLE(BoxesGesture)
};
