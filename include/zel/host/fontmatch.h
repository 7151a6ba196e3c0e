// What the font code asks of the platform's font matching: the family and
// style that a name resolves to, and whether that face is fixed-width. The
// graphics library offers it to the rest of the program but not plug-ins
// (never included by plug-ins or by zel/zel.h).
#pragma once

#include <juce_core/juce_core.h>

namespace zel::graphics::fontmatch {

struct Match {
  bool found = false;
  juce::String family, style;
  bool fixedWidth = false;
};

// The platform's best face for the family (and style, when not empty).
Match match(const juce::String &family, const juce::String &style);

}  // namespace zel::graphics::fontmatch
