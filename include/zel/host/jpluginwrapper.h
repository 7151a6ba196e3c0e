// The class set-up of the audio plug-in host "jpluginwrapper" and its editor
// view, which the platform layer offers the rest of the program but not
// plug-ins (never included by plug-ins or by zel/zel.h).
#pragma once

extern "C" {
// Registers "jpluginwrapper" and "jpluginwrapper_editorview" in "nobox" and
// then runs jpluginwrapper_setup.
void jpluginwrapper_initclass(void);
}
