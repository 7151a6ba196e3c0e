// Lua as JUCE reads it, in the theme's colours.
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class ZelLuaCodeTokeniser : public juce::LuaTokeniser {
 public:
  juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
  /** Collects a name for Lua (kind 0 core, else user); nothing reads it yet. */
  static void addFunctionName(const juce::String &name, long kind);
};
