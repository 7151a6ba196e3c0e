/*
 * Hands JUCE's C++ tokeniser the shared colour scheme, asked for with true.
 */
#include "texteditor/editor/ZelCPlusPlusCodeTokeniser.h"

#include "texteditor/editor/CodeColourScheme.h"

juce::CodeEditorComponent::ColourScheme ZelCPlusPlusCodeTokeniser::getDefaultColourScheme() {
  return zel::jed::juceTokeniserColourScheme(true);
}
