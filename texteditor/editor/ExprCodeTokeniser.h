// Colouring of the expression language of the code boxes: its keywords
// (the inlets and outlets among them), named constants, and the core and
// user functions added by plug-ins.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class ExprCodeTokeniser : public juce::CodeTokeniser {
 public:
  int readNextToken(juce::CodeDocument::Iterator &source) override;
  juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};
