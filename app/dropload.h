// Files that reach the application without a dialog: from the command
// line, another launch or the console's drop target. The file's type
// decides what happens to it.
#pragma once

#include "zel/zel.h"

extern "C" {

// dropload itself is in zel/apphooks.h.
// The decision itself, for callers that keep the drop depth themselves.
short dropload_do(const char *name, short path);
// Called once by the start-up; nothing to do.
void dropload_markready(void);

}  // extern "C"
