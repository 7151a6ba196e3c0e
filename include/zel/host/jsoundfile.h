// The class set-up of the sound-file wrapper "jsoundfile", which the
// platform layer offers the rest of the program but not plug-ins (never
// included by plug-ins or by zel/zel.h).
#pragma once

extern "C" {
void jsoundfile_initclass(void);
}
