// A check box drawn in a theme colour: a square with a cross when on, and
// the text beside it; everything at half alpha while disabled.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class CheckBoxToggleButton : public juce::ToggleButton {
 public:
  explicit CheckBoxToggleButton(const juce::String &text);

  void paintButton(juce::Graphics &, bool isMouseOverButton, bool isButtonDown) override;

  juce::Font font;
  /** The theme colour to draw in, such as "zelwindow_posttext". */
  t_symbol *colourName;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CheckBoxToggleButton)
};
