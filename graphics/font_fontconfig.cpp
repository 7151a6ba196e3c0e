// Font matching through fontconfig, which follows the system's aliases
// ("Arial" to "Liberation Sans", "Courier" to "Liberation Mono").

#include <fontconfig/fontconfig.h>

#include "zel/host/fontmatch.h"

namespace {

// fontconfig owns the characters it hands out, so they are copied into a juce::String that
// outlives the pattern.
juce::String stringOf(FcPattern *p, const char *object) {
  FcChar8 *value = nullptr;
  if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value) return {};
  return juce::String::fromUTF8(reinterpret_cast<const char *>(value));
}

}  // namespace

namespace zel::graphics::fontmatch {

Match match(const juce::String &family, const juce::String &style) {
  Match m;
  if (!FcInit()) return m;
  FcPattern *pattern = FcPatternCreate();
  if (!pattern) return m;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toRawUTF8()));
  if (style.isNotEmpty()) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8 *>(style.toRawUTF8()));
  // Both substitutions must run before FcFontMatch: the first applies the configured aliases, the
  // second fills in whatever the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // fontconfig answers with the nearest font it has, so a match does not mean that the family
  // asked for is installed.
  if (FcPattern *found = FcFontMatch(nullptr, pattern, &result)) {
    m.family = stringOf(found, FC_FAMILY);
    m.style = stringOf(found, FC_STYLE);
    int spacing = FC_PROPORTIONAL;
    // A font without a spacing entry counts as proportional; FC_MONO and the higher FC_CHARCELL
    // count as fixed, FC_DUAL does not.
    m.fixedWidth = FcPatternGetInteger(found, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_MONO;
    m.found = m.family.isNotEmpty();
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return m;
}

}  // namespace zel::graphics::fontmatch
