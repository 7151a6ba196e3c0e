// Dragging a middle segment of a cord by its press: each step moves the
// segment by the pointer's travel since the last step, all steps one
// controller transaction from the press to the release.
#pragma once

#include <optional>

#include "patcherview/CanvasGesture.h"
#include "patcherview/ControllerTransaction.h"

class GestureHost;
class PatcherComponent;
class PatchlineComponent;

class SegmentDragGesture : public CanvasGesture {
 public:
  /** segment counts from 1 and lies between the cord's first and last. */
  SegmentDragGesture(GestureHost &host, PatchlineComponent *cord, int segment);

  /** Opens the transaction. */
  void begin();
  void drag(const juce::MouseEvent &e) override;
  void end(const juce::MouseEvent &e) override;
  void cancel() override;
  bool holdsTransaction() const override { return transaction_ && transaction_->isOpen(); }

 private:
  PatcherComponent &canvas_;
  GestureHost &host_;
  juce::Component::SafePointer<PatchlineComponent> cord_;
  int segment_;
  // Until the first step: the controller records the mid points then.
  bool firstMove_ = true;
  std::optional<ControllerTransaction> transaction_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SegmentDragGesture)
};
