// The modifier keys held now, from JUCE's real-time query.
#include "zel/jkeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/keycodes.h"

long jkeyboard_getcurrentmodifiers(void) {
  const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
  return zel_modifiers_from_juce_modifier_keys(mods.getRawFlags(), 0);
}
