/* The program's key codes and modifier bits, and their translation from the
   UI framework's. Key codes: lower-case letters as their characters, other
   printable keys as themselves, special keys negative (-2 space down to -54
   rewind). Modifier bits: 1 command (Ctrl on Linux), 2 shift, 4 control (the
   Super key), 8 option (Alt), 16/32/64 left/right/middle button, 128 context
   click, 256 back button, 512 automatic key repeat. Main thread only. */
#ifndef ZEL_KEYCODES_H
#define ZEL_KEYCODES_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

enum {
  ZEL_MODIFIER_COMMAND = 1,
  ZEL_MODIFIER_SHIFT = 2,
  ZEL_MODIFIER_CONTROL = 4,
  ZEL_MODIFIER_OPTION = 8,
  ZEL_MODIFIER_LEFTBUTTON = 16,
  ZEL_MODIFIER_RIGHTBUTTON = 32,
  ZEL_MODIFIER_MIDDLEBUTTON = 64,
  ZEL_MODIFIER_CONTEXTCLICK = 128,
  ZEL_MODIFIER_BACKBUTTON = 256,
  ZEL_MODIFIER_REPEAT = 512
};

/* The program's key code of a framework key code; codes without one (F17 and
   up, unknown keys) come back unchanged. */
ZEL_API long zel_keycode_from_juce_keycode(long code);

/* The framework key code of a program key code; letters and codes outside
   -2..-54 come back unchanged. */
ZEL_API long juce_keycode_from_zel_keycode(long code);

/* The program's modifier bits of the framework's modifier flags; 512 is added
   when repeat is non-zero (the key press's repeat flag). */
ZEL_API long zel_modifiers_from_juce_modifier_keys(long flags, long repeat);

ZEL_END_DECLS

#endif
