// Sizing the open rectangle (or the device area) by a drag on its right or
// bottom edge: the rectangle at the press plus the pointer's travel, at
// least 5 wide and high, set through the controller inside one transaction
// the gesture holds from the press to the release.
#pragma once

#include <optional>

#include "patcherview/CanvasGesture.h"
#include "patcherview/ControllerTransaction.h"
#include "zel/geometry.h"

class GestureHost;
class PatcherComponent;

class OpenRectGesture : public CanvasGesture {
 public:
  /** Which edges a press may drag, from PatcherComponent::canSizeOpenRect. */
  OpenRectGesture(GestureHost &host, bool width, bool height, bool device);

  /** Reads the rectangle at the press, opens the transaction and tells the listeners. */
  void begin();
  void drag(const juce::MouseEvent &e) override;
  void end(const juce::MouseEvent &e) override;
  void cancel() override;
  bool holdsTransaction() const override { return transaction_ && transaction_->isOpen(); }

  bool sizesWidth() const { return width_; }
  bool sizesHeight() const { return height_; }
  /** The device area's width rather than the open rectangle. */
  bool sizesDevice() const { return device_; }
  const t_rect &rectAtPress() const { return atPress_; }

 private:
  void finish();

  PatcherComponent &canvas_;
  GestureHost &host_;
  bool width_, height_, device_;
  t_rect atPress_{0, 0, 0, 0};
  std::optional<ControllerTransaction> transaction_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OpenRectGesture)
};
