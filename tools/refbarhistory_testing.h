// The reference sidebar's test seam: its back and forward history as tests
// read it. Included by tests and by refbarwindow.cpp only.
#pragma once

#include "zel/zel.h"

namespace zel::tools::refbar {

// The back (or forward) history of a "refbarwindow" as "name refname" atom
// pairs, newest first, in *out (the caller frees it with sysmem_freeptr);
// none for any other object.
void historyForTesting(t_object *sidebar, bool forward, long *count, t_atom **out);

}  // namespace zel::tools::refbar
