// Signal probes: resting on a signal cord starts its probe and shows the
// audio framework's visualiser of its channels in a bubble that the arrow
// keys and Space page through; other cords only start and end their source
// object's probe. A multichannel cord in a locked view shows its channel
// count.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/PatcherComponentListener.h"
#include "patcherview/SignalBubbleComponent.h"

class PatcherComponent;
class PatchlineComponent;

class SignalProbePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
 public:
  static constexpr int kRepaintMs = 100;

  explicit SignalProbePatcherComponentListener(PatcherComponent &canvas) : canvas_(&canvas) {}
  ~SignalProbePatcherComponentListener() override;
  void mouseEnterLine(PatcherComponent *canvas) override;
  void mouseExitLine(PatcherComponent *canvas) override;
  void mouseEnterLineLocked(PatcherComponent *canvas) override { mouseEnterLine(canvas); }
  void mouseExitLineLocked(PatcherComponent *canvas) override { mouseExitLine(canvas); }
  void freeingLine(PatcherComponent *canvas, PatchlineComponent *cord) override;
  void timerCallback() override;

  SignalBubbleComponent *getBubble() const { return bubble_.get(); }
  PatchlineComponent *getProbedLine() const { return probed_; }
  juce::Component *getKeyHost() const { return keyHost_.getComponent(); }

 private:
  void channelBadge(PatchlineComponent *cord, bool entering);
  void dropBubble();

  std::unique_ptr<SignalBubbleComponent> bubble_;
  PatchlineComponent *probed_ = nullptr;
  bool otherProbe_ = false;
  PatcherComponent *canvas_;
  juce::Component::SafePointer<juce::Component> keyHost_;
};
