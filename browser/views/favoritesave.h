// The save-snippet client of the save-by-name bar (class "favoritesave",
// "nobox"): made by name with (view, frame component or null, command,
// count, selection atoms), or null within a second of a bar disappearing.
// Main thread only.
#pragma once

#include "zel/zel_types.h"

extern "C" void favoritesave_initclass(void);
