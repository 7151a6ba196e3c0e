// Sizing boxes by a handle: each box of the gesture at its start rectangle
// with the handle's edges moved by the travel (Shift or a box that only
// grows in height keeps the ratio, scaling the font of a box that cannot
// grow in height), through the boxes' own size checks, in one controller
// transaction. Made by a press on a sizing handle or by the canvas's named
// entries.
#pragma once

#include "patcherview/BoxesGesture.h"
#include "patcherview/SizingCode.h"

class SizeBoxesGesture final : public BoxesGesture {
 public:
  /** code: the handle pressed (its edges move). */
  SizeBoxesGesture(GestureHost &host, bool byPress, SizingCode code)
      : BoxesGesture(host, byPress), pressedCode_(code) {}

  /** Begins a resize (ending one under way first) with the handle's code;
      notify is true for mouse gestures. */
  void begin(long count, t_atom *boxes, bool notify, SizingCode code);
  void beginSelected(bool notify, SizingCode code);
  void step(double dx, double dy);
  void finish();

  void drag(const juce::MouseEvent &e) override;
  void end(const juce::MouseEvent &e) override;
  void cancel() override;
  bool movesBoxes() const override { return false; }

  /** The handle being dragged; None while no resize runs. */
  SizingCode getCode() const { return code_; }

 private:
  const SizingCode pressedCode_;
  SizingCode code_ = SizingCode::None;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SizeBoxesGesture)
};
