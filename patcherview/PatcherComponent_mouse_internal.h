// Modifier tests shared by the canvas's gesture files. Command, shift,
// option and context click are the program's names; a context click is a
// press with control (Super) or the right button.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zel::patcherview::gesture {

inline bool command(const juce::ModifierKeys &m) { return m.isCommandDown(); }
inline bool shift(const juce::ModifierKeys &m) { return m.isShiftDown(); }
inline bool option(const juce::ModifierKeys &m) { return m.isAltDown(); }
inline bool control(const juce::ModifierKeys &m) { return (m.getRawFlags() & juce::ModifierKeys::superModifier) != 0; }
inline bool contextClick(const juce::ModifierKeys &m) { return control(m) || m.isRightButtonDown(); }
inline bool anyKey(const juce::ModifierKeys &m) { return command(m) || shift(m) || option(m) || control(m); }

inline int sourceType(const juce::MouseInputSource &s) {
  if (s.isMouse()) return 1;
  if (s.isTouch()) return 2;
  return 3;
}

}  // namespace zel::patcherview::gesture
