// The key translations that need a JUCE key press (the numeric ones are in
// zel/keycodes.h), for the canvas, box views and objects that receive keys.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/keycodes.h"

namespace zel::uikit {

// The character an object sees for a key press: arrows 28-31, forward delete
// and backspace 127, home 1, end 4, page up 11, page down 12, F1-F12 16,
// otherwise the text character (the letter while command is held); with
// control (Super) and no option, letters and @[\]^_ give their control
// characters.
long zel_character_from_juce_keypress(const juce::KeyPress &key);

// The program's modifier bits of a key press, 512 when it is a repeat.
long zel_modifiers_from_keypress(const juce::KeyPress &key);

}  // namespace zel::uikit
