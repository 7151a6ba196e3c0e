// The save-snippet client of the save-by-name bar (class "favoritesave",
// "nobox"): made by name with (view, frame component or null, command,
// count, selection atoms), or null within a second of a bar disappearing.
// Main thread only.
#pragma once

#include "zel/zel_types.h"

extern "C" void favoritesave_initclass(void);

// Tests set the serial of proposed names and the last disappearance (ms).
void favoritesave_setserialfortests(t_atom_long serial, t_atom_long disappeartime);
// Tests set the clock the reopening pause is measured by (null: the system's).
void favoritesave_setclockfortests(t_atom_long (*now)());
