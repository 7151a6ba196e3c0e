// JavaScript colouring: keywords, the core and object functions added by
// plug-ins, numbers, strings and comments.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class JSCodeTokeniser : public juce::CodeTokeniser {
 public:
  int readNextToken(juce::CodeDocument::Iterator &source) override;
  juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};
