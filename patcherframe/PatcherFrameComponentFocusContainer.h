// Holds everything of the frame but the drawer, divider, save-by-name bar
// and click screen, and steers the keyboard focus back: to the component
// inside it that last had the focus, else to the canvas's scrolled content.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherFrameComponent;

class PatcherFrameComponentFocusContainer : public juce::Component, public juce::FocusChangeListener {
 public:
  explicit PatcherFrameComponentFocusContainer(PatcherFrameComponent &frame);
  ~PatcherFrameComponentFocusContainer() override;

  juce::Component *getLastFocused() const { return lastFocused.getComponent(); }

  void focusGained(FocusChangeType cause) override;
  void focusOfChildComponentChanged(FocusChangeType cause) override;
  void globalFocusChanged(juce::Component *focused) override;

 private:
  void focusCanvas();

  PatcherFrameComponent &frame;
  juce::Component::SafePointer<juce::Component> lastFocused;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherFrameComponentFocusContainer)
};
