// What the JSON reader and writer share.
#pragma once

#include "zel/zel_types.h"

namespace zel::json {

// Whether a value text of n bytes reads as a special atom: ";", ",", "$1"
// to "$9", or "$" with a digit 1 to 9 and then anything but such a digit.
// Fills *a with it when a is given.
bool specialAtom(const char *s, t_atom_long n, t_atom *a);

}  // namespace zel::json
