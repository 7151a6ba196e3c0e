#include "uikit/String_tr.h"

#include "zel/symbol.h"

juce::String String_tr(const char *text) { return juce::String::fromUTF8(gensym_tr(text ? text : "")->s_name); }
