// A text editor that keyboard focus traversal skips: it takes the focus
// only when clicked, and gives up wanting it when it loses it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UnfocusedTextEditor : public juce::TextEditor {
 public:
  explicit UnfocusedTextEditor(const juce::String &name = {});

  void mouseDown(const juce::MouseEvent &) override;
  void focusLost(FocusChangeType) override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UnfocusedTextEditor)
};
