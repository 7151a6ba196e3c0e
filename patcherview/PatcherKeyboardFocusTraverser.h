// Moves the keyboard focus of a locked patcher from box to box along the
// boxes' "nextfocus" and "prevfocus".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PatcherComponent;

class PatcherKeyboardFocusTraverser : public juce::KeyboardFocusTraverser {
 public:
  explicit PatcherKeyboardFocusTraverser(PatcherComponent &canvas) : canvas_(canvas) {}
  juce::Component *getNextComponent(juce::Component *current) override;
  juce::Component *getPreviousComponent(juce::Component *current) override;

 private:
  juce::Component *named(juce::Component *current, t_symbol *attr);
  PatcherComponent &canvas_;
};
