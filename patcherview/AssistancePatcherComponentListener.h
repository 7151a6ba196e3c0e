// Inlet and outlet hints: after a rest on an inlet or outlet a bubble says
// what it does, and the Clue window tells how to connect.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/AssistanceComponent.h"
#include "patcherview/PatcherComponentListener.h"

class BoxComponent;
class PatcherComponent;

class AssistancePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  // The rest before a hint, and the shorter one along the same box.
  static constexpr int kDelayMs = 750, kQuickDelayMs = 200;
  static constexpr juce::uint32 kOutletWindowMs = 1000, kInletWindowMs = 2000;

  explicit AssistancePatcherComponentListener(PatcherComponent &) {}
  ~AssistancePatcherComponentListener() override;
  void mouseEnterOutletArea(PatcherComponent *canvas) override;
  void mouseExitOutletArea(PatcherComponent *canvas) override;
  void mouseEnterInletArea(PatcherComponent *canvas) override;
  void mouseExitInletArea(PatcherComponent *canvas) override;
  void mouseConnectBegin(PatcherComponent *canvas) override;
  void mouseConnectEnd(PatcherComponent *canvas) override;
  void timerCallback() override;
  void makeAssistanceComponent(PatcherComponent *canvas);
  AssistanceComponent *getAssistanceComponent() const { return assistance_.get(); }

 private:
  void enterArea(PatcherComponent *canvas, bool outlet);
  void leaveArea();

  std::unique_ptr<AssistanceComponent> assistance_;
  bool connecting_ = false;
  PatcherComponent *pending_ = nullptr;
  juce::Component::SafePointer<BoxComponent> lastBox_;
  juce::uint32 lastTime_ = 0;
};
