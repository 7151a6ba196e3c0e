/* The key dispatch of the patcher windows and the "key" and "keyup" boxes
   that hear it. The canvas calls the dispatch for every key it is given;
   the global event notifier ("##eventnotifier##") is told first, then the
   boxes' outlets fire right to left: platform-independent code, modifiers,
   platform code, character. Main thread only. */
#ifndef ZEL_KEYOBJECTS_H
#define ZEL_KEYOBJECTS_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* What listeners of the notifier get with "key" and "keyup". */
typedef struct _zel_keyevent {
  t_atom_long character;
  t_atom_long platformcode;
  t_atom_long modifierbits;
  t_atom_long keycode;
} t_zel_keyevent;

/* 1 when the event reached key boxes or was consumed, 0 when no box of the
   class was ever made. Bit 0 of the flags: the notifier hears the key, no
   box does (1). */
ZEL_API long zel_unicodekeydown_flags(long character, long platformcode, long modifiers, long keycode,
                                      long flags);
ZEL_API long zel_unicodekeydown(long character, long platformcode, long modifiers, long keycode);
ZEL_API long zel_unicodekeyup_flags(long character, long platformcode, long modifiers, long keycode);
ZEL_API long zel_unicodekeyup(long character, long platformcode, long modifiers, long keycode);

/* The body of the application message "shortcut": one entry {first atom,
   the rest as one text} appended to a list kept for the process. */
ZEL_API void shortcut_addentry(t_atom *first, long count, t_atom *rest);

/* Register the box classes "key" and "keyup" once. */
ZEL_API void key_initclass(void);
ZEL_API void keyup_initclass(void);

ZEL_END_DECLS

#endif
