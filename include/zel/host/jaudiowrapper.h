// The class set-up of the audio-device wrapper "jaudiowrapper" and its type
// list, which the platform layer offers the rest of the program but not
// plug-ins (never included by plug-ins or by zel/zel.h).
#pragma once

extern "C" {
// Registers both classes, builds the type list and installs the shut-down
// as a quit task.
void jaudiowrapper_initclass(void);
}
