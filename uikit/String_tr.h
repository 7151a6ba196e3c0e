// The translation of an interface text as a JUCE string: the interned
// translated text, or the text itself when there is none.
#pragma once

#include <juce_core/juce_core.h>

juce::String String_tr(const char *text);
