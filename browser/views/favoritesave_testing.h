// The save-snippet client's test seam: the serial of proposed names, the
// last disappearance and the clock the reopening pause is measured by.
// Included by tests and by favoritesave.cpp only.
#pragma once

#include "zel/zel_types.h"

// Sets the serial of proposed names and the last disappearance (ms).
void favoritesave_setserialfortests(t_atom_long serial, t_atom_long disappeartime);
// Sets the clock the reopening pause is measured by (null: the system's).
void favoritesave_setclockfortests(t_atom_long (*now)());
