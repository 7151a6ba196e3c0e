// The format converters over a variable argument list, for the kernel's
// variadic entries (atom_setformat, the format calls and attribute forms).
#pragma once

#include <cstdarg>

#include "zel/zel_types.h"

// Builds atoms from the letters of format (see zel/atom_format.h): into the
// caller's array when *count > 0 and *atoms is set, else into a new block of
// exactly the atoms made (untouched when none). A negative count with an
// array sets the count to 0. 0, or KERR_OUTOFMEM with no atoms.
t_zel_err atom_setformat_va(long *count, t_atom **atoms, const char *format, va_list ap);
// Stores the atoms' values through the letters' pointers; always 0.
t_zel_err atom_getformat_va(long count, t_atom *atoms, const char *format, va_list ap);
