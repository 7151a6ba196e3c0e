// The text object's record, shared with the string objects.
#pragma once

#include "zel/host/string.h"

namespace zel::string {

// A string whose text lives in its own block, right after the record: one
// block instead of two, for the many short texts a reader makes. Growing or
// replacing the text moves it to a block of its own; null without memory.
t_string *newWithText(const char *text, t_atom_long n);
// Frees the text's block unless it is the record's own.
void releaseText(t_string *x);
// freeobject on an object a container owns, a kernel string without a store
// ended inline.
void freeOwned(t_object *o);

}  // namespace zel::string
