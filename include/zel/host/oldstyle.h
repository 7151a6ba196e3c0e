// The old-style class definition calls that the built-in message objects
// make inside their setup (never included by plug-ins or by zel/zel.h).
#pragma once

#include "zel/zel_types.h"

// Fills the class of the current definition; its other fields are cleared.
void c_new(t_symbol *name, method destructor, long size, short shortheader, short noinlet);
// Appends a method: types as ints ended by 0 (at most 7 are kept).
void c_addmess(method f, t_symbol *selector, ...);
