/*
 * Hands JUCE's Lua tokeniser the shared colour scheme and files added names in one of two
 * process-wide lists, without duplicates.
 */
#include "texteditor/editor/ZelLuaCodeTokeniser.h"

#include "texteditor/editor/CodeColourScheme.h"
#include "texteditor/editor/SyntaxNames.h"

juce::CodeEditorComponent::ColourScheme ZelLuaCodeTokeniser::getDefaultColourScheme() {
  return zel::jed::juceTokeniserColourScheme(false);
}

void ZelLuaCodeTokeniser::addFunctionName(const juce::String &name, long kind) {
  (kind != 0 ? ZelLuaTokeniser::userFunctions : ZelLuaTokeniser::coreFunctions).addIfNotAlreadyThere(name);
}
