// The light of a message bubble: lit at every show and off again 175 ms
// later. Owned by its bubble, so its timer never outlives the component it
// repaints.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ActivityIndicator : public juce::Timer {
 public:
  ActivityIndicator(juce::Component &owner, juce::Colour lit, juce::Colour unlit)
      : litColour(lit), unlitColour(unlit), owner_(owner) {}
  ~ActivityIndicator() override { stopTimer(); }

  /** A circle of diameter 9 at the content's left, vertically centred. */
  void paint(juce::Graphics &, int width, int height);
  /** Lights it, repaints the bubble and starts the time that puts it off. */
  void light();
  void timerCallback() override;

  juce::Colour litColour, unlitColour;
  bool lit = false;
  bool ring = false;

 private:
  juce::Component &owner_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ActivityIndicator)
};
