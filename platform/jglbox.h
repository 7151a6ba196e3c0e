// The class set-up of "jglbox", the companion of box objects that draw with
// OpenGL into a native window of their own, and of "trelowind", the window
// object of a device patcher shown inside a host application.
#pragma once

extern "C" {
// Registers "jglbox" in the "nobox" name space; a second call does nothing.
void jglbox_initclass(void);
// Registers "trelowind" in the "nobox" name space; a second call does nothing.
void trelowind_initclass(void);
}
