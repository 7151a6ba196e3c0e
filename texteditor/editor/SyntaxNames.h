// The process-wide lists of names that plug-ins and script runtimes add
// (syntax_addtoken): only ever added to, compared case-sensitively, and
// touched on the main thread only, where lines are tokenised.
#pragma once

#include <juce_core/juce_core.h>

struct JSTokeniser {
  static inline juce::StringArray coreFunctions;
  static inline juce::StringArray zelObjectFunctions;
};

struct ExprTokeniser {
  static inline juce::StringArray coreFunctions;
  static inline juce::StringArray userFunctions;
};

/** Collected for Lua; its colouring does not read them. */
struct ZelLuaTokeniser {
  static inline juce::StringArray coreFunctions;
  static inline juce::StringArray userFunctions;
};

namespace zel::jed {

/** Counts the names added so far: an editor whose lines were read before
    the last addition reads them again at its next paint. */
inline int namesAdded = 0;

/** True when the list holds the name; an empty list answers at once. */
inline bool listHolds(const juce::StringArray &list, const juce::String &name) {
  return !list.isEmpty() && list.contains(name);
}

}  // namespace zel::jed
