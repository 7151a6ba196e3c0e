// The text caret the application look-and-feel makes: always one pixel wide,
// at the position and height the editor asks for.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZelCaretComponent : public juce::CaretComponent {
 public:
  explicit ZelCaretComponent(juce::Component *keyFocusOwner) : juce::CaretComponent(keyFocusOwner) {}

  /** Lets the base place the caret, then narrows it to one pixel. */
  void setCaretPosition(const juce::Rectangle<int> &area) override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelCaretComponent)
};
