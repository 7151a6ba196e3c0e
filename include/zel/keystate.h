/* Key, mouse and cursor queries, the Examples menu's two functions and
   one-copy loading. The key and mouse queries may be called from any thread;
   they answer from a key state read at most once a millisecond. On Linux
   Command is Ctrl, Option is Alt, Control is the Super key. */
#ifndef ZEL_KEYSTATE_H
#define ZEL_KEYSTATE_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Non-zero while Command and period are held with the program in front. */
ZEL_API short CmdPeriodDown(void);
ZEL_API short OptionKeyDown(void);
ZEL_API short ShiftKeyDown(void);
ZEL_API short CmdKeyDown(void);
/* Non-zero while Caps Lock is on. */
ZEL_API short AlphaLockDown(void);
ZEL_API short CtrlKeyDown(void);
/* Always 0. */
ZEL_API t_atom_long AnyKeyDown(void);
/* The held modifiers: Command 0x100, Shift 0x200, Caps Lock 0x400, Option
   0x800, Control 0x1000. */
ZEL_API short CurrentOptionKeysDown(void);
/* Non-zero while the key of the virtual key code (55 Command, 56 Shift, 58
   Option, 59 Control, ...) is down. */
ZEL_API short IsKeyDown(short key);
ZEL_API int IsLeftMouseButtonDown(void);
/* Moves the pointer to the global position packed as x in the upper and y
   in the lower 16 bits, both signed. */
ZEL_API void movecursor(t_atom_long point);
/* The old cursor call: the cursor is not changed; numbers 1 to 10 post that
   they are not supported. */
ZEL_API void wind_setcursor(short number, ...);

/* 1 to leave an entry out of the Examples menu, 0 to list it. */
ZEL_API short examples_filter(t_fourcc type, const char *name);
/* Opens an example once, shows it and keeps its window off the list. */
ZEL_API void examples_openfile(const char *name, short path);
/* Opens the file unless open already (then only brings it forward), shows
   it; the object or null. */
ZEL_API t_object *onecopy_fileload(const char *name, short path);

ZEL_END_DECLS

#endif
