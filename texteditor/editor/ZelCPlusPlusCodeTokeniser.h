// C++ as JUCE reads it, in the theme's colours.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class ZelCPlusPlusCodeTokeniser : public juce::CPlusPlusCodeTokeniser {
 public:
  juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};
