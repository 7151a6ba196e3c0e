// Holds one horizontal bar (the find bar or the message bar) under the
// component above it, between the left and the right toolbar, and slides it
// in and out. A hidden container lies directly above its shown place (its
// top positioner's offset is minus its height), so it slides down from
// behind the top toolbar.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/ComponentPositioner.h"

class PatcherFrameComponent;

class PatcherFrameBarContainerComponent : public juce::Component {
 public:
  PatcherFrameBarContainerComponent(PatcherFrameComponent &frame, juce::Component &above, juce::Component *bar);
  ~PatcherFrameBarContainerComponent() override;

  /** Exchanges the bar; removing one leaves a snapshot of it painted. */
  void setBarComponent(juce::Component *bar);
  juce::Component *getBarComponent() const { return bar; }
  bool isShown() const { return shown; }
  /** Slides in or out over the given time; nothing when already so. */
  void setShown(bool show, int milliseconds);
  /** The height it counts with in the frame's layout. */
  int getVisibleHeight() const { return (bar && shown) ? getHeight() : 0; }
  const juce::Image &getSnapshot() const { return snapshot; }
  ComponentPositioner &getTopPositioner() { return *top_; }

  void paint(juce::Graphics &g) override;
  void resized() override;

 private:
  PatcherFrameComponent &frame;
  bool shown = false;
  juce::Component *bar = nullptr;
  std::unique_ptr<ComponentPositioner> left_, top_, right_;
  juce::Image snapshot;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherFrameBarContainerComponent)
};
