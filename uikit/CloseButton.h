// A small round button with a cross: the find bar's "Done" and, later, the
// "closebutton" box's component. It draws in the theme's toolbar colours
// unless a user gives it colours of its own.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class CloseButton : public juce::Button {
 public:
  explicit CloseButton(const juce::String &name);

  /** Draws with these colours instead of the theme's. */
  void setColours(juce::Colour fill, juce::Colour cross);

  void paintButton(juce::Graphics &, bool isHighlighted, bool isDown) override;

 protected:
  /** The fill and the cross colours, asked at every paint. */
  virtual std::pair<juce::Colour, juce::Colour> fillAndCross() const;

 private:
  std::optional<std::pair<juce::Colour, juce::Colour>> colours_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CloseButton)
};
