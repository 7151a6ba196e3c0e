// Scrolling the canvas by hand (Shift-Command drag): each step moves the
// view by the pointer's travel since the last one. Locked views too.
#pragma once

#include "patcherview/CanvasGesture.h"
#include "patcherview/GestureHost.h"

class PatcherComponent;

class HandScrollGesture : public CanvasGesture {
 public:
  explicit HandScrollGesture(GestureHost &host) : canvas_(host.canvas()), host_(host) {}

  void drag(const juce::MouseEvent &e) override;
  void end(const juce::MouseEvent &) override {}
  void cancel() override {}
  bool dragsWhenLocked() const override { return true; }

 private:
  PatcherComponent &canvas_;
  GestureHost &host_;
  // The pointer's offset from the press at the last step.
  juce::Point<int> offset_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HandScrollGesture)
};
