// Moving boxes: every box of the gesture at its start position plus the
// travel, the cords between the moved boxes following, all in one
// controller transaction. Made by a press on a box or its frame (a drag
// with Option first duplicates the selection and moves the copies; Shift
// over a cord offers to insert a single box into it) or by the canvas's
// named entries.
#pragma once

#include <vector>

#include "patcherview/BoxesGesture.h"
#include "patcherview/MoveRepaintArea.h"

class PatchlineComponent;

class MoveBoxesGesture final : public BoxesGesture {
 public:
  MoveBoxesGesture(GestureHost &host, bool byPress) : BoxesGesture(host, byPress) {}

  /** Begins a move of the boxes (ending one under way first); the
      transaction is named "<name> box" or "<name> boxes" unless one is open
      already. notify is true for mouse gestures. */
  void begin(long count, t_atom *boxes, const char *name, bool notify);
  void beginSelected(bool notify);
  /** Every box of the gesture at its start position plus (dx, dy). */
  void step(double dx, double dy);
  /** Ends the move; cancel takes its steps back. */
  void finish(bool cancel);

  // The press's steps and release.
  void drag(const juce::MouseEvent &e) override;
  void end(const juce::MouseEvent &e) override;
  void cancel() override;
  bool movesBoxes() const override { return true; }

  /** Whether the press's drag duplicated the selection. */
  bool duplicated() const { return duplicated_; }
  /** The cord a single dragged box would be inserted into. */
  PatchlineComponent *getDragoverCord() const { return dragoverCord_.getComponent(); }
  /** At the release, before the move ends: the single box takes the cord's
      place between its ends, inside the move's transaction. */
  bool dropIntoCord();

 private:
  void duplicateSelection();
  void moveCords(t_object *reference, const double before[4]);
  void dragOverCordHitTest();
  void clearDragoverCord();
  void recordCordViews();
  void repaintAhead(const MovingBox &first, t_symbol *attr, double dx, double dy, double zoom, bool whole);

  // Until the first step has moved the mid points of the cords between the
  // moved boxes.
  bool firstCordMove_ = true;
  bool duplicated_ = false;
  juce::Component::SafePointer<PatchlineComponent> dragoverCord_;
  int dragoverSegment_ = -1;
  // The views of the cords with an end on a moved box, from the begin.
  std::vector<juce::Component::SafePointer<PatchlineComponent>> cordViews_;
  MoveRepaintArea repaintArea_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MoveBoxesGesture)
};
